#include "scenes/BookPreview.h"

#include "platform/scenefile/Reflect.h"
#include <algorithm>

#include "scenes/Menu.h"
#include "state/GameState.h"
#include "state/SaveData.h"
#include "story/ScenarioData.h"

void BookPreview::Register() {
    engine::RegisterComponent<BookPreview>("BookPreview")
        .Field("_pages", &BookPreview::_pages)
        .Field("_frames", &BookPreview::_frames)
        .Field("_ids", &BookPreview::_ids);
}

void BookPreview::Awake() {
    if (_ids.empty()) return;
    SaveData::Save<SaveData::StringList>("SC:IDs", _ids);
    ScenarioData::Reset();
    GameState::Reset();
}

void BookPreview::Update() {
    if (_pages.empty() || _frames <= 0) return;
    const int index = std::min(_frame++ / _frames, static_cast<int>(_pages.size()) - 1);
    if (index == _shown) return;
    _shown = index;
    if (auto* menu = gameObject().GetComponentInChildren<Menu>(true)) {
        if (!menu->gameObject().activeSelf()) menu->UIView::Show(0);
        menu->Show(_pages[static_cast<std::size_t>(index)]);
    }
}

/*
 * Prepares story and item state in Awake, then lets Update step through either taps or pages on a
 * frame counter. Taps win: when there are some, the pages are ignored.
 */
#include "scenes/BookPreview.h"

#include "platform/scenefile/Reflect.h"
#include <algorithm>

#include "scenes/Menu.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/SaveData.h"
#include "story/ScenarioData.h"

void BookPreview::Register() {
    engine::RegisterComponent<BookPreview>("BookPreview")
        .Field("_pages", &BookPreview::_pages)
        .Field("_frames", &BookPreview::_frames)
        .Field("_ids", &BookPreview::_ids)
        .Field("_taps", &BookPreview::_taps)
        .Field("_collected", &BookPreview::_collected);
}

void BookPreview::Awake() {
    for (const auto& item : _collected) ItemData::Collection::Set(item, true);
    if (_ids.empty()) return;
    SaveData::Save<SaveData::StringList>("SC:IDs", _ids);
    ScenarioData::Reset();
    GameState::Reset();
}

void BookPreview::Update() {
    // Also keeps the divisions below from dividing by zero.
    if (_frames <= 0) return;
    if (!_taps.empty()) {
        const int at = _frame++;
        // With _frames at 60, taps fall on counts 0, 60 and 120, and none follow the last path.
        if (at % _frames != 0 || at / _frames >= static_cast<int>(_taps.size())) return;
        if (engine::GameObject* target = gameObject().Find(_taps[static_cast<std::size_t>(at / _frames)]))
            target->SendMessageUpwards("OnClick", target);
        return;
    }
    if (_pages.empty()) return;
    // With three pages and 60 frames, counts 0 to 59 give page 0, and from 120 on the last page
    // stays.
    const int index = std::min(_frame++ / _frames, static_cast<int>(_pages.size()) - 1);
    if (index == _shown) return;
    _shown = index;
    if (auto* menu = gameObject().GetComponentInChildren<Menu>(true)) {
        if (!menu->gameObject().activeSelf()) menu->UIView::Show(0);
        menu->Show(_pages[static_cast<std::size_t>(index)]);
    }
}

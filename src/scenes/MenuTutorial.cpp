/*
 * Every enable starts again at the first page; the arrows step from `_page`, and the
 * ExclusionGroup does the switching.
 */
#include "scenes/MenuTutorial.h"

#include <string>

#include "platform/scenefile/Reflect.h"
#include "platform/ui/Text.h"
#include "views/ExclusionGroup.h"
#include "views/ExclusionItem.h"

using engine::GameObject;

void MenuTutorial::Register() {
    engine::RegisterComponent<MenuTutorial>("MenuTutorial")
        .Field("_pages", &MenuTutorial::_pages)
        .Field("_index", &MenuTutorial::_index);
}

void MenuTutorial::OnEnable() {
    SetPage(0);
}

void MenuTutorial::SetPage(int index) {
    if (!_pages) return;
    _pages->Set(index);
    // Read back from the group instead of taken from `index`, so the number and the next arrow
    // step follow the group's own answer, also for an index past either end.
    _page = _pages->index();
    if (!_index) return;
    // Pages count from 0 but are shown from 1: index 0 of four children reads "1 / 4".
    if (auto* label = _index->GetComponent<engine::ui::Text>())
        label->SetText(std::to_string(_page + 1) + " / " + std::to_string(_pages->children().size()));
}

void MenuTutorial::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message != "OnClick") return;
    auto* g = std::get_if<GameObject*>(&arg);
    if (!g || !*g) return;
    if ((*g)->name() == "▶︎ボタン") SetPage(_page + 1);
    else if ((*g)->name() == "◀︎ボタン") SetPage(_page - 1);
}

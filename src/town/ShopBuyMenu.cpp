#include "town/ShopBuyMenu.h"

#include <string>
#include <vector>

#include "platform/scenefile/Reflect.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "state/MapState.h"
#include "story/BuyRules.h"
#include "town/ShopBuyMenuButton.h"

void ShopBuyMenu::Register() {
    engine::RegisterComponent<ShopBuyMenu>("ShopBuyMenu").Inherit<UIView>().Field("_menuList", &ShopBuyMenu::_menuList);
}

void ShopBuyMenu::Remake() {
    const std::string shop(ToName(MapState::目的地()));
    _menuList = nullptr;
    for (const auto& child : gameObject().children()) {
        auto* list = child->GetComponent<engine::ui::ScrollRect>();
        if (!list) continue;
        const bool mine = child->name() == shop;
        child->SetActive(mine);
        if (mine) _menuList = list;
    }
    if (!_menuList || !_menuList->content) return;
    engine::GameObject& content = _menuList->content->gameObject();
    _menuList->StopMovement();
    _menuList->content->anchoredPosition.y = 0;

    engine::GameObject* adPlace = nullptr;
    std::vector<engine::GameObject*> old;
    for (const auto& child : content.children()) {
        engine::GameObject* g = child.get();
        if (g->IsDestroyed()) continue;
        if (g->name() == "AdPlace") adPlace = g;
        else if (g->name().find("Item") != std::string::npos) g->SetActive(false);
        else old.push_back(g);
    }
    // The rows of the last showing stop taking taps now; they are freed at the end of the frame.
    for (engine::GameObject* g : old) {
        g->SetActive(false);
        engine::GameObject::Destroy(g);
    }

    int design = 1;
    for (const std::string& item : BuyRules::Rows(MapState::目的地())) {
        engine::GameObject* templ = content.Find("Item" + std::to_string(design));
        if (!templ) {
            design = 1;
            templ = content.Find("Item1");
        }
        if (!templ) break;
        ++design;
        engine::GameObject* row = engine::GameObject::Instantiate(*templ, &content);
        if (auto* button = row->GetComponent<ShopBuyMenuButton>()) button->SetItem(item);
        else row->SetName(item);
        row->SetActive(true);
    }
    if (adPlace) adPlace->SetAsLastSibling();
    StartTask(FitAfterLayout(_menuList));
}

engine::Task ShopBuyMenu::FitAfterLayout(engine::ui::ScrollRect* list) {
    co_await engine::EndOfFrame{};
    if (!list || list->IsDestroyed() || !list->content) co_return;
    engine::RectTransform& content = *list->content;
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
    engine::RectTransform& view = list->viewport ? *list->viewport : list->transform();
    const bool scrolls = content.size().y > view.size().y;
    list->vertical = scrolls;
    if (engine::GameObject* note = content.gameObject().Find("NoItem")) {
        note->SetActive(true);
        note->transform().sizeDelta = {758, scrolls ? 100.f : 540.f};
        note->SetAsLastSibling();
    }
}

/*
 * Fills the buy menu with the destination's rows and holds back taps while a purchase is pending.
 * Remake picks the shop's list, clears the old rows, copies new ones from the templates and leaves
 * the sizing to FitAfterLayout. OnPurchaseAccepted blocks the list, and the next PlayerData
 * notification unblocks it and refreshes which rows can be tapped.
 */
#include "town/ShopBuyMenu.h"

#include <string>
#include <vector>

#include "platform/scenefile/Reflect.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Canvas.h"
#include "state/MapState.h"
#include "state/PlayerData.h"
#include "story/BuyRules.h"
#include "town/ShopBuyMenuButton.h"

void ShopBuyMenu::Register() {
    engine::RegisterComponent<ShopBuyMenu>("ShopBuyMenu").Inherit<UIView>().Field("_menuList", &ShopBuyMenu::_menuList);
}

// The CanvasGroup is added on first use, so a list needs none in the scene.
void ShopBuyMenu::Block(bool blocked) {
    _waiting = blocked;
    if (!_menuList) return;
    auto* group = _menuList->GetComponent<engine::ui::CanvasGroup>();
    if (!group) group = _menuList->gameObject().AddComponent<engine::ui::CanvasGroup>();
    group->interactable = !blocked;
}

void ShopBuyMenu::OnPurchaseAccepted() { Block(true); }

void ShopBuyMenu::OnEnable() {
    if (!_deruListener)
        _deruListener = PlayerData::AddListener([this] {
            // Notifications that come when no purchase is pending leave the rows alone.
            if (!_waiting || !_menuList || !_menuList->content) return;
            Block(false);
            for (auto* row : _menuList->content->gameObject().GetComponentsInChildren<ShopBuyMenuButton>())
                row->UpdateButton(BuyRules::RowTappable(row->name()));
        });
}

void ShopBuyMenu::OnDeactivated() {
    UIView::OnDeactivated();
    // The callback captures this, so it must not outlive the showing.
    if (_deruListener) PlayerData::RemoveListener(*_deruListener);
    _deruListener.reset();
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
    Block(false);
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
        // Templates are used in turn: with Item1 to Item3, five rows take 1, 2, 3, 1, 2. Without
        // Item1 no row is made.
        if (!templ) {
            design = 1;
            templ = content.Find("Item1");
        }
        if (!templ) break;
        ++design;
        engine::GameObject* row = engine::GameObject::Instantiate(*templ, &content);
        if (auto* button = row->GetComponent<ShopBuyMenuButton>()) button->SetItem(item);
        else row->SetName(item);
        // The copy comes from a hidden template, so it is switched on only once it has its item.
        row->SetActive(true);
    }
    if (adPlace) adPlace->SetAsLastSibling();
    StartTask(FitAfterLayout(_menuList));
}

engine::Task ShopBuyMenu::FitAfterLayout(engine::ui::ScrollRect* list) {
    co_await engine::EndOfFrame{};
    // The list may have been destroyed during the wait.
    if (!list || list->IsDestroyed() || !list->content) co_return;
    engine::RectTransform& content = *list->content;
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
    engine::RectTransform& view = list->viewport ? *list->viewport : list->transform();
    // Measured while the note is still hidden, so its height does not count. Content 900 high in a
    // view of 700 scrolls and gets the 100 note; content that just fits does not scroll and gets
    // 540.
    const bool scrolls = content.size().y > view.size().y;
    list->vertical = scrolls;
    if (engine::GameObject* note = content.gameObject().Find("NoItem")) {
        note->SetActive(true);
        note->transform().sizeDelta = {758, scrolls ? 100.f : 540.f};
        note->SetAsLastSibling();
    }
}

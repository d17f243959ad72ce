#pragma once
// The buy menu: one scrolling list per place, of which the destination's is shown, rebuilt from the
// shop's goods every time the menu opens.
#include <optional>

#include "platform/NotificationList.h"
#include "platform/Task.h"
#include "town/TownParts.h"
#include "views/UIView.h"

namespace engine::ui {
class ScrollRect;
}

class ShopBuyMenu : public engine::ComponentT<ShopBuyMenu, UIView>, public TownRemakeable {
  public:
    engine::ui::ScrollRect* _menuList = nullptr;

    // Shows the destination's list with a fresh row per item, scrolled to the top.
    void Remake() override;
    // One purchase at a time: the rows stop taking taps from an accepted purchase until its trade is
    // committed (the balance changes) or the menu is rebuilt.
    void OnPurchaseAccepted();
    bool waitingForTrade() const { return _waiting; }

    void OnEnable() override;
    void OnDeactivated() override;

    static void Register();

  private:
    void Block(bool blocked);
    std::optional<engine::HandlerId> _deruListener;
    bool _waiting = false;
    engine::Task FitAfterLayout(engine::ui::ScrollRect* list);
};

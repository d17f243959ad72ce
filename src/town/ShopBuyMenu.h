#pragma once
// The buy menu: one scrolling list per place, of which the destination's is shown, rebuilt from the
// shop's goods every time the menu opens.
#include "platform/Task.h"
#include "views/UIView.h"

namespace engine::ui {
class ScrollRect;
}

class ShopBuyMenu : public engine::ComponentT<ShopBuyMenu, UIView> {
  public:
    engine::ui::ScrollRect* _menuList = nullptr;

    // Shows the destination's list with a fresh row per item, scrolled to the top.
    void Remake();

    static void Register();

  private:
    engine::Task FitAfterLayout(engine::ui::ScrollRect* list);
};

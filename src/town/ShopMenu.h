#pragma once
// The shop's bottom menu: buy, sell, talk and leave. Which of them can be tapped follows the game's
// features and whether the clerk is there, and is re-judged on every change of the game state.
#include <optional>

#include "platform/NotificationList.h"
#include "platform/Object.h"

class ShopMenu : public engine::ComponentT<ShopMenu> {
  public:
    ShopMenu() = default;
    ShopMenu(const ShopMenu& o) : ComponentT(o) {}

    void UpdateState();

    void OnEnable() override;
    void OnDisable() override;
    static void Register();

  private:
    std::optional<engine::HandlerId> _listener;
};

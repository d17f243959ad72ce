#pragma once
// The two sound switches of the notebook's options page, bound to the music and sound-effect settings.
#include <optional>

#include "platform/NotificationList.h"
#include "platform/Object.h"

namespace engine::ui {
class Toggle;
}

class MenuOption : public engine::ComponentT<MenuOption> {
  public:
    engine::ui::Toggle* _bgmSwitch = nullptr;
    engine::ui::Toggle* _seSwitch = nullptr;

    MenuOption() = default;
    MenuOption(const MenuOption& o) : ComponentT(o), _bgmSwitch(o._bgmSwitch), _seSwitch(o._seSwitch) {}

    void OnChangedBGM(bool value);
    void OnChangedSE(bool value);

    void OnEnable() override;
    void OnDisable() override;

    static void Register();

  private:
    std::optional<engine::HandlerId> _bgmHandler, _seHandler;
};

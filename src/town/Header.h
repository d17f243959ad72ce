#pragma once
// The Deru display: the main header at the top of the town follows the balance; the header of the
// overlay "HeaderMenu" counts from an old amount to a new one and closes its overlay when its animation
// ends. Counting runs on unscaled time, so it still moves while a dialog holds the game.
#include <string>
#include <string_view>

#include "platform/NotificationList.h"
#include "platform/Object.h"

namespace engine::ui {
class Text;
}

class Header : public engine::ComponentT<Header> {
  public:
    engine::ui::Text* _deruText = nullptr;
    Header* _main = nullptr;
    bool _isMain = true;

    int deru() const { return _deru; }
    void Setderu(int value);
    int endDeru() const { return _endDeru; }
    void SetDeru(const std::string& text);
    void UpdateDeru(float delay);
    void UpdateDeru();
    std::string TweenId() const { return std::string("UpdateDeru") + (_isMain ? "Main" : "Sub"); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void Register();

  private:
    int _deru = 0;
    int _endDeru = 0;
    engine::HandlerId _listener = 0;
    bool _listening = false;
};

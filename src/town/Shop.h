#pragma once
// The shop front: the layer "店舗" that scrolls in with the ride on arrival and shows the destination's
// front and clerk. When it has come into place it tells the town controller; the clerk's state follows
// the story (normal, away, or what the shop's state text says).
#include <optional>
#include <string>

#include "platform/NotificationList.h"
#include "town/TownParts.h"
#include "views/UIView.h"

namespace engine::ui {
class CanvasGroup;
class Image;
}
class Talker;

class Shop : public engine::ComponentT<Shop, UIView>, public TownShopFront {
  public:
    engine::ui::CanvasGroup* _shopCanvas = nullptr;
    engine::ui::Image* _dumpBG = nullptr;
    Talker* _talker = nullptr;
    engine::GameObject* _shop = nullptr;

    Shop() = default;
    Shop(const Shop& o) : ComponentT(o), _shopCanvas(o._shopCanvas), _dumpBG(o._dumpBG) {}

    // TownShopFront
    void ShowAt(float x) override;
    void HideFront(float time) override;
    Talker* talker() override;
    engine::Task WaitAction(std::string action) override;

    bool talking() const;
    void SetShop();
    void UpdateState();
    // The front shown for the destination ("なんでも屋_不在" while the general store has not appeared).
    static std::string FrontName();

    void OnEnable() override;
    void OnDeactivated() override;
    void FixedUpdate() override;
    static void Register();

  private:
    std::optional<engine::HandlerId> _listener;
    bool _arriving = false;
};

#pragma once
// Stand-ins for pieces of the town that other parts of the game provide (the shop front, the overlays of
// the shops, the bag, the modes and the notebook), so the town plays through before they land. Each sits
// on the object the real piece will occupy; replace the component, keep the object's name.
#include <string>

#include "town/TownParts.h"
#include "views/UIView.h"

// The shop front: shows the front of the destination (children named after the places, the general
// store's "_不在" front while it has not appeared), scrolls in with the ride and reports arrival.
class ShopFrontStandIn : public engine::ComponentT<ShopFrontStandIn, UIView>, public TownShopFront {
  public:
    void ShowAt(float x) override;
    void HideFront(float time) override;
    Talker* talker() override;
    engine::Task WaitAction(std::string action) override;
    void FixedUpdate() override;
    static void Register();

  private:
    void SetShop();
    Talker* _talker = nullptr;
    bool _arriving = false;
};

// An overlay that closes itself one frame after it opens (`stayOpen`: it stays until its close button,
// which is also the back button, is tapped).
class OverlayStandIn : public engine::ComponentT<OverlayStandIn> {
  public:
    bool stayOpen = false;
    void OnEnable() override;
    static void Register();

  private:
    engine::Task CloseSoon();
};

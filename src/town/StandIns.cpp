/*
 * Shows the shop front of the destination, reports when it has scrolled in, and closes overlays a
 * frame after they open. TownScene hears of an arrival from FixedUpdate, once for each ShowAt that
 * starts to the right of zero.
 */
#include "town/StandIns.h"

#include "platform/Log.h"
#include "platform/scenefile/Reflect.h"
#include "state/GameState.h"
#include "state/MapState.h"
#include "town/Talker.h"
#include "town/TownScene.h"

void ShopFrontStandIn::ShowAt(float x) {
    transform().anchoredPosition = {x, 0};
    // A front placed at 0 is already there and reports no arrival.
    _arriving = x > 0;
    Show(0.5f);
    SetShop();
}

void ShopFrontStandIn::HideFront(float time) {
    _arriving = false;
    Hide(time);
}

void ShopFrontStandIn::SetShop() {
    std::string front(ToName(MapState::目的地()));
    if (front == "なんでも屋" && GameState::なんでも屋未登場()) front += "_不在";
    _talker = nullptr;
    for (int i = 0; i < gameObject().childCount(); ++i) {
        auto* child = gameObject().GetChild(i);
        // Clones keep whatever active state they have.
        if (child->name().find("(Clone)") != std::string::npos) continue;
        const bool on = child->name() == front;
        child->SetActive(on);
        if (on) _talker = child->GetComponentInChildren<Talker>(true);
    }
}

Talker* ShopFrontStandIn::talker() {
    return _talker && _talker->gameObject().activeInHierarchy() ? _talker : nullptr;
}

engine::Task ShopFrontStandIn::WaitAction(std::string action) {
    if (_talker) co_await _talker->WaitAction(std::move(action));
}

void ShopFrontStandIn::FixedUpdate() {
    // Something else moves x; once it falls below 0 the front is snapped back to 0. The flag is
    // cleared before the call, so the arrival is not reported again.
    if (!_arriving || transform().anchoredPosition.x >= 0) return;
    transform().anchoredPosition.x = 0;
    _arriving = false;
    if (auto* town = TownScene::Instance()) town->OnShopArrived();
}

void ShopFrontStandIn::Register() {
    engine::RegisterComponent<ShopFrontStandIn>("ShopFrontStandIn").Inherit<UIView>();
}

void OverlayStandIn::OnEnable() {
    if (!stayOpen) StartTask(CloseSoon());
}

engine::Task OverlayStandIn::CloseSoon() {
    co_await engine::NextFrame{};
    engine::LogInfo("overlay " + gameObject().name() + " (stand-in) closed");
    gameObject().SetActive(false);
}

void OverlayStandIn::Register() {
    engine::RegisterComponent<OverlayStandIn>("OverlayStandIn").Field("stayOpen", &OverlayStandIn::stayOpen);
}

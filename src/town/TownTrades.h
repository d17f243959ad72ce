#pragma once
// What the shop, the bag, the item dialogs and the modes ask of the town controller. TownScene implements
// it; the views find it above themselves, so they work in any scene that carries a controller.
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

class TownTrades {
  public:
    virtual ~TownTrades() = default;

    // A buy-menu row was tapped: true when the purchase talk has started (the trade follows at its end).
    virtual bool OnBought(std::string_view item, int price) = 0;
    // An item was taken out of the bag in a shop (none: put back): true when the clerk makes an offer.
    virtual bool OnSelected(std::optional<std::string> item) = 0;
    virtual void OnSelectedOnRoad(std::string_view item) = 0;
    // The sell button: the sale talk starts; the sale is committed at its end.
    virtual void OnSold(std::string_view item) = 0;
    virtual void OnShopArrived() = 0;
    virtual void Arrive(bool talk) = 0;
    virtual void OnFeverModeEnd() = 0;
    virtual void OnScavengeEnd() = 0;
    virtual void ShowGetDialog() = 0;
    virtual float runSpeed() const = 0;
    virtual bool isFeverMode() const = 0;

    // The controller above `object` (inactive ones included), or null.
    static TownTrades* Above(const engine::GameObject& object);
};

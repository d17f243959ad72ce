#pragma once
// The small interfaces through which the town controller, the conversation runner and the UI switcher
// reach the shop front, the bag, the buy menu, the item dialogs, the road drops and the drones. Those
// views inherit them beside their view base; the town finds them below its root object, and without one
// a call does nothing, so the town runs with any subset of them in the scene.
#include <optional>
#include <string>

#include "platform/Task.h"

class Talker;

// The shop front that scrolls in on arrival and shows the clerk of the destination.
class TownShopFront {
  public:
    virtual ~TownShopFront() = default;
    // Places the front at horizontal position x (0: in place) and shows it.
    virtual void ShowAt(float x) = 0;
    virtual void HideFront(float time) = 0;
    // The clerk of the front now shown; null where nobody stands.
    virtual Talker* talker() = 0;
    // A clerk action of a conversation ("登場", "去る", ...), waited for.
    virtual engine::Task WaitAction(std::string action) = 0;
};

// A bottom menu rebuilt each time it is shown (the bag, the buy menu).
class TownRemakeable {
  public:
    virtual ~TownRemakeable() = default;
    virtual void Remake() = 0;
};

// An overlay that shows an item (the result dialogs).
class TownItemOverlay {
  public:
    virtual ~TownItemOverlay() = default;
    virtual void ShowItem(std::optional<std::string> item) = 0;
};

// Follows the ride speed (the road drops).
class TownSpeedFollower {
  public:
    virtual ~TownSpeedFollower() = default;
    virtual void SetSpeed(float speed) = 0;
};

// The drones of the ride.
class TownDrones {
  public:
    virtual ~TownDrones() = default;
    virtual void Show() = 0;
    virtual void HideDrones(float time) = 0;
    virtual void OnSkipConsumed() = 0;
    virtual void OnFeverConsumed() = 0;
};

#pragma once
// What a player could tap right now: the objects whose tap would reach a receiver, seen the way the
// UI system's own hit test sees this frame. Player programs and monkeys pick from this list instead of
// guessing paths, so they never tap through a cover or on a greyed-out button.
#include <string>
#include <vector>

#include "platform/Math.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

struct TappableTarget {
    GameObject* object = nullptr;  // the receiver (a control, a tap handler, a world sprite)
    std::string path;              // "Root/A/B" in its scene
    Vec2 centre;                   // a screen point (y up) whose topmost hit reaches `object`
    bool visible = true;           // something drawn there shows (false: a transparent tap catcher)
    bool world = false;            // a world sprite or collider rather than a canvas control
};

struct TappableOptions {
    // Also list transparent tap catchers (alpha 0 over the whole subtree), e.g. "tap anywhere".
    bool includeInvisible = false;
};

// Every object, in every loaded scene and the persistent one, that is active, has an enabled pointer
// receiver (click or press handler, or the mouse messages of a world object), whose selectable (when
// it has one) is interactable, whose centre (or else the centre of one of its own graphics) lies on
// the screen and is hit first by the UI raycast there, landing on this receiver. In draw order,
// topmost first. Needs InstallUi.
std::vector<TappableTarget> TappableTargets(const TappableOptions& options = {});

}  // namespace engine::ui

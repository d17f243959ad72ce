/*
 * Activation and layout announcements both go through Schedule, which starts a single delayed Fit.
 * Fit compares the parent's size with the last one seen and sets the scale.
 */
#include "views/ScalingDown.h"

#include <algorithm>

#include "platform/scenefile/Reflect.h"
#include "views/SafeAreaAdjuster.h"

void ScalingDown::Register() {
    engine::RegisterComponent<ScalingDown>("ScalingDown");
}

void ScalingDown::Awake() {
    // The handler captures this, so OnDestroy must remove it; an id of 0 means none is registered.
    _layoutId = SafeAreaAdjuster::OnLayoutChanged.Add([this] {
        if (isActiveAndEnabled()) Schedule();
    });
}

void ScalingDown::OnDestroy() {
    if (_layoutId) SafeAreaAdjuster::OnLayoutChanged.Remove(_layoutId);
    _layoutId = 0;
}

void ScalingDown::Schedule() {
    // Many layout changes in one frame need one fit.
    if (_pending.IsRunning()) return;
    _pending = StartTask(FitNextFrame());
}

engine::Task ScalingDown::FitNextFrame() {
    co_await engine::NextFrame{};
    Fit();
}

void ScalingDown::Fit() {
    engine::GameObject* parent = gameObject().parent();
    if (!parent) return;
    const engine::Vec2 parentSize = parent->transform().size();
    if (parentSize == _parentSize) return;
    _parentSize = parentSize;
    const engine::Vec2 own = transform().size();
    if (own.x <= 0 || own.y <= 0) return;
    // The tighter axis decides: a 400x200 element in a 300x200 parent gets min(0.75, 1) = 0.75 on
    // both axes.
    const float f = std::min(parentSize.x / own.x, parentSize.y / own.y);
    if (f <= 1) transform().localScale = {f, f, transform().localScale.z};
}

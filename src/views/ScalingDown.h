#pragma once
// Shrinks its element uniformly when the element, at its authored size, would not fit its parent;
// never enlarges. It re-fits one frame after it becomes active and after every safe-area layout
// change, when the parent's size changed since the last fit.
#include "platform/Math.h"
#include "platform/NotificationList.h"
#include "platform/Object.h"
#include "platform/Task.h"

class ScalingDown : public engine::ComponentT<ScalingDown> {
  public:
    ScalingDown() = default;
    ScalingDown(const ScalingDown& o) : ComponentT(o) {}

    // Fits now (without the frame's wait).
    void Fit();

    void Awake() override;
    void OnEnable() override { Schedule(); }
    void OnDestroy() override;

    static void Register();

  private:
    void Schedule();
    engine::Task FitNextFrame();

    engine::Vec2 _parentSize{};
    engine::HandlerId _layoutId = 0;
    engine::TaskHandle _pending;
};

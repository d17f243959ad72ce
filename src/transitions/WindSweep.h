#pragma once
// A short wind sweep over the screen: the current picture is captured and blown away to the right in
// ragged horizontal bands that thin out and fade. Used for skips; loads nothing.
#include "platform/ui/Graphic.h"

class WindSweep : public engine::ComponentT<WindSweep, engine::ui::RawImage> {
  public:
    float duration = 1;
    float size = 0.3f;  // how coarse the bands are, as a fraction of the screen height
    float elapsed = 0;

    // Captures the screen and plays the sweep on a new overlay under `parent`; the object goes away
    // at the end.
    static WindSweep* Play(engine::GameObject& parent, float duration, float size);

    void Update() override;
    void Draw(const engine::ui::UiDraw& d) override;
};

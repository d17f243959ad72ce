#pragma once
// Chooses how the canvas on its object scales with the screen's aspect ratio: between the expected
// and the widest screen it keeps the expected design and matches the shorter side; outside that
// range it falls back to the largest design (or, for narrow screens when limited, to the width).
#include "platform/Math.h"
#include "platform/Object.h"

class ScreenMatch : public engine::ComponentT<ScreenMatch> {
  public:
    bool _limited = false;
    engine::Vec2 _maxScreen{2500, 1500};
    engine::Vec2 _expectedScreen{1920, 1080};

    void UpdateScreen();
    void Awake() override { UpdateScreen(); }

    static void Register();
};

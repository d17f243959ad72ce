#pragma once
// Gives an object a fade-in when it is shown and leaves a fading copy behind when it is hidden.
#include "platform/Object.h"

class FadeExtention : public engine::ComponentT<FadeExtention> {
  public:
    bool _start = true;
    bool _end = true;
    bool _isQuitting = false;

    static constexpr double kFadeSeconds = 0.5;

    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationQuit() override { _isQuitting = true; }
    static void RegisterComponents();
};

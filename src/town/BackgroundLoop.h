#pragma once
// One scrolling background layer of the ride: moves left by its factor of the ride speed and, unless it
// is the shop front "店舗", wraps around with a copy of itself placed one width to the right.
#include "platform/Object.h"

class BackgroundLoop : public engine::ComponentT<BackgroundLoop> {
  public:
    float _speed = 1;
    float _width = 2000;
    bool _repeat = false;

    void Move(float mainSpeed);
    void Restart();
    void Stop();

    void Awake() override;
    void Start() override;
    static void Register();
};

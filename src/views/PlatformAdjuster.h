#pragma once
// Removes its object when it does not belong in this build: objects for debugging only, and objects
// not meant for the Android-style build this game ships as (the desktop build counts as one).
#include "platform/Object.h"

class PlatformAdjuster : public engine::ComponentT<PlatformAdjuster> {
  public:
    bool forDebugOnly = false;
    bool iOS = true;
    bool android = true;

    // Whether an object with these settings stays.
    bool Keeps() const { return !forDebugOnly && android; }
    void Awake() override;

    static void Register();
};

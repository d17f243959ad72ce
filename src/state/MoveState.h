#pragma once
// The ride: the road is a loop on which every shop has an address; the bicycle rides in the shorter
// direction at a fixed speed per real minute and arrives when the remaining distance is used up.
#include <cstdint>
#include <optional>

#include "state/Places.h"

class MoveState {
public:
    // Spans are 100 ns ticks, as the timers keep them.
    using Span = std::int64_t;
    static constexpr Span MaxSpan = INT64_MAX;  // the largest span: never

    static float Address(店舗 shop);
    static float TotalDistance();
    static float speed();
    static void ResetSpeed();
    static void SetDirection();
    static bool toRight();
    static float destination();
    static Span RestTime(bool update);
    static bool Arrived();
    static 店舗 NearestShop();

private:
    static float _speed;
    static std::optional<bool> _toRight;
    static float _destination;
};

#pragma once
// The game's rules over the two drone timers: how many skip-drone charges a chapter allows (one per 30
// real minutes), when a use counts, and when the fever drone is ready. The drone views and the chapter
// change use these; the timers themselves are TimeManager's.
class DroneTimers {
public:
    static int SkipMax();
    static int SkipCount();
    static void SkipReset();
    static void SkipOnConsumed();
    static bool SkipIsReady();

    static bool FeverIsReady();
    static void FeverOnConsumed();
    static void FeverReset();
};

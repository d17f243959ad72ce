#pragma once
// The frame loop. One frame: queued scene loads, frame-start hooks (input, network), fixed steps of
// 0.02 s of scaled time (none while the time scale is 0), Start, Update, tasks, tweens, LateUpdate,
// drawing, end-of-frame tasks, then the destruction of everything destroyed during the frame.
#include <cstdint>

#include "platform/NotificationList.h"

namespace engine {

class Time {
public:
    static double time();               // scaled seconds since boot, at the start of this frame
    static double deltaTime();          // scaled seconds of this frame (fixedDeltaTime inside a fixed step)
    static double unscaledTime();
    static double unscaledDeltaTime();
    static double fixedDeltaTime();     // 0.02
    static double fixedTime();
    static double timeScale();
    static void SetTimeScale(double scale);
    static std::int64_t frameCount();
    static bool inFixedStep();
    // A frame longer than this is cut to it for scaled time, so a stall does not flood fixed steps.
    static constexpr double maximumDeltaTime = 1.0 / 3.0;
};

class Engine {
public:
    // Runs one frame of the given real length in seconds.
    static void Step(double frameSeconds);

    // Phase hooks for the platform layers; handlers run on the main thread.
    static NotificationList<>& onFrameStart();   // input and network polling
    static NotificationList<>& onAfterFixedStep();  // after FixedUpdate and the 2D physics step
    static NotificationList<>& onRender();
    static NotificationList<>& onFrameEnd();     // after end-of-frame tasks and destruction
    // The operating system reports that memory runs low; the device layer raises it on the main thread.
    static NotificationList<>& onLowMemory() {
        static auto* list = new NotificationList<>;  // never destroyed, like the other hooks
        return *list;
    }
    // Asset caches subscribe and drop what nothing references any more when UnloadUnusedAssets runs.
    static NotificationList<>& onUnloadUnusedAssets() {
        static auto* list = new NotificationList<>;
        return *list;
    }
    static void UnloadUnusedAssets() { onUnloadUnusedAssets().Raise(); }

    // Sends OnApplicationPause to every live component (the device went to the background and back).
    static void Pause(bool paused);
    // Sends OnApplicationQuit, then destroys every scene. The loop owner stops stepping afterwards.
    static void Quit();
    static bool isQuitting();
    static void RequestQuit() ;
    static bool quitRequested();

    // Destroys everything and resets clocks and hooks, for a fresh start (tests, tools).
    static void Reset();

    // Counts for tests and benchmarks.
    static int liveComponentCount();
};

}  // namespace engine

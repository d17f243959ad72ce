#pragma once
// Drives the engine without a window: in-memory preferences, a fake wall clock, a fixed frame time.
// Used by tests and by the headless runner. Constructing one resets the engine; so does destroying it.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Math.h"

namespace engine {

class GameObject;
class Scene;

class HeadlessDriver {
public:
    struct Options {
        double frameSeconds = 1.0 / 60.0;
        std::int64_t clockMicros = 1'767'225'600'000'000;  // 2026-01-01 00:00 UTC
        int localOffsetSeconds = 9 * 3600;
        std::uint64_t seed = 1;
        bool memoryPreferences = true;
    };
    HeadlessDriver();
    explicit HeadlessDriver(Options options);
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    // Runs frames of the fixed frame time; the fake wall clock moves with them.
    void Step(int frames = 1);
    // Runs frames until this much unscaled time has passed.
    void Advance(double seconds);
    // Runs frames until the condition holds; false when it did not within `maxSeconds`.
    bool StepUntil(const std::function<bool()>& done, double maxSeconds = 30);

    void SetFrameSeconds(double s) { _options.frameSeconds = s; }
    double frameSeconds() const { return _options.frameSeconds; }
    FakeClock& clock() { return *_clock; }

    // Loads a scene by name through the scene manager and runs the frame that activates it. The driver
    // starts with scene files as the scene builder (assets/scenes/<name>.json under the asset root).
    Scene* LoadScene(std::string_view name);
    // "Root/Child" in any loaded scene (the persistent one included), inactive objects included.
    static GameObject* Find(std::string_view path);

    // Pointer input through the UI system's device queue, the path players' taps take (needs
    // ui::InstallUi). Positions are the object's centre on the screen; false when the object is
    // missing, inactive or on no canvas or camera.
    // Down, one frame, up, one frame.
    bool Tap(std::string_view path);
    // Down at the centre, `frames` moves along `by` (screen units, y up), up at the end.
    bool Drag(std::string_view path, Vec2 by, int frames = 10);
    // Down, `seconds` of frames, up.
    bool Hold(std::string_view path, double seconds);
    // The same at a screen point (y up).
    void TapAt(Vec2 screen);

private:
    Options _options;
    FakeClock* _clock = nullptr;  // owned by the clock slot
};

}  // namespace engine

/*
 * Runs the engine frame by frame from code and plays the part of the player. Construction resets
 * the engine and installs the fake clock, the seed and the scene builder; after that, time passes
 * only through Step, which the other methods call. Pointer methods look up a screen point, queue
 * an event and step a frame so that the UI can handle it.
 */
#include "platform/HeadlessDriver.h"

#include <memory>
#include <optional>

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace engine {

HeadlessDriver::HeadlessDriver() : HeadlessDriver(Options{}) {}

HeadlessDriver::HeadlessDriver(Options options) : _options(options) {
    Engine::Reset();
    if (_options.memoryPreferences) SetPrefs(MakeMemoryPreferences());
    auto clock = std::make_unique<FakeClock>(_options.clockMicros, _options.localOffsetSeconds);
    // The raw pointer is taken before the move, as SetClock becomes the owner; it holds while this
    // clock stays installed.
    _clock = clock.get();
    SetClock(std::move(clock));
    Random().Seed(_options.seed);
    InstallSceneFileBuilder();
}

HeadlessDriver::~HeadlessDriver() {
    // Reset before the clock is given back, so teardown handlers still read the fake time.
    Engine::Reset();
    SetClock(nullptr);
}

void HeadlessDriver::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        _clock->Advance(_options.frameSeconds);
        Engine::Step(_options.frameSeconds);
    }
}

void HeadlessDriver::Advance(double seconds) {
    // The 1e-9 absorbs rounding: one second at 1/60 takes 60 frames, not 61. The frame time must
    // be above 0, or the loop never ends.
    double end = Time::unscaledTime() + seconds - 1e-9;
    while (Time::unscaledTime() < end) Step();
}

bool HeadlessDriver::StepUntil(const std::function<bool()>& done, double maxSeconds) {
    double end = Time::unscaledTime() + maxSeconds;
    // Tested before the first frame and again after the last, so a condition met just at the limit
    // still counts.
    while (!done()) {
        if (Time::unscaledTime() >= end) return false;
        Step();
    }
    return true;
}

Scene* HeadlessDriver::LoadScene(std::string_view name) {
    auto op = SceneManager::LoadScene(name, LoadSceneMode::Single);
    // The load is queued, and the next frame's start carries it out.
    Step();
    return op->scene();
}

GameObject* HeadlessDriver::Find(std::string_view path) {
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
        if (auto* g = SceneManager::GetSceneAt(i)->Find(path)) return g;
    return SceneManager::Persistent().Find(path);
}

namespace {
std::optional<Vec2> CentreOf(std::string_view path) {
    GameObject* g = HeadlessDriver::Find(path);
    if (!g || !g->activeInHierarchy() || !ui::UiDevice()) return std::nullopt;
    return ui::UiSystem::ScreenPointOf(*g);
}
// Uses the device unchecked: callers test it first, through CentreOf or directly as TapAt does.
void Push(InputEventType type, Vec2 screen) {
    ui::UiDevice()->PushEvent(InputEvent::Pointer(type, ui::Screen::ToDesign(screen)));
}
}  // namespace

void HeadlessDriver::TapAt(Vec2 screen) {
    if (!ui::UiDevice()) return;
    Push(InputEventType::PointerDown, screen);
    Step();
    Push(InputEventType::PointerUp, screen);
    Step();
}

bool HeadlessDriver::Tap(std::string_view path) {
    auto p = CentreOf(path);
    if (!p) return false;
    TapAt(*p);
    return true;
}

bool HeadlessDriver::Drag(std::string_view path, Vec2 by, int frames) {
    auto p = CentreOf(path);
    if (!p) return false;
    // At least one move, which also keeps the division below from dividing by 0.
    frames = frames < 1 ? 1 : frames;
    Push(InputEventType::PointerDown, *p);
    Step();
    for (int i = 1; i <= frames; ++i) {
        // Measured from the start point, so rounding does not add up: 10 frames by 100 units give
        // 10, 20 and so on to 100.
        Push(InputEventType::PointerMove, *p + by * (float(i) / float(frames)));
        Step();
    }
    Push(InputEventType::PointerUp, *p + by);
    Step();
    return true;
}

// Takes two frames beyond the wait: 0.5 s at 1/60 runs 1 + 30 + 1 frames.
bool HeadlessDriver::Hold(std::string_view path, double seconds) {
    auto p = CentreOf(path);
    if (!p) return false;
    Push(InputEventType::PointerDown, *p);
    Step();
    Advance(seconds);
    Push(InputEventType::PointerUp, *p);
    Step();
    return true;
}

}  // namespace engine

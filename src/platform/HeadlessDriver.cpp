#include "platform/HeadlessDriver.h"

#include <memory>

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/scenefile/SceneFile.h"

namespace engine {

HeadlessDriver::HeadlessDriver() : HeadlessDriver(Options{}) {}

HeadlessDriver::HeadlessDriver(Options options) : _options(options) {
    Engine::Reset();
    if (_options.memoryPreferences) SetPrefs(MakeMemoryPreferences());
    auto clock = std::make_unique<FakeClock>(_options.clockMicros, _options.localOffsetSeconds);
    _clock = clock.get();
    SetClock(std::move(clock));
    Random().Seed(_options.seed);
    InstallSceneFileBuilder();
}

HeadlessDriver::~HeadlessDriver() {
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
    double end = Time::unscaledTime() + seconds - 1e-9;
    while (Time::unscaledTime() < end) Step();
}

bool HeadlessDriver::StepUntil(const std::function<bool()>& done, double maxSeconds) {
    double end = Time::unscaledTime() + maxSeconds;
    while (!done()) {
        if (Time::unscaledTime() >= end) return false;
        Step();
    }
    return true;
}

Scene* HeadlessDriver::LoadScene(std::string_view name) {
    auto op = SceneManager::LoadScene(name, LoadSceneMode::Single);
    Step();
    return op->scene();
}

GameObject* HeadlessDriver::Find(std::string_view path) {
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
        if (auto* g = SceneManager::GetSceneAt(i)->Find(path)) return g;
    return SceneManager::Persistent().Find(path);
}

}  // namespace engine

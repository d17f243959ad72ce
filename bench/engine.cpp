// One frame of engine overhead with a busy scene: update dispatch, tween and task stepping.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/Tween.h"

using namespace engine;

namespace {

// The work per update is a single addition, so the frame time shows the cost of dispatch rather
// than of the component.
struct Spinner : ComponentT<Spinner> {
    float angle = 0;
    void Update() override { angle += 1.0f; }
};

// Never finishes. Odd tasks sleep for 1000 seconds and even ones resume each frame, so half of the
// 200 are stepped and half only wait.
Task Waiter(int i) {
    for (;;) {
        if (i % 2)
            co_await WaitSeconds{1000};
        else
            co_await NextFrame{};
    }
}

void BM_BusyFrame(benchmark::State& state) {
    HeadlessDriver driver;
    std::vector<float> values(500);
    GameObject* root = GameObject::Create("Root");
    std::vector<GameObject*> objects;
    for (int i = 0; i < 2000; ++i) {
        // The first 100 objects hang under the root and the rest under those, 19 each; object 250
        // goes under object 50.
        GameObject* parent = i < 100 ? root : objects[static_cast<size_t>(i % 100)];
        GameObject* g = GameObject::Create("Object", parent);
        g->AddComponent<Spinner>();
        objects.push_back(g);
    }
    for (int i = 0; i < 500; ++i) {
        // The tweens keep raw pointers into values, so the vector must not be resized after this.
        float* v = &values[static_cast<size_t>(i)];
        Tweens::To<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 1e6)
            .SetId(i % 3 ? "Running" : "SlumScene")
            .SetLink(objects[static_cast<size_t>(i)]);
    }
    for (int i = 0; i < 200; ++i) StartTask(objects[static_cast<size_t>(i)], Waiter(i));
    driver.Step(2);
    for (auto _ : state) Engine::Step(1.0 / 60.0);
    state.counters["tweens"] = Tweens::Count();
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

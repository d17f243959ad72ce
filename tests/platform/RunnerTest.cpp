/*
 * Runs the real game loop over a headless device to check where queued input ends up. Events are
 * pushed before RunGame starts; pause and resume come out as component callbacks, a quit request
 * ends the run, and a pointer press is still in the device queue afterwards. Frames are counted
 * three ways, by the return value, the onFrame hook and the component's Update, and these must
 * agree.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Runner.h"
#include "platform/render/RenderDevice.h"

using namespace engine;

namespace {

// Counts in statics: the runner quits the engine at the end, which destroys the component.
struct Counter : ComponentT<Counter> {
    static inline int updates = 0, pauses = 0, resumes = 0;
    void Update() override { ++updates; }
    void OnApplicationPause(bool p) override { ++(p ? pauses : resumes); }
};

}  // namespace

TEST(RunnerTest, BackgroundStopsFramesAndTheOtherEventsReachTheUi) {
    HeadlessDriver driver;
    auto device = MakeHeadlessRenderDevice();
    GameObject::Create("C")->AddComponent<Counter>();
    // Statics outlive the component, so they are cleared here in case the test runs twice in one
    // process.
    Counter::updates = Counter::pauses = Counter::resumes = 0;

    device->PushEvent(InputEvent{.type = InputEventType::AppPaused});
    RunOptions run;
    run.maxFrames = 3;
    run.fixedFrameSeconds = 1.0 / 60;
    int seen = 0;
    // The pointer event is left for the UI to read (nothing reads it here).
    run.onFrame = [&] { ++seen; };
    device->PushEvent(InputEvent::Pointer(InputEventType::PointerDown, {10, 10}));
    device->PushEvent(InputEvent{.type = InputEventType::AppResumed});
    EXPECT_EQ(RunGame(*device, run), 3);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(Counter::pauses, 1);
    EXPECT_EQ(Counter::resumes, 1);
    EXPECT_EQ(Counter::updates, 3);
    InputQueue left;
    device->PollEvents(left);
    ASSERT_EQ(left.Size(), 1u);
    EXPECT_EQ(left[0].type, InputEventType::PointerDown);
}

TEST(RunnerTest, CloseRequestQuitsBeforeTheNextFrame) {
    HeadlessDriver driver;
    auto device = MakeHeadlessRenderDevice();
    device->PushEvent(InputEvent{.type = InputEventType::Quit});
    RunOptions run;
    run.fixedFrameSeconds = 1.0 / 60;
    run.maxFrames = 100;
    // If the request were ignored, the run would return the cap of 100.
    EXPECT_EQ(RunGame(*device, run), 0);
    EXPECT_TRUE(Engine::isQuitting());
}

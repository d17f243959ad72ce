/*
 * Tests coroutine tasks: when they resume, what stops them, and whether their locals are released.
 * StartTask ties a task to an owner object and runs it up to its first wait; after that it moves
 * on only as the driver steps frames. Tests therefore step a known number of frames and compare
 * counters or a log. Where time matters, a frame is set to 0.1 seconds, so that waits can be
 * counted in frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/Tween.h"

using namespace engine;

namespace {

// Writes the frame in which the wait ended. If the wait never ends, the caller's value stays,
// which is how the test recognises a task that is still waiting.
Task WaitThenMark(double seconds, bool unscaled, int* frameOut) {
    if (unscaled)
        co_await WaitRealtime{seconds};
    else
        co_await WaitSeconds{seconds};
    *frameOut = static_cast<int>(Time::frameCount());
}

struct Case {
    double timeScale;
    bool unscaled;
    // A value of -1 means the wait must not end within the test.
    int expectedFrame;  // at 0.1 s frames, a 1 s wait
};

class TaskTest : public ::testing::TestWithParam<Case> {
protected:
    HeadlessDriver driver{[] {
        HeadlessDriver::Options o;
        o.frameSeconds = 0.1;
        return o;
    }()};
};

}  // namespace

TEST_P(TaskTest, WaitsFollowTheirClock) {
    Case c = GetParam();
    Time::SetTimeScale(c.timeScale);
    GameObject* owner = GameObject::Create("Owner");
    int frame = -1;
    StartTask(owner, WaitThenMark(1.0, c.unscaled, &frame));
    // Thirty frames leave room for the slowest wait that does end, which takes 20.
    for (int i = 0; i < 30; ++i) driver.Step();
    EXPECT_EQ(frame, c.expectedFrame);
}

// A scaled wait takes 1 / (0.1 * timeScale) frames: 10 at normal speed, 5 at double, 20 at half.
// At scale 0 the scaled clock stands still and the wait never ends, while the unscaled one takes
// 10 frames at any scale.
INSTANTIATE_TEST_SUITE_P(Scales, TaskTest,
                         ::testing::Values(Case{1, false, 10}, Case{2, false, 5}, Case{0, false, -1},
                                           Case{0, true, 10}, Case{2, true, 10}, Case{0.5, false, 20}));

TEST(TaskBasics, RunsAtOnceToFirstWaitThenFrameByFrame) {
    HeadlessDriver driver;
    GameObject* owner = GameObject::Create("Owner");
    std::vector<int> seen;
    // The list is passed as a parameter, not captured. Parameters are copied into the coroutine's
    // own frame, whereas captures stay in the lambda object, which would have to outlive the task.
    auto body = [](std::vector<int>* out) -> Task {
        out->push_back(0);
        co_await NextFrame{};
        out->push_back(1);
        co_await NextFrame{};
        out->push_back(2);
    };
    TaskHandle h = StartTask(owner, body(&seen));
    EXPECT_EQ(seen, std::vector<int>{0});
    EXPECT_TRUE(h.IsRunning());
    driver.Step();
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    driver.Step();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(h.IsRunning());
}

TEST(TaskBasics, StopsWithOwnerDeactivationAndDestructionAndReleasesLocals) {
    HeadlessDriver driver;
    // Counts how many coroutine bodies still hold their locals, which shows whether a stopped task
    // was really destroyed and not just left suspended.
    struct Guard {
        int* alive;
        explicit Guard(int* a) : alive(a) { ++*alive; }
        ~Guard() { --*alive; }
    };
    auto forever = [](int* alive, int* ticks) -> Task {
        Guard g(alive);
        for (;;) {
            ++*ticks;
            co_await NextFrame{};
        }
    };
    int alive = 0, ticks = 0;
    GameObject* parent = GameObject::Create("Parent");
    GameObject* owner = GameObject::Create("Owner", parent);
    TaskHandle h = StartTask(owner, forever(&alive, &ticks));
    EXPECT_EQ(alive, 1);
    driver.Step(3);
    parent->SetActive(false);  // deactivating an ancestor stops it
    EXPECT_FALSE(h.IsRunning());
    // No frame is stepped in between: the task's locals are gone as soon as SetActive returns.
    EXPECT_EQ(alive, 0);
    int stopped = ticks;
    parent->SetActive(true);
    driver.Step(3);
    // Switching the parent on again doesn't revive the task; it has to be started anew.
    EXPECT_EQ(ticks, stopped);

    StartTask(owner, forever(&alive, &ticks));
    GameObject::Destroy(parent);
    driver.Step();
    EXPECT_EQ(alive, 0);
    // Without an owner the task isn't kept running, and the caller gets a handle that says so.
    EXPECT_EQ(StartTask(static_cast<GameObject*>(nullptr), forever(&alive, &ticks)).IsRunning(), false);
}

TEST(TaskBasics, ChildTasksConditionsTweensAndEndOfFrame) {
    HeadlessDriver driver{[] {
        HeadlessDriver::Options o;
        o.frameSeconds = 0.1;
        return o;
    }()};
    GameObject* owner = GameObject::Create("Owner");
    std::vector<std::string> log;
    bool flag = false;
    float value = 0;
    auto child = [](std::vector<std::string>* l) -> Task {
        l->push_back("child start");
        co_await WaitSeconds{0.3};
        l->push_back("child end");
    };
    auto parent = [&](std::vector<std::string>* l) -> Task {
        // Awaiting a task runs it at once, so "child start" is logged before StartTask returns.
        // The parent goes on in the same frame in which the child ends.
        co_await child(l);
        l->push_back("after child");
        co_await WaitUntil{[&] { return flag; }};
        l->push_back("flag");
        co_await Tweens::To<float>([&] { return value; }, [&](float v) { value = v; }, 1.f, 0.5f).SetId("t");
        l->push_back("tween done");
        co_await EndOfFrame{};
        l->push_back("end of frame");
    };
    TaskHandle h = StartTask(owner, parent(&log));
    EXPECT_EQ(log, std::vector<std::string>{"child start"});
    // The child's 0.3 seconds are three frames of 0.1.
    driver.Step(3);
    EXPECT_EQ(log.back(), "after child");
    // Two frames with the flag still false must change nothing; the first step after it is set
    // lets the task go on and start the tween.
    driver.Step(2);
    flag = true;
    driver.Step();
    EXPECT_EQ(log.back(), "flag");
    // Half a second of tween is five frames.
    driver.Step(5);
    EXPECT_FLOAT_EQ(value, 1.f);
    EXPECT_EQ(log.back(), "flag");  // tasks look before tweens move, so they see the end a frame later
    // Both "tween done" and "end of frame" are logged within this one step, and the task finishes.
    driver.Step();
    EXPECT_EQ(log.back(), "end of frame");
    EXPECT_FALSE(h.IsRunning());
}

TEST(TaskBasics, StoppingParentStopsAwaitedChild) {
    HeadlessDriver driver;
    GameObject* owner = GameObject::Create("Owner");
    int childTicks = 0;
    auto child = [](int* t) -> Task {
        for (;;) {
            ++*t;
            co_await NextFrame{};
        }
    };
    auto parent = [&]() -> Task { co_await child(&childTicks); };
    // Only the parent's handle is kept, so stopping it must also take down the child it is waiting
    // for.
    TaskHandle h = StartTask(owner, parent());
    driver.Step(2);
    h.Stop();
    int at = childTicks;
    driver.Step(3);
    EXPECT_EQ(childTicks, at);
}

// Conditions that own things (a shared pointer, a string), built as locals the way Task.h asks, are
// released exactly once.
TEST(TaskConditionTest, ConditionsOwningResourcesAreReleasedOnce) {
    HeadlessDriver driver;
    auto flag = std::make_shared<bool>(false);
    auto* g = GameObject::Create("Owner");
    int steps = 0;
    // The lambda is a temporary that is gone once StartTask returns, so the body takes what it
    // needs as parameters and captures nothing. The counter goes by reference, which is fine
    // because steps outlives the task.
    StartTask(g, [](std::shared_ptr<bool> f, int& n) -> Task {
        std::string label = "a label long enough to live on the heap, not in the string itself";
        auto ready = [f, label] { return *f && !label.empty(); };
        co_await WaitUntil{std::move(ready)};
        ++n;
        auto busy = [f, label] { return !*f || label.empty(); };
        co_await WaitWhile{std::move(busy)};
        ++n;
    }(flag, steps));
    driver.Step(2);
    EXPECT_EQ(steps, 0);
    *flag = true;
    // Once the flag is true, WaitUntil lets go and the first count follows; the WaitWhile
    // condition is then false, so the second follows too and the task ends.
    driver.Step(3);
    EXPECT_EQ(steps, 2);
    // The parameter and both conditions held copies of the pointer. A count above 1 would mean a
    // copy was never released; only the test's own is left.
    EXPECT_EQ(flag.use_count(), 1);
}

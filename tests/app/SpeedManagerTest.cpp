/*
 * Tests the game and global speed factors with their pause switches, the time scale they produce
 * and the waits that depend on them. The effective game speed is the product of both factors and
 * drops to zero when either switch is off; operations that apply it copy it to the engine's time
 * scale. Frames last 0.1 s, so the wait tests work out elapsed time from the number of steps.
 */
#include "app/SpeedManager.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/BrinwickTime.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Task.h"

namespace {

using SM = SpeedManager;
using Type = SM::Type;

// The speed state is static, so it is reset before and after each test to keep a pause or factor
// from leaking into another.
struct SpeedManagerTest : ::testing::Test {
    engine::HeadlessDriver driver{{.frameSeconds = 0.1}};
    void SetUp() override { SM::Init(); }
    void TearDown() override { SM::Init(); }
};

// Every operation leaves the engine's time scale at GetSpeed(Game).
TEST_F(SpeedManagerTest, TheTimeScaleFollowsEveryChange) {
    struct Case {
        const char* what;
        std::function<void()> act;
        float game, global;
        // Kept apart from the game speed because a plain field write changes the speed without
        // reaching the engine. SetgameSpeed(4) gives a speed of 4 and a time scale of 1.
        double timeScale;
    };
    const Case cases[] = {
        {"game speed 2", [] { SM::SetSpeed(Type::Game, 2); }, 2, 1, 2},
        {"global speed 0.5 on top", [] { SM::SetSpeed(Type::Game, 2), SM::SetSpeed(Type::Global, 0.5f); }, 1, 0.5f, 1},
        {"game paused twice, played once", [] { SM::Pause(false), SM::Pause(false), SM::Play(false); }, 1, 1, 1},
        {"game paused", [] { SM::Pause(false); }, 0, 1, 0},
        {"global paused, game switch on", [] { SM::Pause(true); }, 0, 0, 0},
        {"global paused and played", [] { SM::SetSpeed(Type::Global, 3), SM::Pause(true), SM::Play(true); }, 3, 3, 3},
        {"other type: no factor, still applied",
         [] { SM::SetgameSpeed(4), SM::SetSpeed(static_cast<Type>(7), 9); }, 4, 1, 4},
        {"plain field writes apply nothing", [] { SM::SetgameSpeed(4); }, 4, 1, 1},
        {"Init after everything", [] { SM::SetSpeed(Type::Game, 3), SM::Pause(true), SM::Init(); }, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from the defaults, so rows do not build on one another. Pausing is a
        // switch and not a counter, which is why two pauses need one play.
        SM::Init();
        c.act();
        EXPECT_FLOAT_EQ(SM::GetSpeed(Type::Game), c.game);
        EXPECT_FLOAT_EQ(SM::GetSpeed(Type::Global), c.global);
        // A value outside the two known types reads as the neutral factor 1.
        EXPECT_FLOAT_EQ(SM::GetSpeed(static_cast<Type>(7)), 1);
        EXPECT_DOUBLE_EQ(engine::Time::timeScale(), c.timeScale);
    }
    SM::Init();
    SM::SetgameSpeed(4);
    SM::SetSpeed();  // apply only
    EXPECT_DOUBLE_EQ(engine::Time::timeScale(), 4);
}

TEST_F(SpeedManagerTest, TheFacadeReadsEffectiveSpeeds) {
    Brinwick::Time::SetgameSpeed(2);
    EXPECT_FLOAT_EQ(Brinwick::Time::gameSpeed(), 2);
    EXPECT_DOUBLE_EQ(engine::Time::timeScale(), 2);
    Brinwick::Time::Pause(false);
    EXPECT_FALSE(Brinwick::Time::IsPlaying(false));
    EXPECT_TRUE(Brinwick::Time::IsPlaying(true));
    EXPECT_FLOAT_EQ(Brinwick::Time::gameSpeed(), 0);
    // Pausing hides the factor without erasing it, so playing again restores 2. With a global
    // speed of 0.5 the product below becomes 1.
    EXPECT_FLOAT_EQ(SM::gameSpeed(), 2);  // the stored factor stays
    Brinwick::Time::Play(false);
    Brinwick::Time::SetglobalSpeed(0.5f);
    EXPECT_FLOAT_EQ(Brinwick::Time::globalSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(Brinwick::Time::gameSpeed(), 1);
}

// Run is a coroutine that writes through this, so the Waiter has to outlive its task. The flag
// turns true after the awaited task has finished.
struct Waiter {
    bool done = false;
    engine::Task Run(engine::Task wait) {
        co_await std::move(wait);
        done = true;
    }
};

TEST_F(SpeedManagerTest, GameTimeWaitsStopWhileTheGameIsPaused) {
    auto* owner = engine::GameObject::Create("Owner");
    Waiter w;
    engine::StartTask(owner, w.Run(Brinwick::Time::Wait(1)));
    SM::Pause(false);
    // Five real seconds pass without bringing the one-second wait any closer to its end.
    driver.Step(50);
    EXPECT_FALSE(w.done);
    SM::Play(false);
    SM::SetSpeed(Type::Game, 2);
    // Four frames of 0.1 s at double speed make 0.8 s, and two more make 1.2 s. Checking on both
    // sides of 1 s avoids depending on rounding in the summed frame times.
    driver.Step(4);  // 0.8 s of game time
    EXPECT_FALSE(w.done);
    driver.Step(2);
    EXPECT_TRUE(w.done);
}

TEST_F(SpeedManagerTest, RealTimeWaitsIgnoreTheGameSwitchAndWaitForGlobalPlay) {
    auto* owner = engine::GameObject::Create("Owner");
    Waiter paused, global;
    SM::Pause(false);
    engine::StartTask(owner, paused.Run(SM::WaitRealtime(1)));
    // The paused game does not matter here: 0.9 s is too short, and 1.1 s is enough.
    driver.Step(9);
    EXPECT_FALSE(paused.done);
    driver.Step(2);
    EXPECT_TRUE(paused.done);

    SM::Play(false);
    SM::Pause(true);
    engine::StartTask(owner, global.Run(Brinwick::Time::WaitRealtime(1)));
    driver.Step(100);
    EXPECT_FALSE(global.done);
    // Global play again at double speed: half a real second.
    SM::SetSpeed(Type::Global, 2);
    SM::Play(true);
    driver.Step(4);
    EXPECT_FALSE(global.done);
    driver.Step(2);
    EXPECT_TRUE(global.done);
}

}  // namespace

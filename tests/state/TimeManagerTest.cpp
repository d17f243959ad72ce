#include "state/TimeManager.h"

#include <gtest/gtest.h>

#include "app/Analytics.h"
#include "app/AppCommon.h"
#include "app/AppTestEnvironment.h"
#include "app/BrinwickAttributes.h"
#include "app/SpeedManager.h"
#include "app/TimeExtensions.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "services/AnalyticsRecorder.h"
#include "state/SaveData.h"

namespace {

using TM = TimeManager;
using T = TimeManager::TYPE;
using TE = TimeExtensions;
constexpr std::int64_t kSecond = TE::TicksPerSecond;
constexpr std::int64_t kMinute = TE::TicksPerMinute;
constexpr std::int64_t kHour = TE::TicksPerHour;

struct TimeManagerTest : ::testing::Test {
    AppTestEnvironment env;
    AnalyticsRecorder* analytics = nullptr;

    void SetUp() override {
        SpeedManager::Init();
        auto rec = std::make_unique<AnalyticsRecorder>();
        analytics = rec.get();
        Analytics::SetSink(std::move(rec));
    }
    void TearDown() override {
        Analytics::SetSink(nullptr);
        SpeedManager::Init();
    }
    // Physics steps of 0.02 s while the wall clock moves on with them.
    void Play(int steps) {
        for (int i = 0; i < steps; ++i) {
            env.clock->Advance(0.02);
            TM::OnFixedStep(0.02f);
        }
    }
    int Logins() const {
        int n = 0;
        for (auto& e : analytics->Events()) n += e == AnalyticsEvent{"ログイン", std::nullopt, std::nullopt};
        return n;
    }
};

TEST_F(TimeManagerTest, StepsAdvanceBothClocksAndStoreTheirTexts) {
    TM::OnCreate();
    int steps = 0;
    auto id = TM::AddListener([&] { ++steps; });
    Play(50);
    EXPECT_EQ(TM::Get(T::TotalG), 1 * kSecond);
    EXPECT_EQ(TM::Get(T::TotalR), 1 * kSecond);
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(engine::Prefs().FindString("T:TotalG"), "00:00:01");
    // "LastUpdate": the binary form of the UTC instant, outside the index.
    const std::int64_t now = TE::UtcNowTicks();
    EXPECT_EQ(engine::Prefs().FindString("LastUpdate"), std::to_string(now | (1LL << 62)));
    EXPECT_EQ(TM::LastUpdate(), now);
    EXPECT_EQ(SaveData::KeyList(), (std::vector<std::string>{"T:TotalR", "T:TotalG"}));
    TM::RemoveListener(id);
    Play(1);
    EXPECT_EQ(steps, 50);
}

TEST_F(TimeManagerTest, TheRealClockAddsTheTimeTheProgramWasClosed) {
    TM::OnCreate();
    Play(10);
    const auto game = TM::Get(T::TotalG), real = TM::Get(T::TotalR);
    env.clock->Advance(2 * 3600);  // closed for two hours
    TM::OnCreate();                // the next start
    EXPECT_EQ(TM::Get(T::TotalR), real + 2 * kHour);
    EXPECT_EQ(TM::Get(T::TotalG), game);
    // The background counts the same way, on return.
    env.clock->Advance(90);
    TM::OnReturnFromBackground();
    EXPECT_EQ(TM::Get(T::TotalR), real + 2 * kHour + 90 * kSecond);
}

TEST_F(TimeManagerTest, AGlobalPauseSkipsWallTimeAndStopsTheGameClock) {
    TM::OnCreate();
    int steps = 0;
    auto id = TM::AddListener([&] { ++steps; });
    SpeedManager::Pause(true);
    Play(100);
    env.clock->Advance(600);
    TM::Rebase();
    SpeedManager::Play(true);
    Play(1);
    EXPECT_EQ(TM::Get(T::TotalG), 20 * TE::TicksPerMillisecond);
    EXPECT_EQ(TM::Get(T::TotalR), 20 * TE::TicksPerMillisecond);
    EXPECT_EQ(steps, 1);
    TM::RemoveListener(id);
    // A wall clock set back moves the real clock back.
    env.clock->Advance(-5);
    TM::Rebase();
    EXPECT_EQ(TM::Get(T::TotalR), 20 * TE::TicksPerMillisecond - 5 * kSecond);
}

TEST_F(TimeManagerTest, AFeverDeadlineHoldsWhileTheGameIsPaused) {
    TM::OnCreate();
    Play(500);
    TM::Restart(T::EndFever_G, 31 * kSecond);
    EXPECT_EQ(TM::GetGapTime(T::EndFever_G), 31 * kSecond);
    EXPECT_TRUE(TM::IsInTime(T::EndFever_G));
    // Game speed 0: the engine runs no physics steps; only the frame's rebases of the real clock.
    SpeedManager::Pause(false);
    for (int i = 0; i < 60; ++i) {
        env.clock->Advance(1);
        TM::Rebase();
    }
    SpeedManager::Play(false);
    EXPECT_EQ(TM::GetGapTime(T::EndFever_G), 31 * kSecond);
    Play(31 * 50);
    EXPECT_EQ(TM::GetGapTime(T::EndFever_G), 0);
    EXPECT_FALSE(TM::IsInTime(T::EndFever_G));
    EXPECT_FALSE(TM::IsOverTime(T::EndFever_G));
    Play(1);
    EXPECT_TRUE(TM::IsOverTime(T::EndFever_G));
}

TEST_F(TimeManagerTest, ClocksOfTheTypes) {
    TM::Set(T::TotalG, 5 * kSecond);
    TM::Set(T::TotalR, 7 * kSecond);
    EXPECT_EQ(TM::Now(T::TotalG), 7 * kSecond);  // "TotalG" does not end with "_G"
    EXPECT_EQ(TM::Now(T::TotalR), 7 * kSecond);
    EXPECT_EQ(TM::Now(T::EndFever_G), 5 * kSecond);
    for (T t : {T::LastMap, T::SkipDrone, T::FeverDrone}) EXPECT_EQ(TM::Now(t), 7 * kSecond);
}

TEST_F(TimeManagerTest, NeverAndNeverSetTimers) {
    TM::Set(T::FeverDrone, TE::MaxSpan);
    TM::Set(T::TotalR, TE::MaxSpan);
    EXPECT_FALSE(TM::IsOverTime(T::FeverDrone));
    TM::Add(T::TotalR, kHour);  // clamps, never wraps
    EXPECT_EQ(TM::Get(T::TotalR), TE::MaxSpan);
    EXPECT_FALSE(TM::IsOverTime(T::FeverDrone));
    EXPECT_EQ(engine::Prefs().FindString("T:FeverDrone"), "10675199.02:48:05.4775807");

    TM::Set(T::TotalR, 0);
    EXPECT_FALSE(TM::IsOverTime(T::LastMap));
    TM::Set(T::TotalR, 1);
    EXPECT_TRUE(TM::IsOverTime(T::LastMap));
    EXPECT_EQ(TM::Get(T::LastMap), 0);
}

TEST_F(TimeManagerTest, StampsDeadlinesAndNames) {
    TM::Set(T::TotalR, 10 * kMinute);
    TM::Restart(T::LastMap);
    TM::Add(T::TotalR, 90 * kSecond);
    EXPECT_FLOAT_EQ(TM::SetLastMinutes(T::LastMap), 1.5f);
    EXPECT_EQ(TM::Get(T::LastMap), TM::Now(T::LastMap));
    TM::Add(T::TotalR, 2500 * TE::TicksPerMillisecond);
    EXPECT_FLOAT_EQ(TM::SetLastTime(T::LastMap), 2.5f);
    TM::Restart(T::SkipDrone, -90 * kMinute);  // 11:32.5 on the real clock
    EXPECT_EQ(engine::Prefs().FindString("T:SkipDrone"), "-01:18:27.5000000");
    EXPECT_EQ(TM::GetGapTime(T::SkipDrone), -90 * kMinute);

    EXPECT_EQ(TM::Get(""), TM::Get(T::TotalR));
    EXPECT_EQ(TM::Get("LastMap"), TM::Get(T::LastMap));
    EXPECT_EQ(TM::Get("Nope"), 0);
    TM::Set("EndFever_G", 3);
    EXPECT_EQ(TM::Get(T::EndFever_G), 3);
    EXPECT_EQ(TM::GetKey(T::EndFever_G), "T:EndFever_G");
    EXPECT_EQ(TM::GetType("FeverDrone"), T::FeverDrone);
    EXPECT_FALSE(TM::GetType("fever"));
    std::vector<std::string> titles;
    for (int i = TM::Min; i <= TM::Max; ++i) titles.push_back(TM::GetTitle(i));
    EXPECT_EQ(titles, (std::vector<std::string>{"TotalG", "TotalR", "EndFever_G", "LastMap", "SkipDrone",
                                                "FeverDrone"}));
    EXPECT_EQ(TM::GetTitle(6), "");

    // A stored text that is no span reads as zero instead of stopping the game.
    engine::Prefs().SetString("T:LastMap", "tomorrow");
    EXPECT_EQ(TM::Get(T::LastMap), 0);
}

TEST_F(TimeManagerTest, ClearRaisesTheDataResetNotice) {
    int resets = 0;
    Brinwick::Event::OnResetData.Add([&] { ++resets; });
    TM::Set(T::FeverDrone, kHour);
    TM::Clear(T::FeverDrone);
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(SaveData::Has("T:FeverDrone"));
}

TEST_F(TimeManagerTest, OneLoginPerNewUtcDate) {
    // 2026-01-01 23:59:59 UTC: the local date (UTC+9) is already the 2nd; the UTC date counts.
    env.clock->Set(1'767'225'600'000'000 + 86'399'000'000);
    TM::OnCreate();
    EXPECT_EQ(Logins(), 0);
    Play(49);
    EXPECT_EQ(Logins(), 0);
    Play(1);  // midnight UTC
    EXPECT_EQ(Logins(), 1);
    Play(100);
    EXPECT_EQ(Logins(), 1);
    env.clock->Advance(3 * 86400);  // closed for days: one login at the start
    TM::OnCreate();
    EXPECT_EQ(Logins(), 2);
}

TEST_F(TimeManagerTest, AnalyticsThatFailsNeverStopsTheClock) {
    struct Throwing : AnalyticsSink {
        void Send(const AnalyticsEvent&) override { throw std::runtime_error("offline"); }
    };
    Analytics::SetSink(std::make_unique<Throwing>());
    TM::OnCreate();
    env.clock->Advance(86400);
    TM::OnFixedStep(0.02);
    EXPECT_EQ(TM::Get(T::TotalR), 86400 * kSecond);
}

TEST_F(TimeManagerTest, SkipDroneCharges) {
    TM::Set(T::TotalR, 100 * kHour);
    EXPECT_EQ(TM::SkipDroneCount(2), 2);  // never set: all charges full
    TM::ConsumeSkipDrone(2);
    EXPECT_EQ(TM::SkipDroneCount(2), 1);
    TM::ConsumeSkipDrone(2);
    EXPECT_EQ(TM::SkipDroneCount(2), 0);
    TM::Add(T::TotalR, 30 * kMinute - 1);
    EXPECT_EQ(TM::SkipDroneCount(2), 0);
    TM::Add(T::TotalR, 1);
    EXPECT_EQ(TM::SkipDroneCount(2), 1);
    TM::Add(T::TotalR, 10 * kHour);
    EXPECT_EQ(TM::SkipDroneCount(2), 2);  // never more than the maximum
    TM::ConsumeSkipDrone(2);              // charges do not pile up while full
    EXPECT_EQ(TM::SkipDroneCount(2), 1);
    TM::ResetSkipDrone(3);
    EXPECT_EQ(TM::SkipDroneCount(3), 3);
    EXPECT_EQ(TM::GetGapTime(T::SkipDrone), -90 * kMinute);
}

TEST_F(TimeManagerTest, FeverDroneReadiness) {
    TM::Set(T::TotalR, kHour);
    EXPECT_TRUE(TM::IsFeverDroneOver());  // never set
    TM::ConsumeFeverDrone(false);
    EXPECT_FALSE(TM::IsFeverDroneOver());
    TM::Add(T::TotalR, 60 * kMinute + 1);
    EXPECT_TRUE(TM::IsFeverDroneOver());
    TM::ConsumeFeverDrone(true);  // never again
    TM::Add(T::TotalR, 1000 * kHour);
    EXPECT_FALSE(TM::IsFeverDroneOver());
    TM::ResetFeverDrone();
    EXPECT_TRUE(TM::IsFeverDroneOver());
}

// The component in a running engine: created, stepped by the frame loop, sent to the background.
TEST(TimeManagerComponent, TheFrameLoopDrivesTheClocks) {
    engine::HeadlessDriver driver({.frameSeconds = 0.02});
    SpeedManager::Init();
    auto* root = engine::GameObject::Create("AppCommon");
    root->AddComponent<TM>();
    const std::int64_t created = TE::UtcNowTicks();
    EXPECT_EQ(TM::LastUpdate(), created);  // rebased on creation
    EXPECT_EQ(engine::Prefs().FindString("LastUpdate"), std::to_string(created | (1LL << 62)));

    driver.Step(50);
    const auto game = TM::Get(T::TotalG);
    EXPECT_GE(game, 49 * 20 * TE::TicksPerMillisecond);
    EXPECT_LE(game, 50 * 20 * TE::TicksPerMillisecond);
    EXPECT_EQ(TM::Get(T::TotalR), TE::Subtract(TM::LastUpdate(), created));

    // Background for an hour: no physics steps, the real clock catches up on return.
    const auto real = TM::Get(T::TotalR);
    engine::Engine::Pause(true);
    driver.clock().Advance(3600);
    engine::Engine::Pause(false);
    EXPECT_EQ(TM::Get(T::TotalR), real + kHour);
    EXPECT_EQ(TM::Get(T::TotalG), game);

    // Game speed 0: the engine runs no physics step, so the game clock holds.
    SpeedManager::Pause(false);
    driver.Step(50);
    EXPECT_EQ(TM::Get(T::TotalG), game);
    SpeedManager::Play(false);
    driver.Step(50);
    EXPECT_GT(TM::Get(T::TotalG), game);
}

// The application root finds the timers by their marker and adds them on the fourth frame of start-up.
TEST(TimeManagerComponent, TheRootAddsTheTimersAsADefaultComponent) {
    engine::HeadlessDriver driver({.frameSeconds = 0.02});
    SpeedManager::Init();
    AppCommon::ResetForTests();
    // Only the timers: the other services stay out of this test.
    std::vector<std::pair<const char*, std::function<engine::Component*(engine::GameObject&)>>> others;
    for (const char* name : {"CloudHelper", "SceneChanger", "SoundManager"})
        others.emplace_back(name, Brinwick::Attributes::SetComponentFactory(name, nullptr));

    AppCommon::Initialize();
    driver.Step(2);
    EXPECT_EQ(AppCommon::Instance()->GetComponent<TM>(), nullptr);
    EXPECT_FALSE(engine::Prefs().HasKey("LastUpdate"));
    driver.Step();
    ASSERT_NE(AppCommon::Instance()->GetComponent<TM>(), nullptr);
    EXPECT_EQ(TM::LastUpdate(), TE::UtcNowTicks());
    driver.Step(50);
    EXPECT_GT(TM::Get(T::TotalG), 0);
    EXPECT_TRUE(AppCommon::isInitialized());

    for (auto& [name, f] : others) Brinwick::Attributes::SetComponentFactory(name, f);
    AppCommon::ResetForTests();
}

}  // namespace

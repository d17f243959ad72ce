/*
 * Exercises the tween engine by advancing a headless driver in fixed steps and comparing tweened
 * locals with values worked out by hand. Tweens register themselves when created, so the tests
 * rarely keep the returned handle: frames move them on, and string ids find them again for killing
 * or completing. Delays, time scale, sequences, object links, shakes and endless loops are
 * covered.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Tween.h"

using namespace engine;

namespace {
HeadlessDriver::Options Tenths() {
    HeadlessDriver::Options o;
    // Tenth-of-a-second frames make Step(n) advance n / 10 s, so expected values follow from the
    // step count.
    o.frameSeconds = 0.1;
    return o;
}
// The lambdas keep the raw pointer, so the float must outlive the tween. Linear easing keeps
// progress proportional to time: 0.2 s of a 1 s tween from 0 to 10 gives 2.
Tween FloatTween(float* v, float to, double d) {
    return Tweens::To<float>([v] { return *v; }, [v](float x) { *v = x; }, to, d).SetEase(Ease::Linear);
}
}  // namespace

TEST(Tweens, ValuesEasesDelayAndUnscaled) {
    HeadlessDriver driver(Tenths());
    float a = 0, b = 0, c = 0;
    FloatTween(&a, 10, 1);
    FloatTween(&b, 10, 1).SetDelay(0.5);
    FloatTween(&c, 10, 1).SetUpdate(true);
    Time::SetTimeScale(0.5);
    driver.Step(4);
    EXPECT_NEAR(a, 2, 1e-4);   // 0.4 s real at half speed
    EXPECT_NEAR(b, 0, 1e-4);   // still in its delay
    EXPECT_NEAR(c, 4, 1e-4);   // unscaled
    Time::SetTimeScale(1);
    driver.Step(8);
    EXPECT_FLOAT_EQ(a, 10);
    EXPECT_FLOAT_EQ(c, 10);
    EXPECT_NEAR(b, 5, 1e-4);   // 1.0 s of scaled time minus 0.5 s delay... at 0.2 + 0.8
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    // This ease overshoots its target before settling back to 1, so callers must accept values
    // above 1.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);
    for (Ease e : {Ease::Linear, Ease::OutQuart, Ease::OutQuint, Ease::OutCirc, Ease::InOutSine, Ease::OutBack})
        EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5);
}

struct ByIdCase {
    const char* name;
    bool complete;       // Complete(...) instead of Kill(...)
    // Passed as the second argument of either call: for Kill it chooses jumping to the end value,
    // for Complete whether OnComplete runs.
    bool flag;           // withCallbacks / complete argument
    float expectedValue;
    int expectedCallbacks;
};

class TweenById : public ::testing::TestWithParam<ByIdCase> {};

TEST_P(TweenById, KillAndCompleteByIdWithAndWithoutCallbacks) {
    HeadlessDriver driver(Tenths());
    ByIdCase c = GetParam();
    float v = 0, other = 0;
    int callbacks = 0;
    FloatTween(&v, 10, 1).SetId("Fade").OnComplete([&] { ++callbacks; });
    FloatTween(&other, 10, 1).SetId("Other");
    // Brings v to 2, the value a plain Kill must freeze.
    driver.Step(2);
    int n = c.complete ? Tweens::Complete("Fade", c.flag) : Tweens::Kill("Fade", c.flag);
    EXPECT_EQ(n, 1);
    EXPECT_NEAR(v, c.expectedValue, 1e-4);
    EXPECT_EQ(callbacks, c.expectedCallbacks);
    EXPECT_FALSE(Tweens::IsTweening("Fade"));
    EXPECT_TRUE(Tweens::IsTweening("Other"));
    // Two more seconds outlast the 0.8 s that were left, so a surviving tween would show up as a
    // changed v.
    driver.Step(20);
    EXPECT_NEAR(v, c.expectedValue, 1e-4);  // nothing runs afterwards
    EXPECT_EQ(callbacks, c.expectedCallbacks);
    EXPECT_FLOAT_EQ(other, 10);
}

INSTANTIATE_TEST_SUITE_P(Cases, TweenById,
                         ::testing::Values(ByIdCase{"Kill", false, false, 2, 0}, ByIdCase{"KillComplete", false, true, 10, 1},
                                           ByIdCase{"Complete", true, true, 10, 1},
                                           ByIdCase{"CompleteQuiet", true, false, 10, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tweens, SequencesDelayedCallsAndLinks) {
    HeadlessDriver driver(Tenths());
    float a = 0, b = 0;
    std::vector<std::string> log;
    Sequence s = Tweens::NewSequence();
    // Join starts b together with a, so the timeline is 0.5 s for the longer tween plus the 0.2 s
    // interval; the callback falls at 0.7 s, just before the sequence's own completion.
    s.Append(FloatTween(&a, 1, 0.5))
        .Join(FloatTween(&b, 1, 0.3))
        .AppendInterval(0.2)
        .AppendCallback([&] { log.push_back("cb"); });
    s.SetId("Seq").OnComplete([&] { log.push_back("done"); });
    driver.Step(3);
    EXPECT_NEAR(a, 0.6f, 1e-4);
    EXPECT_FLOAT_EQ(b, 1);
    driver.Step(4);
    EXPECT_EQ(log, (std::vector<std::string>{"cb", "done"}));

    int calls = 0;
    Tweens::DelayedCall(0.3, [&] { ++calls; }).SetId("Later");
    driver.Step(2);
    EXPECT_EQ(calls, 0);
    driver.Step(1);
    EXPECT_EQ(calls, 1);

    GameObject* target = GameObject::Create("Target");
    float c = 0;
    int done = 0;
    FloatTween(&c, 1, 1).SetLink(target).OnComplete([&] { ++done; });
    driver.Step(2);
    // Destroying the linked object ends the tween without its completion callback, though 2 s
    // would have been ample to finish.
    GameObject::Destroy(target);
    driver.Step(20);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Tweens::Count(), 0);
}

TEST(Tweens, ShakeReturnsHomeAndIntsRound) {
    HeadlessDriver driver(Tenths());
    GameObject* g = GameObject::Create("Pile");
    g->transform().SetLocalPosition(Vec3{5, 6, 0});
    Tweens::ShakePosition(g, 0.5, {500, 500, 0}, 100, 90, false, true).SetId("Shake");
    driver.Step(2);
    EXPECT_NE(g->transform().localPosition(), (Vec3{5, 6, 0}));
    // Passes the 0.5 s duration; the comparison is exact, so the shake must leave no residual
    // offset.
    driver.Step(5);
    EXPECT_EQ(g->transform().localPosition(), (Vec3{5, 6, 0}));
    int deru = 0;
    Tweens::To<int>([&] { return deru; }, [&](int v) { deru = v; }, 100, 1).SetEase(Ease::Linear);
    driver.Step(5);
    EXPECT_EQ(deru, 50);
    float looped = 0;
    Tween loop = FloatTween(&looped, 1, 0.2).SetLoops(-1, LoopType::Yoyo).SetId("Loop");
    EXPECT_EQ(Tweens::Complete("Loop"), 0);  // endless loops cannot complete
    // Killing works where completing does not, and stops the loop before the local it writes goes
    // out of scope.
    EXPECT_EQ(Tweens::Kill("Loop"), 1);
}

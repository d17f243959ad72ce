/*
 * Steps the animation and timeline players by hand and checks what they do to a small object tree.
 * Controllers and timelines are parsed from inline JSON, attached to objects and moved on with
 * Advance, so clip times are exact and no clock takes part. Results show in two places: the
 * transforms and active flags that tracks write, and a Listener on the root that records messages
 * arriving from objects below it. MakeRig builds the tree for the first three tests, while the
 * others parse their own data. Tests that create objects construct a HeadlessDriver first.
 */
#include <gtest/gtest.h>

#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/anim/Animation.h"

using namespace engine;

namespace {

// Idle loops over a 1 s triangle whose peak, y = 10, coincides with its event at 0.5 s; Run is a 2
// s one-shot with its event on the last instant. Both states scale time by Speed. The numbers
// expected in the first three tests follow from these keys, so a changed key, length or event time
// means working them out again.
const char* kController = R"({
  "parameters": {"Speed": {"type": "float", "default": 1}, "Go": {"type": "trigger"}, "Talk": {"type": "bool"}},
  "clips": {
    "Idle": {"length": 1, "loop": true,
             "tracks": [{"path": "Body", "property": "position.y", "keys": [[0, 0], [0.5, 10], [1, 0]]}],
             "events": [{"time": 0.5, "message": "OnStep", "arg": 7}]},
    "Run": {"length": 2,
            "tracks": [{"path": "Body", "property": "position", "keys": [[0, [0, 0]], [2, [100, 0]]]},
                       {"path": "Face", "property": "active", "keys": [[0, true], [1, false]]}],
            "events": [{"time": 2, "message": "OnRunEnd"}]}
  },
  "layers": [{"name": "Base", "default": "Idle", "states": {
    "Idle": {"clip": "Idle", "speedParameter": "Speed",
             "transitions": [{"to": "Run", "conditions": [{"parameter": "Go"}]}]},
    "Run": {"clip": "Run", "speedParameter": "Speed",
            "transitions": [{"to": "Idle", "exitTime": 1.0}]}
  }}]
})";

// Keeps messages as text so that order and argument compare in one string. An int argument is
// appended in brackets, giving "OnStep(7)"; with another argument type the bare name is kept, as
// for OnRunEnd.
struct Listener : ComponentT<Listener> {
    std::vector<std::string> seen;
    void OnMessage(std::string_view m, const MessageArg& a) override {
        std::string s(m);
        if (auto* i = std::get_if<int>(&a)) s += "(" + std::to_string(*i) + ")";
        seen.push_back(s);
    }
};

struct Rig {
    GameObject* root;
    GameObject* body;
    GameObject* face;
    Animator* animator;
    Listener* listener;
};

// The Animator sits on Boy, with the Listener one level above and Body and Face below. Track paths
// are therefore resolved from Boy, and an event is recorded only when it is passed up to the
// parent. A parse failure is reported with EXPECT because ASSERT needs a function returning void.
Rig MakeRig() {
    std::string err;
    auto ctrl = ParseAnimController(kController, "test.json", &err);
    EXPECT_TRUE(ctrl) << err;
    Rig r{};
    r.root = GameObject::Create("Root");
    r.listener = r.root->AddComponent<Listener>();
    GameObject* boy = GameObject::Create("Boy", r.root);
    r.body = GameObject::Create("Body", boy);
    r.face = GameObject::Create("Face", boy);
    r.animator = boy->AddComponent<Animator>();
    r.animator->SetController(ctrl);
    return r;
}

}  // namespace

TEST(Animation, ClipsDriveChildrenAndEventsTravelUp) {
    HeadlessDriver driver;
    Rig r = MakeRig();
    // Halfway up the first ramp: 10 * 0.25 / 0.5 = 5.
    r.animator->Advance(0.25f);
    EXPECT_NEAR(r.body->transform().anchoredPosition.y, 5, 1e-4);
    r.animator->Advance(0.5f);  // crosses the event at 0.5
    EXPECT_EQ(r.listener->seen, std::vector<std::string>{"OnStep(7)"});
    r.animator->Advance(1.0f);  // loops: one more pass over 0.5
    EXPECT_EQ(r.listener->seen.size(), 2u);
    // Completed loops stay in the count, so the result is 1.75 and not 0.75.
    EXPECT_NEAR(r.animator->normalizedTime(), 1.75f, 1e-4);
}

TEST(Animation, SpeedParameterScalesAndReversesPlayback) {
    HeadlessDriver driver;
    Rig r = MakeRig();
    r.animator->SetFloat("Speed", 2);
    // 0.125 s at speed 2 is 0.25 s of clip time, hence y = 5 again.
    r.animator->Advance(0.125f);
    EXPECT_NEAR(r.body->transform().anchoredPosition.y, 5, 1e-4);
    // The third argument is a fraction of the clip: 0.9 * 2 s = 1.8 s. Play applies that pose at
    // once, with no Advance in between.
    r.animator->Play("Run", 0, 0.9f);
    EXPECT_NEAR(r.body->transform().anchoredPosition.x, 90, 1e-4);
    EXPECT_FALSE(r.face->activeSelf());
    r.animator->SetFloat("Speed", -1);
    // Runs back from 1.8 s to 0.8 s, so x = 100 * 0.8 / 2 = 40.
    r.animator->Advance(1.0f);
    EXPECT_NEAR(r.body->transform().anchoredPosition.x, 40, 1e-3);
    EXPECT_TRUE(r.face->activeSelf());  // step back before the 1 s key
}

TEST(Animation, TriggersExitTimesAndPlayKeepsACurrentState) {
    HeadlessDriver driver;
    Rig r = MakeRig();
    r.animator->SetTrigger("Go");
    // The whole 0.1 s counts towards Run, which the 0.55 below relies on: (0.1 + 1.0) / 2.
    r.animator->Advance(0.1f);
    EXPECT_TRUE(r.animator->IsInState("Run"));
    EXPECT_EQ(r.animator->GetFloat("Go"), 0);  // consumed
    r.animator->Advance(1.0f);
    EXPECT_FALSE(r.face->activeSelf());
    EXPECT_TRUE(r.animator->Play("Run"));  // already playing: goes on
    EXPECT_NEAR(r.animator->normalizedTime(), 0.55f, 1e-4);
    r.animator->Advance(1.0f);  // reaches the end: event, then exit to Idle on the next step
    EXPECT_EQ(r.listener->seen.back(), "OnRunEnd");
    // A step of zero length is enough for transitions to be evaluated.
    r.animator->Advance(0.0f);
    EXPECT_TRUE(r.animator->IsInState("Idle"));
    EXPECT_FALSE(r.animator->Play("Nope"));
}

TEST(Animation, ControllerErrorsNameTheFileAndPlace) {
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"clips": {"A": {"tracks": [{"property": "wobble", "keys": []}]}}})", "x.json: clips.A.tracks[0].property"},
        {R"({"clips": {"A": {}}, "layers": [{"states": {"S": {"clip": "B"}}}]})", "x.json: layers[0].states.S.clip"},
        {R"({"clips": {"A": {"length": 0}}})", "x.json: clips.A.length"},
        {R"({"clips": )", "x.json: "},
    };
    for (auto& c : cases) {
        std::string err;
        EXPECT_EQ(ParseAnimController(c.json, "x.json", &err), nullptr) << c.json;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the wording after the place is left open.
        EXPECT_EQ(err.rfind(c.expected, 0), 0u) << err;
    }
}

TEST(Animation, TimelineActivatesSignalsAndStops) {
    HeadlessDriver driver;
    GameObject* root = GameObject::Create("Ending");
    auto* listener = root->AddComponent<Listener>();
    GameObject* page = GameObject::Create("Page", root);
    page->SetActive(false);
    std::string err;
    auto asset = ParseTimeline(R"({"duration": 3, "tracks": [
        {"type": "activation", "path": "Page", "spans": [[1, 2]]},
        {"type": "signal", "path": "Page", "signals": [{"time": 1.5, "message": "Mekuri"}, {"time": 3, "message": "OnCompleted"}]}
    ]})", "t.json", &err);
    ASSERT_TRUE(asset) << err;
    auto* player = root->AddComponent<TimelinePlayer>();
    player->SetAsset(asset);
    int stops = 0;
    player->stopped().Add([&](TimelinePlayer&) { ++stops; });
    player->Play();
    player->Advance(1.2);
    EXPECT_TRUE(page->activeSelf());
    // Reaches 1.7 s, past the signal at 1.5 s. It is addressed to Page but heard on the parent.
    player->Advance(0.5);
    EXPECT_EQ(listener->seen, std::vector<std::string>{"Mekuri"});
    player->SetTime(2.5);  // a jump sends nothing
    EXPECT_FALSE(page->activeSelf());
    EXPECT_EQ(listener->seen.size(), 1u);
    // Passes the end at 3 s: a signal placed exactly on the duration is still sent, and the stop
    // is reported once.
    player->Advance(1);
    EXPECT_EQ(listener->seen.back(), "OnCompleted");
    EXPECT_EQ(player->state(), TimelinePlayer::State::Stopped);
    EXPECT_EQ(stops, 1);
}

// A notice that pops in and closes itself at the end of its one-shot clip must do so every time it is
// shown: hidden and shown again, its animator starts over instead of staying at the end.
TEST(Animation, ShownAgainAOneShotClipPlaysFromTheStartAndSendsItsEventAgain) {
    HeadlessDriver driver;
    std::string err;
    auto ctrl = ParseAnimController(R"({
      "parameters": {"Big": {"type": "bool"}},
      "clips": {"Show": {"length": 1.5, "tracks": [{"path": "", "property": "position.x", "keys": [[0, 0], [1.5, 30]]}],
                         "events": [{"time": 1.5, "message": "OnEndAnimation"}]}},
      "layers": [{"name": "Base", "default": "Show", "states": {"Show": {"clip": "Show"}}}]
    })", "notice.json", &err);
    ASSERT_TRUE(ctrl) << err;
    GameObject* root = GameObject::Create("Root");
    auto* listener = root->AddComponent<Listener>();
    GameObject* notice = GameObject::Create("Notice", root);
    auto* animator = notice->AddComponent<Animator>();
    animator->SetController(ctrl);
    for (int shown = 1; shown <= 2; ++shown) {
        animator->SetBool("Big", true);
        // Overshoots the 1.5 s clip, so the pose holds at its last key. The message count must
        // equal the round number, which fails in round two if the clip stays at its end.
        animator->Advance(2);
        EXPECT_EQ(listener->seen.size(), size_t(shown)) << "shown " << shown << " times";
        EXPECT_NEAR(notice->transform().anchoredPosition.x, 30, 1e-4);
        notice->SetActive(false);
        EXPECT_EQ(animator->currentState(), "Show");
        EXPECT_FALSE(animator->GetBool("Big")) << "parameters back at their defaults";
        notice->SetActive(true);
        EXPECT_NEAR(animator->normalizedTime(), 0, 1e-6) << "starts over";
        // Showing the object applies the first pose immediately, before the next Advance.
        EXPECT_NEAR(notice->transform().anchoredPosition.x, 0, 1e-4);
    }
}

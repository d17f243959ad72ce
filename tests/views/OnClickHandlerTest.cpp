// Taps through the real input path: the press/release/drag/hold table, press effects, scroll views,
// world sprites, disabled controls and the back key.
#include "ViewTestBench.h"

#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

using namespace viewtest;

namespace {

// Sets up one 200 by 100 button in the middle of the screen and records two things apart: the
// messages its handler sends and the user actions raised globally. Tests compare the two to tell a
// tap that was merely heard from one that reached a handler.
class OnClickTest : public ViewTest {
  protected:
    OnClickTest() {
        canvas = LoggedCanvas("Canvas");
        button = MakeButton(canvas, "Button", {960, 540}, {200, 100});
        // Each action is kept as one string of operation, object name and info, such as "Tap
        // Button True".
        Brinwick::Event::OnUserAction.Add(
            [this](const std::string& op, GameObject* g, const std::string& info) {
                actions.push_back(op + " " + (g ? g->name() : "null") + " " + info);
            });
        driver.Step();
    }
    // Counts clicks since the messages were last cleared or taken, so within one test the number
    // keeps growing until then.
    int Clicks() {
        int n = 0;
        for (auto& m : messages) n += m == "OnClick Button";
        return n;
    }
    // One gesture: a list of (event, screen point) with a frame after each.
    void Gesture(std::initializer_list<std::pair<InputEventType, Vec2>> steps) {
        // Stepping after each event lets the control react to it before the next one arrives.
        for (auto& [type, p] : steps) {
            Push(type, p);
            driver.Step();
        }
    }

    GameObject* canvas = nullptr;
    OnClickHandler* button = nullptr;
    std::vector<std::string> actions;
};

constexpr auto kDown = InputEventType::PointerDown;
constexpr auto kMove = InputEventType::PointerMove;
constexpr auto kUp = InputEventType::PointerUp;

}  // namespace

// Plays each gesture on the same button and checks the click count twice. The count after the
// press tells click-on-press from click-on-release, and the final count shows that the release
// adds nothing to a press that already clicked.
TEST_F(OnClickTest, PressReleaseAndDragDecideWhetherItClicks) {
    struct Case {
        const char* what;
        bool onDown;
        std::vector<std::pair<InputEventType, Vec2>> steps;
        int clicksAfterPress;  // after the first step
        int clicks;            // at the end
    };
    const Vec2 c{960, 540};
    const std::vector<Case> cases = {
        {"tap", false, {{kDown, c}, {kUp, c}}, 0, 1},
        {"press, leave, release outside",
         false,
         {{kDown, c}, {kMove, {1500, 540}}, {kUp, {1500, 540}}},
         0,
         0},
        {"drag that ends over the control",
         false,
         {{kDown, c}, {kMove, {990, 540}}, {kMove, {1000, 550}}, {kUp, {1000, 550}}},
         0,
         1},
        {"drag that leaves and comes back",
         false,
         {{kDown, c}, {kMove, {990, 540}}, {kMove, {1500, 540}}, {kMove, {1000, 540}}, {kUp, {1000, 540}}},
         0,
         1},
        {"click on press", true, {{kDown, c}, {kUp, c}}, 1, 1},
        {"click on press, then drag away",
         true,
         {{kDown, c}, {kMove, {1500, 540}}, {kUp, {1500, 540}}},
         1,
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        button->OnDown = k.onDown;
        messages.clear();
        bool first = true;
        for (auto& [type, p] : k.steps) {
            Push(type, p);
            driver.Step();
            if (first) {
                EXPECT_EQ(Clicks(), k.clicksAfterPress);
            }
            first = false;
        }
        EXPECT_EQ(Clicks(), k.clicks);
        // The button is reused, so a state left over from one case would spoil the next.
        EXPECT_EQ(button->State, OnClickHandler::STATE::NONE);
    }
}

TEST_F(OnClickTest, EveryClickRaisesTheUserActionButOnlyEnabledOnesReachHandlers) {
    auto* b = button->gameObject().AddComponent<Button>();
    driver.Step(2);
    ASSERT_TRUE(driver.Tap("Canvas/Button"));
    // Disabled between press and release: the tap is heard but reaches no handler.
    Gesture({{kDown, {960, 540}}});
    // The press was accepted while the control was enabled, so the release still counts as a tap
    // and raises the action, now with False.
    b->interactable = false;
    Gesture({{kUp, {960, 540}}});
    // A press on a disabled control does nothing at all.
    ASSERT_TRUE(driver.Tap("Canvas/Button"));
    b->interactable = true;
    b->SetEnabled(false);
    button->IsBack = true;
    // IsBack was set on a control that was already active. Switching it off and on makes it join
    // the back buttons.
    button->gameObject().SetActive(false);
    button->gameObject().SetActive(true);
    EXPECT_TRUE(OnClickHandler::OnBackPressed());
    // Three actions for four attempts: the normal tap, the release after disabling and the back
    // key. The press on the disabled control leaves no trace, and only the first tap reached a
    // handler.
    EXPECT_EQ(actions, (std::vector<std::string>{"Tap Button True", "Tap Button False", "Tap Button False"}));
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"OnClick Button"}));
}

TEST_F(OnClickTest, PointerEnterClicksWhenAsked) {
    button->OnEnter = true;
    // The pointer starts outside, so the second move is the one that enters. Leaving again must
    // not add a click.
    Gesture({{kMove, {100, 100}}, {kMove, {960, 540}}, {kMove, {100, 100}}});
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(OnClickTest, HoldingRepeatsOnGameTimeAndReleaseAddsNoClick) {
    // The first click comes after 0.5 s of holding and the rest follow every 0.2 s, at 0.7, 0.9
    // and 1.1. The checks at 0.55, 0.8 and 1.0 s therefore expect 1, 2 and 3.
    button->RepeatWait = 0.2f;
    Push(kDown, {960, 540});
    driver.Advance(0.45);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(button->State, OnClickHandler::STATE::DOWN);
    driver.Advance(0.1);  // 0.55 s
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(button->State, OnClickHandler::STATE::LONGTAP);
    driver.Advance(0.25);  // 0.8: the second at 0.7 and a frame or two
    EXPECT_EQ(Clicks(), 2);
    driver.Advance(0.2);  // 1.0
    EXPECT_EQ(Clicks(), 3);
    // Game time held: the repeat waits.
    Brinwick::Time::Pause(false);
    driver.Advance(1.0);
    EXPECT_EQ(Clicks(), 3);
    Brinwick::Time::Play(false);
    // Game time goes on from about 1.0 to 1.25 s, which takes in the click due at 1.1 but not the
    // one at 1.3.
    driver.Advance(0.25);
    EXPECT_EQ(Clicks(), 4);
    Push(kUp, {960, 540});
    // Long enough for two more repeats if the release had not stopped them.
    driver.Advance(0.5);
    EXPECT_EQ(Clicks(), 4);
    EXPECT_EQ(button->State, OnClickHandler::STATE::NONE);
}

TEST_F(OnClickTest, HoldingWithoutRepeatClicksOnceOnRelease) {
    // With no repeat set, even 1.5 s of holding counts as one ordinary click, made on release.
    ASSERT_TRUE(driver.Hold("Canvas/Button", 1.5));
    EXPECT_EQ(Clicks(), 1);
    // A hold that repeats and is dragged keeps repeating until the drag ends.
    button->RepeatWait = 0.25f;
    messages.clear();
    Push(kDown, {960, 540});
    // Repeats fall at 0.5 and 0.75 s here. The drag starts between them, and the second still
    // arrives, which shows that moving does not cancel the repeat.
    driver.Advance(0.55);
    EXPECT_EQ(Clicks(), 1);
    Push(kMove, {990, 540});
    driver.Step();
    EXPECT_EQ(button->State, OnClickHandler::STATE::LONGDRAG);
    driver.Advance(0.25);
    EXPECT_EQ(Clicks(), 2);
    Push(kUp, {990, 540});
    driver.Advance(0.5);
    EXPECT_EQ(Clicks(), 2);
    EXPECT_EQ(button->State, OnClickHandler::STATE::NONE);
}

TEST_F(OnClickTest, PressEffectsApplyOnPressAndUndoOnRelease) {
    auto* image = button->GetComponent<ui::Image>();
    auto* b = button->gameObject().AddComponent<Button>();
    // Turns off the button's own colour change, so any change in the image colour comes from the
    // press effect.
    b->transition = Transition::None;
    b->targetGraphic = image;
    auto& t = button->transform();
    // Taken before any press. Each case must come back to this position, which also stops one
    // effect from adding to the next.
    const Vec2 pos = t.anchoredPosition;
    struct Case {
        OnClickHandler::EFFECT effect;
        Vec2 pressedPos;
        float pressedScale;
        float pressedGray;
    };
    const std::vector<Case> cases = {
        {OnClickHandler::EFFECT::NONE, pos, 1, 1},
        {OnClickHandler::EFFECT::DOWN, pos + Vec2{0, -5}, 1, 1},
        {OnClickHandler::EFFECT::SHRINK, pos, 0.95f, 1},
        {OnClickHandler::EFFECT::BOUNCE, pos, 1.05f, 1},
        {OnClickHandler::EFFECT::GRAY, pos, 1, 0.85f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(ToName(k.effect)));
        button->Effect = k.effect;
        Gesture({{kDown, {960, 540}}});
        EXPECT_TRUE(button->EffectOn);
        EXPECT_EQ(t.anchoredPosition, k.pressedPos);
        EXPECT_NEAR(t.localScale.x, k.pressedScale, 1e-5);
        EXPECT_NEAR(image->color.r, k.pressedGray, 1e-5);
        Gesture({{kUp, {960, 540}}});
        EXPECT_FALSE(button->EffectOn);
        EXPECT_EQ(t.anchoredPosition, pos);
        EXPECT_NEAR(t.localScale.x, 1, 1e-5);
        EXPECT_EQ(image->color, Color::White());
    }
    // A click-on-press control undoes its effect on release.
    button->Effect = OnClickHandler::EFFECT::SHRINK;
    button->OnDown = true;
    Gesture({{kDown, {960, 540}}, {kUp, {960, 540}}});
    EXPECT_NEAR(t.localScale.x, 1, 1e-5);
    button->OnDown = false;
    // Deactivated while held: the effect does not stay behind.
    Gesture({{kDown, {960, 540}}});
    EXPECT_NEAR(t.localScale.x, 0.95f, 1e-5);
    // No release has arrived yet, so switching the object off has to restore the scale by itself.
    button->gameObject().SetActive(false);
    EXPECT_NEAR(t.localScale.x, 1, 1e-5);
    button->gameObject().SetActive(true);
    // Ends the press on the input side, so the next gesture begins with the pointer up.
    Gesture({{kUp, {960, 540}}});
    // A press that leaves undoes the effect too.
    button->Effect = OnClickHandler::EFFECT::DOWN;
    Gesture({{kDown, {960, 540}}, {kMove, {1500, 540}}, {kUp, {1500, 540}}});
    EXPECT_EQ(t.anchoredPosition, pos);
}

TEST_F(OnClickTest, DragOnAControlInAScrollViewScrollsWithoutClicking) {
    GameObject* view = MakeImage(canvas, "View", {500, 540}, {400, 400});
    view->AddComponent<RectMask2D>();
    GameObject* content = GameObject::Create("Content", view);
    RectTransform& ct = content->transform();
    // Anchored and pivoted at its top edge, the content starts at the top of the view and its y
    // grows as it scrolls up. With 2000 of content in a view of 400 there is 1600 of travel, so a
    // drag of 150 is not cut short by clamping.
    ct.anchorMin = ct.anchorMax = ct.pivot = {0.5f, 1};
    ct.sizeDelta = {400, 2000};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = &ct;
    scroll->horizontal = false;
    scroll->movementType = MovementType::Clamped;
    // Without inertia the content stops with the pointer, so the distance can be compared with the
    // drag.
    scroll->inertia = false;
    GameObject* row = GameObject::Create("Row", content);
    RectTransform& rt = row->transform();
    rt.anchorMin = rt.anchorMax = {0.5f, 1};
    rt.sizeDelta = {300, 100};
    rt.anchoredPosition = {0, -100};
    row->AddComponent<ui::Image>();
    auto* handler = row->AddComponent<OnClickHandler>();
    handler->Effect = OnClickHandler::EFFECT::SHRINK;
    driver.Step(2);
    // The handler found the scroll view above it on its own, as the test never assigns one.
    EXPECT_EQ(handler->Scroll, scroll);
    EXPECT_TRUE(handler->IsUI);

    ASSERT_TRUE(driver.Tap("Canvas/View/Content/Row"));
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"OnClick Row"}));

    const float y0 = ct.anchoredPosition.y;
    ASSERT_TRUE(driver.Drag("Canvas/View/Content/Row", {0, 150}));
    driver.Step();
    EXPECT_NEAR(ct.anchoredPosition.y - y0, 150, 16) << "the content follows from where the drag began";
    // The same row clicked when tapped, so silence here means the scroll view took the gesture
    // over.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(handler->State, OnClickHandler::STATE::NONE);
    EXPECT_NEAR(rt.localScale.x, 1, 1e-5) << "the press effect ends when the drag takes over";
}

TEST_F(OnClickTest, WorldSpritesClickOnMouseUpOverThemselves) {
    GameObject* cam = GameObject::Create("Main Camera");
    // Centring the camera on (960, 540) makes world positions and screen points agree, so the
    // sprite at (300, 300) is pressed at that same point.
    cam->transform().SetPosition(Vec3{960, 540, 0});
    cam->AddComponent<ui::Camera>();
    GameObject* root = GameObject::Create("Town");
    // The log sits on the parent, so a click on the can has to travel up to be recorded.
    root->AddComponent<MessageLog>()->log = &messages;
    GameObject* can = GameObject::Create("Can", root);
    can->transform().SetPosition(Vec3{300, 300, 0});
    auto tex = device->CreateTexture(40, 40);
    can->AddComponent<SpriteRenderer>()->sprite = SpriteLibrary::Make("can", tex);
    auto* h = can->AddComponent<OnClickHandler>();
    driver.Step(2);
    // With no canvas above it, the handler treats itself as a world object.
    EXPECT_FALSE(h->IsUI);
    EXPECT_TRUE(h->IsEnable());

    ASSERT_TRUE(driver.Tap("Town/Can"));
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"OnClick Can"}));
    // The release at (700, 700) is far outside the 40 by 40 sprite, so the press ends without a
    // click.
    Gesture({{kDown, {300, 300}}, {kMove, {700, 700}}, {kUp, {700, 700}}});
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(h->State, OnClickHandler::STATE::NONE);
}

TEST_F(OnClickTest, BackKeyClicksTheBackButtonActivatedFirst) {
    EXPECT_FALSE(OnClickHandler::OnBackPressed());
    OnClickHandler* later = MakeButton(canvas, "もどるボタン", {200, 900});
    OnClickHandler* first = MakeButton(canvas, "BackButton", {400, 900});
    later->IsBack = first->IsBack = true;
    // Both are switched off and then on in the opposite order to their creation, so the test can
    // tell order of activation from order of creation.
    later->gameObject().SetActive(false);
    first->gameObject().SetActive(false);
    first->gameObject().SetActive(true);
    later->gameObject().SetActive(true);
    ASSERT_EQ(OnClickHandler::BackButtonList.size(), 2u);

    // The device's back key (Escape) reaches it the way the game hooks it.
    int unanswered = 0;
    // The callback holds a reference to a local variable while the event is global, so it is
    // cleared before the test returns.
    UiSystem::onBackKey().Add([&] {
        if (!OnClickHandler::OnBackPressed()) ++unanswered;
    });
    device->PushEvent(InputEvent::KeyPress(InputEventType::KeyDown, Key::Escape));
    device->PushEvent(InputEvent::KeyPress(InputEventType::KeyUp, Key::Escape));
    driver.Step();
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"OnClick BackButton"}));
    EXPECT_EQ(unanswered, 0);
    first->gameObject().SetActive(false);
    // With the earlier button inactive, the next one still active answers.
    EXPECT_TRUE(OnClickHandler::OnBackPressed());
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"OnClick もどるボタン"}));
    later->gameObject().SetActive(false);
    EXPECT_FALSE(OnClickHandler::OnBackPressed());
    device->PushEvent(InputEvent::KeyPress(InputEventType::KeyDown, Key::Escape));
    driver.Step();
    EXPECT_EQ(unanswered, 1) << "no back button: the caller offers to quit";
    UiSystem::onBackKey().Clear();
    // Destroying the object must also take its entry out of the static list, which would otherwise
    // keep a dangling pointer. The step gives the destruction a frame to take effect.
    GameObject::Destroy(&first->gameObject());
    driver.Step();
    EXPECT_TRUE(OnClickHandler::BackButtonList.empty());
}

// Buttons, toggles and scroll views driven through the input path, with engine time advanced by
// the headless driver.
#include "UiTestSupport.h"

#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

using namespace uitest;

namespace {

struct ScrollBench {
    GameObject* view;
    GameObject* content;
    ScrollRect* scroll;
};

}  // namespace

class UiControls : public UiTest {
protected:
    // A 400×400 viewport in the middle of the screen holding a 400×2000 content pinned at its top.
    ScrollBench MakeScroll(MovementType type = MovementType::Elastic) {
        GameObject* canvas = MakeCanvas("Canvas");
        GameObject* view = MakeImage(canvas, "View", {960, 540}, {400, 400});
        view->AddComponent<RectMask2D>();
        GameObject* content = GameObject::Create("Content", view);
        RectTransform& t = content->transform();
        t.anchorMin = t.anchorMax = t.pivot = {0.5f, 1};
        t.sizeDelta = {400, 2000};
        auto* s = view->AddComponent<ScrollRect>();
        s->content = &t;
        s->horizontal = false;
        s->movementType = type;
        driver.Step();
        return {view, content, s};
    }
    float ContentY(const ScrollBench& b) { return b.content->transform().anchoredPosition.y; }
};

TEST_F(UiControls, ButtonClicksTintsAndObeysCanvasGroups) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* g = MakeImage(canvas, "OK", {960, 540}, {200, 80});
    auto* button = g->AddComponent<Button>();
    button->colors.fadeDuration = 0.2f;
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    driver.Step();
    auto* image = g->GetComponent<ui::Image>();
    EXPECT_EQ(image->transitionTint, Color::White());

    ASSERT_TRUE(driver.Tap("Canvas/OK"));
    EXPECT_EQ(clicks, 1);

    // Held down: the tint fades to the pressed colour over the fade duration (unscaled time).
    Time::SetTimeScale(0);
    Press(InputEventType::PointerDown, {960, 540});
    driver.Step(3);  // 0.05 s
    EXPECT_GT(image->transitionTint.r, 0.78f + 0.01f);
    EXPECT_LT(image->transitionTint.r, 1.0f);
    driver.Advance(0.3);
    EXPECT_NEAR(image->transitionTint.r, 0.78f, 1e-4);
    Press(InputEventType::PointerUp, {960, 540});
    EXPECT_EQ(clicks, 2);
    Time::SetTimeScale(1);

    // A group that is not interactable disables the button: no click, the disabled tint.
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->interactable = false;
    driver.Advance(0.5);
    EXPECT_NEAR(image->transitionTint.a, 0.5f, 1e-4);
    ASSERT_TRUE(driver.Tap("Canvas/OK"));
    EXPECT_EQ(clicks, 2);
    group->interactable = true;
    button->interactable = false;
    ASSERT_TRUE(driver.Tap("Canvas/OK"));
    EXPECT_EQ(clicks, 2);
    // A group that lets taps through sends them to what is below (nothing here).
    button->interactable = true;
    group->blocksRaycasts = false;
    ASSERT_TRUE(driver.Tap("Canvas/OK"));
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiControls, TogglesInAGroupKeepOneOn) {
    GameObject* canvas = MakeCanvas("Canvas");
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i) {
        GameObject* g = MakeImage(canvas, "T" + std::to_string(i), {300.0f + 200 * i, 500});
        GameObject* check = MakeImage(g, "Check", {300.0f + 200 * i, 500}, {50, 50});
        check->GetComponent<ui::Image>()->raycastTarget = false;
        auto* t = g->AddComponent<Toggle>();
        t->graphic = check->GetComponent<ui::Image>();
        t->group = group;
        t->SetIsOnWithoutNotify(i == 0);
        t->onValueChanged.Add([&log, i](bool on) { log.push_back(std::to_string(i) + (on ? " on" : " off")); });
        toggles.push_back(t);
    }
    driver.Step();
    ASSERT_TRUE(driver.Tap("Canvas/T2"));
    EXPECT_EQ(log, (std::vector<std::string>{"0 off", "2 on"}));
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[2]->isOn());
    driver.Advance(0.2);
    EXPECT_NEAR(toggles[0]->graphic->transitionTint.a, 0, 1e-4);
    EXPECT_NEAR(toggles[2]->graphic->transitionTint.a, 1, 1e-4);
    // Tapping the one that is on does not leave the group empty...
    log.clear();
    ASSERT_TRUE(driver.Tap("Canvas/T2"));
    EXPECT_TRUE(toggles[2]->isOn());
    EXPECT_TRUE(log.empty());
    // ...unless the group allows it.
    group->allowSwitchOff = true;
    ASSERT_TRUE(driver.Tap("Canvas/T2"));
    EXPECT_FALSE(toggles[2]->isOn());
    EXPECT_EQ(log, (std::vector<std::string>{"2 off"}));
}

TEST_F(UiControls, ScrollViewFollowsTheDragThenCoastsWithInertia) {
    ScrollBench b = MakeScroll();
    // Drag up by 300 over 10 frames: the content follows the finger (past the drag threshold).
    ASSERT_TRUE(driver.Drag("Canvas/View", {0, 300}, 10));
    float released = ContentY(b);
    EXPECT_GT(released, 280);
    EXPECT_LT(released, 301);
    float v = b.scroll->velocity().y;
    EXPECT_GT(v, 1000);  // about 300 units in 1/6 s
    // It keeps moving and slows down on unscaled time, even with the game paused.
    Time::SetTimeScale(0);
    driver.Step(30);
    float coasted = ContentY(b);
    EXPECT_GT(coasted, released + 100);
    EXPECT_LT(b.scroll->velocity().y, v * 0.6f);
    driver.Advance(10);
    EXPECT_EQ(b.scroll->velocity().y, 0);
    float rest = ContentY(b);
    // Not beyond the far end once the spring is done: 2000 - 400.
    EXPECT_LE(rest, 1600.01f);
    Time::SetTimeScale(1);

    // StopMovement ends the coasting at once.
    b.content->transform().anchoredPosition = {0, 500};
    driver.Step();
    ASSERT_TRUE(driver.Drag("Canvas/View", {0, 200}, 5));
    float y = ContentY(b);
    ASSERT_NE(b.scroll->velocity().y, 0);
    b.scroll->StopMovement();
    driver.Step(10);
    EXPECT_EQ(ContentY(b), y);
}

TEST_F(UiControls, ElasticEdgesStretchAndSpringBackClampedOnesStop) {
    ScrollBench b = MakeScroll(MovementType::Elastic);
    // Pulling down at the top stretches less than the finger moved, then springs back to 0.
    ASSERT_TRUE(driver.Drag("Canvas/View", {0, -200}, 10));
    float stretched = ContentY(b);
    EXPECT_LT(stretched, -20);
    EXPECT_GT(stretched, -200);
    driver.Advance(2);
    EXPECT_NEAR(ContentY(b), 0, 0.5);

    GameObject::Destroy(b.view->parent());
    driver.Step();
    ScrollBench c = MakeScroll(MovementType::Clamped);
    ASSERT_TRUE(driver.Drag("Canvas/View", {0, -200}, 10));
    EXPECT_NEAR(ContentY(c), 0, 1e-3);
    // Normalized position: 1 at the top, 0 at the bottom.
    EXPECT_NEAR(c.scroll->verticalNormalizedPosition(), 1, 1e-4);
    c.scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(ContentY(c), 1600, 0.01);
    c.scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(ContentY(c), 800, 0.01);
}

TEST_F(UiControls, WheelScrollsTheViewUnderThePointer) {
    ScrollBench b = MakeScroll(MovementType::Clamped);
    InputEvent e;
    e.type = InputEventType::Wheel;
    e.position = Screen::ToDesign({960, 540});
    e.wheel = {0, -2};  // towards the user: further down the list
    device->PushEvent(InputEvent::Pointer(InputEventType::PointerMove, e.position));
    device->PushEvent(e);
    driver.Step();
    EXPECT_NEAR(ContentY(b), 2 * b.scroll->scrollSensitivity, 0.01);
}

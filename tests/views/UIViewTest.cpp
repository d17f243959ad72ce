// Views: fades on unscaled time that continue from the current alpha, dialogs holding game time,
// close buttons that close only their own view, child views and tween ids.
#include "ViewTestBench.h"

#include "platform/Log.h"
#include "platform/Tween.h"

using namespace viewtest;

namespace {

// A screen built on the view base, as the game's screens are.
class ShopMenu : public ComponentT<ShopMenu, UIView> {
  public:
    // Names of the clicked objects, oldest first.
    std::vector<std::string> heard;
    int deactivations = 0;
    // Notes the click and then hands it on; the base does the closing, so without that call the
    // close button would only be recorded.
    void OnClick(GameObject* click) override {
        heard.push_back(click->name());
        UIView::OnClick(click);
    }
    // Counts and hands on, so what the base does on deactivation still happens.
    void OnDeactivated() override {
        ++deactivations;
        UIView::OnDeactivated();
    }
};

// The view must have a CanvasGroup; there is no null check.
float Alpha(UIView* v) {
    return v->GetComponent<CanvasGroup>()->alpha;
}
// Tells whether the view still takes taps. This is not the same as being active: a hiding view
// stops blocking at once but stays active until its fade ends.
bool Blocks(UIView* v) {
    return v->GetComponent<CanvasGroup>()->blocksRaycasts;
}

}  // namespace

// The dialog stops game time itself, so a fade on scaled time would never move on. Each half
// advances 0.25 + 0.3 = 0.55 seconds, just past the 0.5 of the fade.
TEST_F(ViewTest, DialogFadesInAndOutOnUnscaledTimeWhileGameTimeIsHeld) {
    GameObject* canvas = LoggedCanvas("Canvas");
    UIView* dialog = MakeView(canvas, "ItemDialog", {960, 540});
    dialog->gameObject().SetActive(false);
    driver.Step();

    dialog->Show(0.5f);
    EXPECT_TRUE(dialog->gameObject().activeSelf());
    EXPECT_TRUE(dialog->rendering);
    EXPECT_TRUE(dialog->isActive());
    EXPECT_EQ(Alpha(dialog), 0.0f) << "a view shown for the first time starts from alpha 0";
    EXPECT_FALSE(Brinwick::Time::IsPlaying(false));
    EXPECT_EQ(Time::timeScale(), 0.0);

    driver.Advance(0.25);
    // Wide bounds: they show that the fade is under way without fixing its curve.
    EXPECT_GT(Alpha(dialog), 0.2f);
    EXPECT_LT(Alpha(dialog), 1.0f);
    driver.Advance(0.3);
    EXPECT_EQ(Alpha(dialog), 1.0f);
    EXPECT_FALSE(dialog->rendering);

    dialog->Hide(0.5f);
    EXPECT_FALSE(Blocks(dialog)) << "taps go through a hiding view at once";
    EXPECT_FALSE(dialog->isActive());
    driver.Advance(0.25);
    EXPECT_TRUE(dialog->gameObject().activeSelf());
    EXPECT_FALSE(Brinwick::Time::IsPlaying(false)) << "the dialog holds game time until it is gone";
    driver.Advance(0.3);
    EXPECT_FALSE(dialog->gameObject().activeSelf());
    EXPECT_TRUE(Brinwick::Time::IsPlaying(false));
    EXPECT_EQ(Time::timeScale(), 1.0);
}

// The hold depends on the object's name containing "Dialog"; renaming a view can therefore change
// whether game time runs.
TEST_F(ViewTest, ViewsWithoutDialogInTheirNameLeaveGameTimeAlone) {
    GameObject* canvas = LoggedCanvas("Canvas");
    UIView* menu = MakeView(canvas, "Menu", {960, 540});
    menu->Show(0.2f);
    EXPECT_TRUE(Brinwick::Time::IsPlaying(false));
    menu->gameObject().SetActive(false);
    EXPECT_TRUE(Brinwick::Time::IsPlaying(false));
}

TEST_F(ViewTest, ShowingAHalfHiddenViewContinuesFromItsAlphaUnlessReshown) {
    GameObject* canvas = LoggedCanvas("Canvas");
    UIView* view = MakeView(canvas, "Panel", {960, 540});
    view->Show(0);
    driver.Step(2);
    ASSERT_EQ(Alpha(view), 1.0f);

    view->Hide(1.0f);
    driver.Advance(0.5);
    // The value is read back rather than assumed to be 0.5, so the test does not depend on the
    // fade's curve.
    const float half = Alpha(view);
    ASSERT_GT(half, 0.05f);
    ASSERT_LT(half, 0.95f);

    view->Show(1.0f);
    EXPECT_EQ(Alpha(view), half);
    EXPECT_TRUE(Blocks(view));
    driver.Step();
    EXPECT_GE(Alpha(view), half) << "the new fade starts where the old one was, not from 0";
    // The old fade-out had 0.5 seconds left, so 1.1 seconds would also carry it past its end,
    // where it would switch the object off.
    driver.Advance(1.1);
    EXPECT_EQ(Alpha(view), 1.0f);
    EXPECT_TRUE(view->gameObject().activeSelf()) << "the killed fade-out did not deactivate it";

    view->Hide(1.0f);
    driver.Advance(0.5);
    // The second argument asks for a reshow, which drops the current alpha instead of continuing
    // from it.
    view->Show(1.0f, true);
    EXPECT_EQ(Alpha(view), 0.0f) << "reshow starts from 0";
    driver.Advance(1.1);
    EXPECT_EQ(Alpha(view), 1.0f);
}

// The alpha of 0.4 and the raised rendering flag are set by hand so that anything Hide touches
// becomes visible. There is nothing to fade on an inactive object, so no tween may start.
TEST_F(ViewTest, HidingAnInactiveViewOnlyClearsRendering) {
    GameObject* canvas = LoggedCanvas("Canvas");
    UIView* view = MakeView(canvas, "Panel", {960, 540});
    view->GetComponent<CanvasGroup>()->alpha = 0.4f;
    view->gameObject().SetActive(false);
    view->rendering = true;

    view->Hide(0.3f);
    EXPECT_FALSE(view->rendering);
    EXPECT_FALSE(view->gameObject().activeSelf());
    EXPECT_EQ(Alpha(view), 0.4f);
    EXPECT_TRUE(Blocks(view));
    EXPECT_FALSE(Tweens::IsTweening(view->TweenName()));
}

// Switching the object off 0.3 seconds into a 1 second fade jumps alpha to the end value 1. The
// rendering flag is lowered by the completion callback, so it stays up here, while game time is
// released by the deactivation itself.
TEST_F(ViewTest, DeactivationEndsTheFadeAtItsEndWithoutItsCallback) {
    GameObject* canvas = LoggedCanvas("Canvas");
    UIView* dialog = MakeView(canvas, "SellDialog", {960, 540});
    dialog->Show(1.0f);
    driver.Advance(0.3);
    dialog->gameObject().SetActive(false);
    EXPECT_EQ(Alpha(dialog), 1.0f);
    EXPECT_TRUE(dialog->rendering) << "the completion callback does not run";
    EXPECT_FALSE(Tweens::IsTweening(dialog->TweenName()));
    EXPECT_TRUE(Brinwick::Time::IsPlaying(false));
}

// A click travels up from the button, so both views hear a tap inside the inner one. Each has to
// check that the close button belongs to it, otherwise closing the inner view would take the outer
// one along. Both the English and the Japanese button name close.
TEST_F(ViewTest, CloseButtonClosesOnlyItsOwnView) {
    GameObject* canvas = LoggedCanvas("Canvas");
    UIView* outer = MakeView(canvas, "Outer", {960, 540}, {1200, 800});
    MakeButton(&outer->gameObject(), "CloseButton", {1400, 850});
    UIView* inner = MakeView(&outer->gameObject(), "Inner", {960, 500}, {600, 400});
    MakeButton(&inner->gameObject(), "とじるボタン", {960, 400});
    MakeButton(&inner->gameObject(), "OkButton", {800, 400});
    outer->Show(0);
    inner->Show(0);
    driver.Step(2);

    ASSERT_TRUE(driver.Tap("Canvas/Outer/Inner/OkButton"));
    EXPECT_TRUE(Blocks(inner));
    ASSERT_TRUE(driver.Tap("Canvas/Outer/Inner/とじるボタン"));
    EXPECT_FALSE(Blocks(inner));
    EXPECT_TRUE(Blocks(outer)) << "the outer view heard the click but the button is not its own";
    driver.Advance(0.3);
    EXPECT_FALSE(inner->gameObject().activeSelf());
    EXPECT_TRUE(outer->gameObject().activeSelf());
    // The canvas gets one message per tap, however many views heard it on the way.
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"OnClick OkButton", "OnClick とじるボタン"}));

    ASSERT_TRUE(driver.Tap("Canvas/Outer/CloseButton"));
    driver.Advance(0.3);
    EXPECT_FALSE(outer->gameObject().activeSelf());
}

// The marker is a sibling under the canvas, not a child object, so activating the map does not
// switch it on by itself; only the _childView link does.
TEST_F(ViewTest, ChildViewFollowsShowAndHide) {
    GameObject* canvas = LoggedCanvas("Canvas");
    UIView* view = MakeView(canvas, "Map", {960, 540});
    UIView* marker = MakeView(canvas, "Marker", {200, 200}, {50, 50});
    view->_childView = marker;
    view->gameObject().SetActive(false);
    marker->gameObject().SetActive(false);

    view->Show(0.2f);
    EXPECT_TRUE(marker->gameObject().activeSelf());
    EXPECT_TRUE(marker->rendering);
    driver.Advance(0.3);
    EXPECT_EQ(Alpha(marker), 1.0f);
    view->SetVisibility(false, 0.2f, 0.2f);
    driver.Advance(0.3);
    EXPECT_FALSE(view->gameObject().activeSelf());
    EXPECT_FALSE(marker->gameObject().activeSelf());
}

// Needs the counter at 1 on entry. A and B take 1 and 2, the loop takes 3 to 9998, and the next
// view gets 9999 before the count starts over. After that a number can be in use twice, as with
// the views A and Wrapped, but the tween name also holds the canvas and view names, which keep
// them apart.
TEST_F(ViewTest, TweenNumbersRunFrom1To9999AndNameTheFades) {
    GameObject* canvas = LoggedCanvas("Canvas");
    UIView* a = MakeView(canvas, "A", {300, 300});
    UIView* b = MakeView(canvas, "B", {600, 300});
    EXPECT_EQ(a->TweenName(), "CanvasAFade1");
    EXPECT_EQ(a->TweenNo(), 1) << "the number stays once taken";
    EXPECT_EQ(b->TweenNo(), 2);
    for (int i = 0; i < 9996; ++i) MakeView(canvas, "V", {10, 10})->TweenNo();
    // Reading the next number does not use it up: the view made afterwards still gets 9999.
    EXPECT_EQ(UIView::NextNo(), 9999);
    UIView* last = MakeView(canvas, "Last", {10, 10});
    EXPECT_EQ(last->TweenNo(), 9999);
    EXPECT_EQ(UIView::NextNo(), 1);
    EXPECT_EQ(MakeView(canvas, "Wrapped", {10, 10})->TweenNo(), 1);
}

// Hiding has two steps: PreHide stops the taps and leaves the object active, and OnHidden switches
// it off. A view without a CanvasGroup cannot fade, so Show and Hide switch it at once and log one
// error each.
TEST_F(ViewTest, PreHideStopsTapsAndAViewWithoutCanvasGroupStillSwitches) {
    GameObject* canvas = LoggedCanvas("Canvas");
    UIView* view = MakeView(canvas, "Panel", {960, 540});
    view->Show(0);
    view->PreHide();
    EXPECT_FALSE(Blocks(view));
    EXPECT_TRUE(view->gameObject().activeSelf());
    view->OnHidden();
    EXPECT_FALSE(view->gameObject().activeSelf());

    std::vector<std::string> errors;
    auto old = SetLogSink([&](LogLevel l, std::string_view m) {
        if (l == LogLevel::Error) errors.emplace_back(m);
    });
    GameObject* bare = MakeImage(canvas, "Bare", {100, 100});
    auto* v = bare->AddComponent<UIView>();
    bare->SetActive(false);
    v->Show(0.2f);
    EXPECT_TRUE(bare->activeSelf());
    v->Hide(0.2f);
    EXPECT_FALSE(bare->activeSelf());
    // Put back before the fatal assertion, because the temporary sink writes into a local vector.
    SetLogSink(old);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "UIView: Canvas/Bare has no CanvasGroup");
}

// Closing must deactivate the menu exactly once and let game time go, although the derived class
// overrides both hooks.
TEST_F(ViewTest, DerivedViewsHearTapsAndKeepTheBaseBehaviour) {
    GameObject* canvas = LoggedCanvas("Canvas");
    auto* menu = MakeView<ShopMenu>(canvas, "MenuDialog", {960, 540});
    MakeButton(&menu->gameObject(), "BuyButton", {900, 540});
    MakeButton(&menu->gameObject(), "CloseButton", {1100, 640});
    menu->Show(0);
    driver.Step(2);
    EXPECT_FALSE(Brinwick::Time::IsPlaying(false));
    ASSERT_TRUE(driver.Tap("Canvas/MenuDialog/BuyButton"));
    ASSERT_TRUE(driver.Tap("Canvas/MenuDialog/CloseButton"));
    driver.Advance(0.3);
    EXPECT_EQ(menu->heard, (std::vector<std::string>{"BuyButton", "CloseButton"}));
    EXPECT_FALSE(menu->gameObject().activeSelf());
    EXPECT_EQ(menu->deactivations, 1);
    EXPECT_TRUE(Brinwick::Time::IsPlaying(false));

    // A copy is a view of its own: its own canvas group and tween number.
    GameObject* copy = GameObject::Instantiate(menu->gameObject(), canvas);
    // The copy must keep the derived type, not just the base view.
    auto* menu2 = copy->GetComponent<ShopMenu>();
    ASSERT_NE(menu2, nullptr);
    menu2->Show(0.2f);
    EXPECT_EQ(menu2->canvas(), copy->GetComponent<CanvasGroup>());
    EXPECT_NE(menu2->TweenNo(), menu->TweenNo());
}

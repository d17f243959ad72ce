// Screen fitting on a simulated phone: the bands measured by ScreenHelper, every safe-area type,
// the band limits, shrinking to the parent, canvas matching by aspect and platform removal.
#include "ViewTestBench.h"

#include "views/PlatformAdjuster.h"
#include "views/ScalingDown.h"
#include "views/ScreenMatch.h"

using namespace viewtest;
using T = SafeAreaAdjuster::TYPE;

namespace {

// Notch 60 at the top, 30 unsafe at the bottom plus a 20 navigation bar, 40 left, 20 right.
constexpr DeviceScreen::Insets kNotch{40, 60, 20, 30, 20};

// Puts a ScreenHelper on a canvas of a simulated phone and hangs adjusters under it. Fitting
// happens in the frames that the driver steps, so a test finishes its layout first and steps
// afterwards.
class FittingTest : public ViewTest {
  protected:
    // The device is set before the helper is added, so the helper has the wanted insets from its
    // first frame. nullopt stands for a plain window without insets.
    GameObject* FittedCanvas(std::optional<DeviceScreen::Insets> insets) {
        DeviceScreen::Simulate(insets);
        GameObject* c = LoggedCanvas("Canvas");
        helper = c->AddComponent<ScreenHelper>();
        return c;
    }
    // An element centred horizontally, pivot y 0.25, whose pivot sits `y` above the screen centre.
    SafeAreaAdjuster* Element(GameObject* canvas, T type, float y, float height, float minH = 0,
                              float maxH = 0) {
        GameObject* g = GameObject::Create(std::string(ToName(type)), canvas);
        RectTransform& t = g->transform();
        // Off centre on purpose: resizing at the top moves this pivot by a quarter of the change
        // and resizing at the bottom by three quarters, so a mixed-up edge shows in the position.
        t.pivot = {0.5f, 0.25f};
        t.sizeDelta = {400, height};
        t.anchoredPosition = {0, y};
        auto* a = g->AddComponent<SafeAreaAdjuster>();
        a->Type = type;
        a->MinHeight = minH;
        a->MaxHeight = maxH;
        return a;
    }
    ScreenHelper* helper = nullptr;
};

// One row of the fitting table. Both y values are the pivot's offset from the screen centre, not
// an edge: with pivot 0.25, y 100 and height 200 put the bottom edge at 540 + 100 - 50 = 590 and
// the top edge at 790.
struct Expect {
    T type;
    float y, height;     // authored
    float wantY, wantH;  // after fitting
};

}  // namespace

// A scale factor of 0.5 makes one screen unit two canvas units, so every inset doubles: top 60
// gives 120 and left 40 gives 80. The navigation bar stays out of bottomHeightNoAd, which is 2 *
// 30 = 60, but the drawn bottom cut-out includes it.
TEST_F(FittingTest, HelperMeasuresTheBandsInCanvasUnits) {
    GameObject* c = FittedCanvas(kNotch);
    c->AddComponent<CanvasScaler>()->scaleFactor = 0.5f;
    GameObject* cam = GameObject::Create("Camera");
    helper->_camera = cam->AddComponent<ui::Camera>();
    driver.Step();
    EXPECT_EQ(helper->canvasScale, (Vec2{2, 2}));
    EXPECT_EQ(helper->headerHeight, 120);
    EXPECT_EQ(helper->bottomHeightNoAd, 60);
    EXPECT_EQ(helper->bottomHeight(), 60) << "no banner space";
    EXPECT_EQ(helper->leftWidth, 80);
    EXPECT_EQ(helper->rightWidth, 40);
    EXPECT_EQ(helper->_camera->orthographicSize, 1080)
        << "half the canvas height: one world unit per canvas unit";
    // In screen units with y up, so the canvas scale plays no part: 1920 - 40 - 20 = 1860 wide and
    // 1080 - 60 - 30 = 990 high, starting at the bottom inset. The navigation bar is not taken off
    // here.
    EXPECT_EQ(ScreenHelper::SafeArea(), (Rect{40, 30, 1860, 990}));
    EXPECT_EQ(ScreenHelper::DeviceSize(), (Vec2{1920, 1080}));
    EXPECT_EQ(ScreenHelper::deviceScale(), (Vec2{1, 1}));

    // The simulated cut-outs are drawn over everything and let taps through.
    GameObject* notch = c->Find("SimulatedCutouts/Notch");
    ASSERT_NE(notch, nullptr);
    EXPECT_EQ(notch->transform().sizeDelta.y, 120);
    EXPECT_EQ(c->Find("SimulatedCutouts/Bottom")->transform().sizeDelta.y, 100)
        << "60 band + 40 navigation bar";
    EXPECT_EQ(c->Find("SimulatedCutouts/Right")->transform().sizeDelta.x, 40);
    EXPECT_FALSE(notch->GetComponent<ui::Image>()->raycastTarget);

    // The cache holds until the device reports another safe area or Init forgets it.
    DeviceScreen::Simulate(std::nullopt);
    EXPECT_EQ(ScreenHelper::SafeArea(), (Rect{40, 30, 1860, 990}));
    ScreenHelper::UpdateSafeArea();
    EXPECT_EQ(ScreenHelper::SafeArea(), (Rect{0, 0, 1920, 1080}));
    DeviceScreen::Simulate(kNotch);
    ScreenHelper::Init();
    EXPECT_EQ(ScreenHelper::SafeArea(), (Rect{40, 30, 1860, 990}));
}

TEST_F(FittingTest, EverySafeAreaTypeMovesOrResizesAsItShould) {
    // header 60; bottom 30 + navigation bar 20 = 50; pivot y 0.25.
    const std::vector<Expect> cases = {
        {T::NONE, 100, 200, 100, 200},
        {T::EXPAND_TOP, 100, 200, 100, 260},
        {T::SHRINK_Y, 100, 200, 122.5f, 90},
        {T::MOVE_DOWN, 100, 200, 40, 200},
        {T::MOVE_UP, 100, 200, 150, 200},
        {T::EXPAND_BOTTOM, 100, 200, 100, 250},
        {T::SHRINK_TOP, 100, 200, 85, 140},
        {T::SHRINK_BOTTOM, 100, 200, 137.5f, 150},
        // Top edge at 790, clear of the band: stays. Top edge at 1050, 30 into the band: moves down.
        {T::IN_SCREEN_TOP, 100, 200, 100, 200},
        {T::IN_SCREEN_TOP, 360, 200, 330, 200},
        // Bottom edge at 590: stays. Bottom edge at 20, 30 into the band: moves up.
        {T::IN_SCREEN_BOTTOM, 100, 200, 100, 200},
        {T::IN_SCREEN_BOTTOM, -470, 200, -440, 200},
        // From 20 to 1050: loses 30 at each end.
        {T::IN_SCREEN, -262.5f, 1030, -247.5f, 970},
        {T::IN_SCREEN, 100, 200, 100, 200},
    };
    GameObject* c = FittedCanvas(kNotch);
    std::vector<SafeAreaAdjuster*> made;
    for (auto& k : cases) made.push_back(Element(c, k.type, k.y, k.height));
    // Kept out of the table because this type also replaces the anchors and the width, which the
    // loop below expects to stay at 400.
    SafeAreaAdjuster* game = Element(c, T::GAME_AREA, 100, 200);
    int changes = 0;
    SafeAreaAdjuster::OnLayoutChanged.Add([&] { ++changes; });
    driver.Step();

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(ToName(cases[i].type)) + " from " + std::to_string(cases[i].y));
        const RectTransform& t = made[i]->transform();
        EXPECT_FLOAT_EQ(t.anchoredPosition.y, cases[i].wantY);
        EXPECT_FLOAT_EQ(t.sizeDelta.y, cases[i].wantH);
        EXPECT_EQ(t.sizeDelta.x, 400);
    }
    const RectTransform& g = game->transform();
    EXPECT_EQ(g.anchorMin, (Vec2{0, 0}));
    EXPECT_EQ(g.anchorMax, (Vec2{1, 1}));
    // The anchors now span the canvas, so the size is what the bands take away: 40 + 20 = 60
    // across and 60 + 50 = 110 down. The position is half the difference of opposite bands: (40 -
    // 20) / 2 = 10 and (50 - 60) / 2 = -5.
    EXPECT_EQ(g.sizeDelta, (Vec2{-60, -110}));
    EXPECT_EQ(g.anchoredPosition, (Vec2{10, -5}));
    // One event per adjuster on the first fit, including NONE, which changes nothing, plus one for
    // the game area.
    EXPECT_EQ(changes, int(cases.size()) + 1);

    // Fitting again starts from the authored layout, so nothing drifts.
    SafeAreaAdjuster::OnSizedChanged();
    EXPECT_FLOAT_EQ(made[2]->transform().anchoredPosition.y, 122.5f);
    EXPECT_FLOAT_EQ(made[9]->transform().anchoredPosition.y, 330);
    // A paused adjuster keeps its layout; an inactive one is not in the list.
    made[1]->Pause();
    // A height that no fit would produce, so it survives only if the paused adjuster is skipped.
    made[1]->transform().sizeDelta.y = 1;
    made[3]->gameObject().SetActive(false);
    SafeAreaAdjuster::OnSizedChanged();
    EXPECT_EQ(made[1]->transform().sizeDelta.y, 1);
    EXPECT_EQ(std::count(SafeAreaAdjuster::Adjusters.begin(), SafeAreaAdjuster::Adjusters.end(), made[3]), 0);
    made[1]->Resume();
    SafeAreaAdjuster::OnSizedChanged();
    EXPECT_EQ(made[1]->transform().sizeDelta.y, 260);
}

// With all insets at zero the bands are zero too, so fitting has to give back the authored numbers
// exactly. MinHeight 10 then creates a band without any cut-out, and 200 grows to 210.
TEST_F(FittingTest, APlainWindowLeavesEveryElementAsAuthoredUnlessMinHeightRaisesTheBands) {
    GameObject* c = FittedCanvas(std::nullopt);
    std::vector<SafeAreaAdjuster*> plain, raised;
    // Relies on the type values running from 0 to 11 without a gap; a type added after them is
    // covered only once this bound is raised. GAME_AREA is left out because it takes the screen's
    // size even without bands.
    for (int t = 0; t <= 11; ++t) {
        if (T(t) == T::GAME_AREA) continue;
        plain.push_back(Element(c, T(t), 100, 200));
    }
    raised.push_back(Element(c, T::EXPAND_TOP, 100, 200, 10));
    raised.push_back(Element(c, T::EXPAND_BOTTOM, 100, 200, 10));
    raised.push_back(Element(c, T::IN_SCREEN_TOP, 100, 200, 10));
    driver.Step();
    for (auto* a : plain) {
        SCOPED_TRACE(std::string(ToName(a->Type)));
        EXPECT_EQ(a->transform().anchoredPosition, (Vec2{0, 100}));
        EXPECT_EQ(a->transform().sizeDelta, (Vec2{400, 200}));
    }
    EXPECT_EQ(raised[0]->transform().sizeDelta.y, 210);
    EXPECT_EQ(raised[1]->transform().sizeDelta.y, 210);
    EXPECT_EQ(raised[2]->transform().anchoredPosition.y, 100)
        << "far from the top, a 10 band does not reach it";
}

// The limits apply to the measured band before it is used: a cap of 40 turns 60 and 50 into 40,
// and a minimum of 80 raises both to 80. A MaxHeight of 0 means no cap, otherwise the minimum
// cases could not reach 280.
TEST_F(FittingTest, MaxHeightCapsAndMinHeightRaisesBothBands) {
    GameObject* c = FittedCanvas(kNotch);  // header 60, bottom 50
    auto* capTop = Element(c, T::EXPAND_TOP, 100, 200, 0, 40);
    auto* capBottom = Element(c, T::EXPAND_BOTTOM, 100, 200, 0, 40);
    auto* minTop = Element(c, T::EXPAND_TOP, 100, 200, 80);
    auto* minBottom = Element(c, T::EXPAND_BOTTOM, 100, 200, 80);
    auto* both = Element(c, T::SHRINK_Y, 100, 200, 55, 58);  // header 58, bottom 55
    driver.Step();
    EXPECT_EQ(capTop->transform().sizeDelta.y, 240);
    EXPECT_EQ(capBottom->transform().sizeDelta.y, 240);
    EXPECT_EQ(minTop->transform().sizeDelta.y, 280);
    EXPECT_EQ(minBottom->transform().sizeDelta.y, 280);
    // The two bands are limited separately: 60 is cut to 58, while 50 is raised to 55, which
    // leaves 87.
    EXPECT_EQ(both->transform().sizeDelta.y, 200 - 55 - 58);
}

// The adjuster has to look past the nearest canvas: a helper on the nested one would leave the
// root without any. A single frame is enough to add the helper, measure the 60 band and move the
// element from 0 to -60.
TEST_F(FittingTest, AnAdjusterWithoutHelperAddsOneToTheRootCanvas) {
    DeviceScreen::Simulate(kNotch);
    GameObject* c = LoggedCanvas("Canvas");
    GameObject* panel = GameObject::Create("Panel", c);
    panel->AddComponent<Canvas>();  // a nested canvas: the helper goes on the root
    SafeAreaAdjuster* a = Element(panel, T::MOVE_DOWN, 0, 100);
    driver.Step();
    ASSERT_NE(c->GetComponent<ScreenHelper>(), nullptr);
    EXPECT_EQ(a->helper(), c->GetComponent<ScreenHelper>());
    EXPECT_EQ(a->transform().anchoredPosition.y, -60);
}

// The adjuster has already fitted with the old helper when its canvas goes away, so it must not
// keep using that one. The result is -60 and not -120 because the refit starts from the authored
// position.
TEST_F(FittingTest, AnAdjusterMovedOffADestroyedCanvasMeasuresByItsNewHelper) {
    GameObject* old = FittedCanvas(kNotch);
    SafeAreaAdjuster* a = Element(old, T::MOVE_DOWN, 0, 100);
    GameObject* other = LoggedCanvas("Other");
    auto* otherHelper = other->AddComponent<ScreenHelper>();
    driver.Step();
    a->gameObject().SetParent(other);
    GameObject::Destroy(old);
    // The second frame makes sure the old canvas is really freed, not just marked, before the
    // refit.
    driver.Step(2);
    SafeAreaAdjuster::OnSizedChanged();
    EXPECT_EQ(a->helper(), otherHelper);
    EXPECT_EQ(a->transform().anchoredPosition.y, -60);
}

TEST_F(FittingTest, ScalingDownShrinksToTheParentButNeverEnlarges) {
    GameObject* c = FittedCanvas(kNotch);
    GameObject* box = GameObject::Create("Box", c);
    box->transform().sizeDelta = {300, 200};
    GameObject* wide = GameObject::Create("Wide", box);
    wide->transform().sizeDelta = {600, 100};
    wide->AddComponent<ScalingDown>();
    GameObject* room = GameObject::Create("Room", c);
    room->transform().sizeDelta = {1000, 1000};
    GameObject* small = GameObject::Create("Small", room);
    small->transform().sizeDelta = {600, 100};
    small->AddComponent<ScalingDown>();
    EXPECT_EQ(wide->transform().localScale.x, 1) << "fits on the frame after activation";
    driver.Step();
    EXPECT_EQ(wide->transform().localScale, (Vec3{0.5f, 0.5f, 1}));
    EXPECT_EQ(small->transform().localScale, (Vec3{1, 1, 1}));

    // A safe-area change that resizes the parent refits; one that does not changes nothing.
    box->transform().sizeDelta = {150, 200};
    SafeAreaAdjuster::OnLayoutChanged.Raise();
    driver.Step(2);
    EXPECT_EQ(wide->transform().localScale, (Vec3{0.25f, 0.25f, 1}));
    // A scale the fit would never choose; it stays only if an unchanged parent size skips the
    // refit.
    wide->transform().localScale = {0.3f, 0.3f, 1};
    SafeAreaAdjuster::OnLayoutChanged.Raise();
    driver.Step(2);
    EXPECT_EQ(wide->transform().localScale.x, 0.3f);
}

// The ratio of width to height picks the reference. 2400 / 1080 = 2.22 and 1440 / 1080 = 1.33 are
// in range and keep 1920x1080; 3.0 and 1.0 are outside and take 2500x1500. The limited flag
// changes only the narrow side: at 1.0 it goes back to 1920x1080 with weight 0.
TEST_F(FittingTest, ScreenMatchChoosesReferenceAndWeightByAspect) {
    struct Case {
        Vec2 screen;
        bool limited;
        Vec2 reference;
        float match;
    };
    const std::vector<Case> cases = {
        {{1920, 1080}, false, {1920, 1080}, 0},
        {{2400, 1080}, false, {1920, 1080}, 1},  // wider, still in range: match the height
        {{1440, 1080}, false, {1920, 1080}, 0},  // 4:3 is in range too
        {{3000, 1000}, false, {2500, 1500}, 0},  // wider than the widest
        {{3000, 1000}, true, {2500, 1500}, 0},
        {{1000, 1000}, false, {2500, 1500}, 1},  // narrower than the narrowest
        {{1000, 1000}, true, {1920, 1080}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.screen.x) + "x" + std::to_string(k.screen.y) +
                     (k.limited ? " limited" : ""));
        const Vec2 size = k.screen;
        // Captures the size by value, since the source can be asked after this round of the loop
        // has ended.
        DeviceScreen::SetSource([size] { return DeviceScreen::Info{size, {0, 0, size.x, size.y}, 0}; });
        GameObject* g = GameObject::Create("Canvas");
        auto* scaler = g->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        // The component is added while the object is inactive so that _limited is set before it
        // wakes up. Activation does the matching at once, with no frame stepped in between.
        g->SetActive(false);
        auto* m = g->AddComponent<ScreenMatch>();
        m->_limited = k.limited;
        g->SetActive(true);
        EXPECT_EQ(scaler->referenceResolution, k.reference);
        EXPECT_EQ(scaler->matchWidthOrHeight, k.match);
    }
}

// An object stays when it is meant for Android and not for debugging only. The iOS flag has no
// say: the third row is removed although it is set, and the fourth stays although it is not.
TEST_F(FittingTest, PlatformAdjusterRemovesDebugOnlyAndNonAndroidObjects) {
    struct Case {
        bool debug, iOS, android, stays;
    };
    const std::vector<Case> cases = {{false, true, true, true},
                                     {true, true, true, false},
                                     {false, true, false, false},
                                     {false, false, true, true}};
    std::vector<GameObject*> made;
    for (const Case& k : cases) {
        GameObject* g = GameObject::Create("Platform");
        g->SetActive(false);
        auto* p = g->AddComponent<PlatformAdjuster>();
        p->forDebugOnly = k.debug;
        p->iOS = k.iOS;
        p->android = k.android;
        g->SetActive(true);
        made.push_back(g);
    }
    // No frame has been stepped since activation, so removed objects are only marked and can still
    // be asked.
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(!made[i]->IsDestroyed(), cases[i].stays) << i;
}

// The sizes run left, top, right, bottom, with the navigation bar as an optional fifth that
// defaults to 0. "none" is a valid answer with zero insets, while nullopt means the text was
// refused. The error pointer may be left out.
TEST(DeviceScreenSetting, ReadsAPresetOrFourOrFiveSizes) {
    EXPECT_EQ(DeviceScreen::ParseSimulation("phone"), DeviceScreen::kPhone);
    EXPECT_EQ(DeviceScreen::ParseSimulation("none"), DeviceScreen::Insets{});
    EXPECT_EQ(DeviceScreen::ParseSimulation("10,20,30,40"), (DeviceScreen::Insets{10, 20, 30, 40, 0}));
    EXPECT_EQ(DeviceScreen::ParseSimulation("10,20,30,40,50.5"),
              (DeviceScreen::Insets{10, 20, 30, 40, 50.5f}));
    std::string error;
    EXPECT_EQ(DeviceScreen::ParseSimulation("10,20,x,40", &error), std::nullopt);
    EXPECT_NE(error.find("\"x\" is not a size"), std::string::npos) << error;
    EXPECT_EQ(DeviceScreen::ParseSimulation("1,2,3", &error), std::nullopt);
    EXPECT_NE(error.find("expected 4 or 5 sizes, got 3"), std::string::npos) << error;
    EXPECT_EQ(DeviceScreen::ParseSimulation("-1,0,0,0", &error), std::nullopt);
    // Left and right together use up the whole width: 1000 + 920 = 1920.
    EXPECT_EQ(DeviceScreen::ParseSimulation("1000,0,920,0", &error), std::nullopt);
    EXPECT_NE(error.find("leave no screen"), std::string::npos) << error;

    DeviceScreen::Simulate(DeviceScreen::kPhone);
    const DeviceScreen::Info info = DeviceScreen::Current();
    EXPECT_EQ(info.size, (Vec2{1920, 1080}));
    EXPECT_EQ(info.safeArea, (Rect{0, 0, 1920, 1080 - DeviceScreen::kPhone.top}));
    EXPECT_EQ(info.navigationBar, DeviceScreen::kPhone.navigationBar);
    DeviceScreen::Simulate(std::nullopt);
    EXPECT_EQ(DeviceScreen::SafeArea(), (Rect{0, 0, 1920, 1080}));
}

// Layout groups, layout elements and the content-size fitter, run by the UI system's frame.
#include "UiTestSupport.h"

#include <cmath>

#include "platform/ui/Layout.h"

using namespace uitest;

namespace {

// A child's rectangle measured from its parent's top-left corner, growing right and down.
Rect FromTopLeft(const GameObject& child) {
    const RectTransform& t = child.transform();
    const RectTransform& p = child.parent()->transform();
    Rect r = t.rect(), pr = p.rect();
    Vec3 lp = t.localPosition();
    // Both rects are measured from their own pivots, and the local position joins the two spaces.
    // The y axis points up, so the distance down is the parent's top edge minus the child's: with
    // tops at 200 and 180, y is 20.
    return {lp.x + r.x - pr.x, (pr.y + pr.height) - (lp.y + r.y + r.height), r.width, r.height};
}

void ExpectRect(const GameObject& g, Rect want) {
    Rect got = FromTopLeft(g);
    EXPECT_NEAR(got.x, want.x, 0.01) << g.name();
    EXPECT_NEAR(got.y, want.y, 0.01) << g.name();
    EXPECT_NEAR(got.width, want.width, 0.01) << g.name();
    EXPECT_NEAR(got.height, want.height, 0.01) << g.name();
}

// With both sizes left at -1 the child gets no LayoutElement at all, so a caller that fetches one
// from it later must have passed at least one size. When only one is given, the other goes in as
// -1 and sets no preference.
GameObject* Child(GameObject* parent, const std::string& name, float prefW = -1, float prefH = -1) {
    GameObject* g = GameObject::Create(name, parent);
    if (prefW >= 0 || prefH >= 0) {
        auto* le = g->AddComponent<LayoutElement>();
        le->preferredWidth = prefW;
        le->preferredHeight = prefH;
    }
    return g;
}

}  // namespace

TEST_F(UiTest, VerticalGroupStacksChildrenWithPaddingAndSpacing) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* list = GameObject::Create("List", canvas);
    list->transform().sizeDelta = {300, 400};
    auto* v = list->AddComponent<VerticalLayoutGroup>();
    v->padding = {10, 10, 20, 20};
    v->spacing = 5;
    // The rows and their spacing need 85 of the 360 units between the paddings. Forced expansion
    // would hand out the other 275, and the heights would no longer be the preferred 50 and 30.
    v->childForceExpandHeight = false;
    GameObject* a = Child(list, "A", -1, 50);
    GameObject* b = Child(list, "B", -1, 30);
    GameObject* ignored = Child(list, "Ignored");
    ignored->AddComponent<LayoutElement>()->ignoreLayout = true;
    ignored->transform().anchoredPosition = {7, 7};
    GameObject* inactive = Child(list, "Inactive", -1, 100);
    inactive->SetActive(false);
    driver.Step();

    ExpectRect(*a, {10, 20, 280, 50});
    // 20 of top padding, 50 for A and 5 of spacing put B at 75. Ignored and Inactive come after B,
    // so counting them would not show here; it would in the lower-right case, where taller content
    // would push A and B up.
    ExpectRect(*b, {10, 75, 280, 30});
    EXPECT_EQ(ignored->transform().anchoredPosition, (Vec2{7, 7}));

    // Lower-right alignment of children that keep their own size.
    v->childControlWidth = v->childControlHeight = false;
    v->childForceExpandWidth = false;
    v->childAlignment = TextAnchor::LowerRight;
    // With size control off the group only places its children, so the heights 40 and 20 set here
    // count and the preferred 50 and 30 do not.
    a->transform().sizeDelta = {100, 40};
    b->transform().sizeDelta = {50, 20};
    driver.Step();
    // Content 40 + 5 + 20 = 65 high, pushed to the bottom padding.
    ExpectRect(*a, {300 - 10 - 100, 400 - 20 - 65, 100, 40});
    ExpectRect(*b, {300 - 10 - 50, 400 - 20 - 20, 50, 20});
}

TEST_F(UiTest, HorizontalGroupSharesSurplusByFlexibleSize) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* row = GameObject::Create("Row", canvas);
    row->transform().sizeDelta = {500, 100};
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    h->childForceExpandWidth = false;
    GameObject* a = Child(row, "A", 100, -1);
    GameObject* b = Child(row, "B", 100, -1);
    // Flexible sizes are weights, 0 : 1 : 3 here, and share only what the preferred 300 leaves
    // over: B gains 50, C gains 150 and A stays at 100.
    b->GetComponent<LayoutElement>()->flexibleWidth = 1;
    GameObject* c = Child(row, "C", 100, -1);
    c->GetComponent<LayoutElement>()->flexibleWidth = 3;
    driver.Step();
    // 200 units of surplus: a quarter to B, three quarters to C.
    ExpectRect(*a, {0, 0, 100, 100});
    ExpectRect(*b, {100, 0, 150, 100});
    ExpectRect(*c, {250, 0, 250, 100});

    // Too little room: every child shrinks from preferred towards min.
    a->GetComponent<LayoutElement>()->minWidth = 50;
    b->GetComponent<LayoutElement>()->minWidth = 50;
    c->GetComponent<LayoutElement>()->minWidth = 50;
    // 225 lies half way between the minimum total of 150 and the preferred total of 300, so each
    // child gets 50 + 0.5 * (100 - 50) = 75. With no surplus the flexible weights play no part.
    row->transform().sizeDelta = {225, 100};
    driver.Step();
    ExpectRect(*a, {0, 0, 75, 100});
    ExpectRect(*c, {150, 0, 75, 100});
}

TEST_F(UiTest, FitterSizesAGroupToItsContentAndImagesReportTheirSprite) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* list = GameObject::Create("List", canvas);
    list->transform().sizeDelta = {300, 10};
    list->transform().pivot = {0.5f, 1};
    auto* v = list->AddComponent<VerticalLayoutGroup>();
    v->padding = {0, 0, 8, 8};
    v->spacing = 4;
    v->childForceExpandHeight = false;
    auto* fit = list->AddComponent<ContentSizeFitter>();
    fit->verticalFit = FitMode::PreferredSize;
    auto tex = device->CreateTexture(engine::Image(64, 48, Color::White()));
    for (int i = 0; i < 3; ++i) {
        GameObject* row = GameObject::Create("Row" + std::to_string(i), list);
        // The rows carry no LayoutElement, so their preferred height of 48 can only come from the
        // sprite's texture.
        row->AddComponent<ui::Image>()->sprite = SpriteLibrary::Make("icon", tex);
    }
    driver.Step();
    EXPECT_NEAR(list->transform().size().y, 8 + 48 * 3 + 4 * 2 + 8, 0.01);
    ExpectRect(*list->Find("Row2"), {0, 8 + 2 * (48 + 4), 300, 48});

    // Adding a row shows in the sizes as soon as the layout is rebuilt on demand.
    GameObject* extra = GameObject::Create("Extra", list);
    Child(extra, "Inner");
    // Extra has no layout group, so the Inner child adds nothing to its size; the 100 comes from
    // this element alone.
    extra->AddComponent<LayoutElement>()->preferredHeight = 100;
    // No frame runs between adding the row and reading the size, so without this call the list
    // would still have its old height of 168. The rebuilt one is 8 + 144 + 100 + 12 + 8 = 272.
    LayoutRebuilder::ForceRebuildLayoutImmediate(list->transform());
    EXPECT_NEAR(list->transform().size().y, 8 + 48 * 3 + 100 + 4 * 3 + 8, 0.01);
    EXPECT_NEAR(LayoutUtility::GetPreferredHeight(list->transform()), list->transform().size().y, 0.01);

    // Nested groups: a horizontal row of two fixed cells reports their sum to the outer list.
    GameObject* cells = GameObject::Create("Cells", list);
    auto* h = cells->AddComponent<HorizontalLayoutGroup>();
    h->spacing = 10;
    Child(cells, "L", 40, 70);
    Child(cells, "R", 60, 90);
    driver.Step();
    // Along the row the cells add up, 40 + 10 + 60 = 110, while across it the tallest one decides,
    // which is why the height below is 90 and not 160.
    EXPECT_NEAR(LayoutUtility::GetPreferredWidth(cells->transform()), 110, 0.01);
    EXPECT_NEAR(cells->transform().size().y, 90, 0.01);
}

TEST_F(UiTest, CanvasScalerSizesTheRootCanvasToTheReference) {
    GameObject* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    struct Case {
        Vec2 reference;
        float match;
        float scale;
    };
    // The screen is 1920 by 1080, and match 0 takes the width ratio, 1 the height ratio. In the
    // last case the logarithms of the ratios 2 and 1 are averaged, giving 2 to the power 0.5,
    // about 1.414; a plain average would give 1.5.
    const Case cases[] = {
        {{1920, 1080}, 0, 1},
        {{2500, 1500}, 0, 1920.0f / 2500},  // by width
        {{2500, 1500}, 1, 1080.0f / 1500},  // by height
        {{960, 1080}, 0.5f, std::sqrt(2.0f)},  // half way in log space: 2 and 1
    };
    GameObject* corner = MakeImage(canvas, "Corner", {0, 0}, {10, 10});
    corner->transform().anchorMin = corner->transform().anchorMax = {1, 1};
    // MakeImage worked out an offset of (-960, -540) from the middle of the screen. It has to be
    // cleared, or the image would sit that far from its new corner anchor.
    corner->transform().anchoredPosition = {};
    for (const auto& c : cases) {
        scaler->referenceResolution = c.reference;
        scaler->matchWidthOrHeight = c.match;
        driver.Step();
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor, c.scale, 1e-4);
        EXPECT_NEAR(canvas->transform().size().x, 1920 / c.scale, 0.01);
        // The top-right anchor stays at the screen's top-right corner whatever the scale.
        auto p = UiSystem::ScreenPointOf(*corner);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->x, 1920, 0.05);
        EXPECT_NEAR(p->y, 1080, 0.05);
    }
}

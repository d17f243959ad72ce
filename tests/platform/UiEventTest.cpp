// Hit testing and pointer events through the real input path: device queue → UI system →
// receivers, on the headless render device.
#include "UiTestSupport.h"

#include "platform/physics/Physics2D.h"

using namespace uitest;
using Log = std::vector<std::string>;

namespace {

std::string TopName(Vec2 p) {
    auto h = UiSystem::Raycast(p);
    return h ? h->object->name() : "";
}

}  // namespace

TEST_F(UiTest, HitTestFollowsDrawOrderGroupsAndRaycastTargets) {
    GameObject* low = MakeCanvas("Low", 0);
    GameObject* high = MakeCanvas("High", 5);
    MakeImage(low, "Under", {500, 500});
    GameObject* over = MakeImage(high, "Over", {500, 500}, {40, 40});
    MakeImage(low, "First", {800, 500});
    MakeImage(low, "Second", {800, 500});  // later sibling draws on top
    GameObject* ghost = MakeImage(low, "Ghost", {1200, 500});
    GameObject* groupParent = GameObject::Create("Group", low);
    GameObject* grouped = MakeImage(groupParent, "Grouped", {1200, 500});
    (void)grouped;
    driver.Step();

    EXPECT_EQ(TopName({500, 500}), "Over");
    EXPECT_EQ(TopName({540, 500}), "Under");  // outside the small one
    EXPECT_EQ(TopName({800, 500}), "Second");
    EXPECT_EQ(TopName({1200, 500}), "Grouped");

    // A group that does not block raycasts lets the pointer through to what lies below.
    auto* group = groupParent->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(TopName({1200, 500}), "Ghost");
    // Alpha 0 hides but still catches the pointer (full-screen tap catchers rely on this).
    group->blocksRaycasts = true;
    group->alpha = 0;
    EXPECT_EQ(TopName({1200, 500}), "Grouped");
    ghost->GetComponent<ui::Image>()->raycastTarget = false;
    group->blocksRaycasts = false;
    EXPECT_EQ(TopName({1200, 500}), "");

    // A canvas without a raycaster is only drawn.
    high->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    EXPECT_EQ(TopName({500, 500}), "Under");
    high->GetComponent<GraphicRaycaster>()->SetEnabled(true);

    // Sorting order beats creation order; an inactive object is never hit.
    high->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(TopName({500, 500}), "Under");
    over->SetActive(false);
    high->GetComponent<Canvas>()->sortingOrder = 10;
    EXPECT_EQ(TopName({500, 500}), "Under");
}

TEST_F(UiTest, NestedCanvasWithOverrideSortingDrawsInItsOwnSlot) {
    GameObject* a = MakeCanvas("A", 0);
    GameObject* b = MakeCanvas("B", 3);
    GameObject* balloon = MakeImage(a, "Balloon", {300, 300});
    MakeImage(b, "Cover", {300, 300});
    driver.Step();
    EXPECT_EQ(TopName({300, 300}), "Cover");
    auto* nested = balloon->AddComponent<Canvas>();
    nested->overrideSorting = true;
    nested->sortingOrder = 4;
    // Drawn above, but without a raycaster of its own it lets the pointer through.
    EXPECT_EQ(TopName({300, 300}), "Cover");
    balloon->AddComponent<GraphicRaycaster>();
    EXPECT_EQ(TopName({300, 300}), "Balloon");
    // A nested canvas inherits its parent's groups.
    a->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(TopName({300, 300}), "Cover");
}

TEST_F(UiTest, TapDeliversDownUpClickToTheReceiversAboveTheHit) {
    GameObject* c = MakeCanvas("Canvas");
    GameObject* button = MakeImage(c, "Button", {960, 540}, {200, 80});
    GameObject* label = MakeImage(button, "Label", {960, 540}, {100, 40});
    button->AddComponent<Recorder>();
    driver.Step();

    ASSERT_TRUE(driver.Tap("Canvas/Button/Label"));
    EXPECT_EQ(TakeLog(), (Log{"down Button", "up Button", "click Button"}));

    // Released elsewhere: up, no click.
    Press(InputEventType::PointerDown, {960, 540});
    Press(InputEventType::PointerMove, {1500, 540});
    Press(InputEventType::PointerUp, {1500, 540});
    EXPECT_EQ(TakeLog(), (Log{"down Button", "up Button"}));

    // A receiver on the child itself takes the events first and the parent hears nothing.
    label->AddComponent<Recorder>();
    ASSERT_TRUE(driver.Tap("Canvas/Button/Label"));
    EXPECT_EQ(TakeLog(), (Log{"down Label", "up Label", "click Label"}));

    EXPECT_FALSE(driver.Tap("Canvas/Nothing"));
    label->SetActive(false);
    EXPECT_FALSE(driver.Tap("Canvas/Button/Label"));
}

TEST_F(UiTest, HoverEntersAndExitsOnlyTheChangedPartOfTheChain) {
    GameObject* c = MakeCanvas("Canvas");
    GameObject* panel = MakeImage(c, "Panel", {500, 500}, {400, 400});
    GameObject* a = MakeImage(panel, "A", {450, 500}, {50, 50});
    GameObject* b = MakeImage(panel, "B", {550, 500}, {50, 50});
    for (GameObject* g : {panel, a, b}) g->AddComponent<Recorder>()->logHover = true;
    driver.Step();
    Press(InputEventType::PointerMove, {450, 500});
    EXPECT_EQ(TakeLog(), (Log{"enter A", "enter Panel"}));
    Press(InputEventType::PointerMove, {550, 500});
    EXPECT_EQ(TakeLog(), (Log{"exit A", "enter B"}));
    Press(InputEventType::PointerMove, {1500, 900});
    EXPECT_EQ(TakeLog(), (Log{"exit B", "exit Panel"}));
}

TEST_F(UiTest, DragBeginsOnlyPastTheThresholdAndReleasesThePress) {
    GameObject* c = MakeCanvas("Canvas");
    c->AddComponent<EventSystem>()->pixelDragThreshold = 10;
    GameObject* list = MakeImage(c, "List", {960, 540}, {600, 600});
    GameObject* row = MakeImage(list, "Row", {960, 540}, {500, 100});
    list->AddComponent<DragRecorder>();
    row->AddComponent<Recorder>();
    driver.Step();

    Press(InputEventType::PointerDown, {960, 540});
    Press(InputEventType::PointerMove, {960, 549});  // 9 px: still a press
    EXPECT_EQ(TakeLog(), (Log{"down Row"}));
    Press(InputEventType::PointerMove, {960, 551});
    // The drag receiver is the list, so the row's press ends without a click.
    EXPECT_EQ(TakeLog(), (Log{"begindrag List", "up Row", "drag List"}));
    Press(InputEventType::PointerMove, {960, 600});
    Press(InputEventType::PointerUp, {960, 600});
    EXPECT_EQ(TakeLog(), (Log{"drag List", "enddrag List"}));

    // The threshold is in window pixels: on a half-size window 10 pixels are 20 design units.
    device->SetWindowSize({960, 540});
    Press(InputEventType::PointerDown, {960, 540});
    Press(InputEventType::PointerMove, {960, 555});
    EXPECT_EQ(TakeLog(), (Log{"down Row"}));
    Press(InputEventType::PointerMove, {960, 561});
    Press(InputEventType::PointerUp, {960, 561});
    EXPECT_EQ(TakeLog(), (Log{"begindrag List", "up Row", "drag List", "enddrag List"}));
}

TEST_F(UiTest, DriverDragAndHoldGoThroughTheSamePath) {
    GameObject* c = MakeCanvas("Canvas");
    GameObject* knob = MakeImage(c, "Knob", {400, 400});
    auto* drag = knob->AddComponent<DragRecorder>();
    knob->AddComponent<Recorder>();
    driver.Step();
    ASSERT_TRUE(driver.Drag("Canvas/Knob", {200, 0}, 4));
    Log log = TakeLog();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log.front(), "down Knob");
    EXPECT_EQ(log.back(), "enddrag Knob");
    EXPECT_NEAR(drag->last.x, 600, 0.01);

    double t0 = Time::unscaledTime();
    ASSERT_TRUE(driver.Hold("Canvas/Knob", 1.0));
    EXPECT_GE(Time::unscaledTime() - t0, 1.0);
    EXPECT_EQ(TakeLog(), (Log{"down Knob", "up Knob", "click Knob"}));
}

TEST_F(UiTest, WorldSpritesGetMouseMessagesByColliderOrBoundsUnderTheUi) {
    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->tag = "MainCamera";
    camObj->AddComponent<Camera>();  // world origin at the screen centre, 1 unit = 1 design unit
    auto tex = device->CreateTexture(engine::Image(100, 100, Color::White()));
    auto sprite = SpriteLibrary::Make("box", tex);

    GameObject* back = GameObject::Create("Back");
    back->AddComponent<SpriteRenderer>()->sprite = sprite;
    back->GetComponent<SpriteRenderer>()->sortingOrder = 1;
    back->AddComponent<MouseRecorder>();
    GameObject* front = GameObject::Create("Front");
    front->AddComponent<SpriteRenderer>()->sprite = sprite;
    front->GetComponent<SpriteRenderer>()->sortingOrder = 2;
    front->AddComponent<MouseRecorder>();
    // A collider narrower than the sprite decides where the front sprite is hit.
    front->AddComponent<BoxCollider2D>()->size = {20, 20};
    front->transform().SetLocalPosition(Vec2{20, 0});
    driver.Step();

    EXPECT_EQ(TopName({980, 540}), "Front");
    EXPECT_EQ(TopName({940, 540}), "Back");  // inside Front's sprite, outside its collider
    ASSERT_TRUE(driver.Tap("Front"));
    EXPECT_EQ(TakeLog(), (Log{"mousedown Front", "mouseupasbutton Front", "mouseup Front"}));

    // Released over another object: only the plain mouse-up.
    Press(InputEventType::PointerDown, {980, 540});
    Press(InputEventType::PointerUp, {940, 540});
    EXPECT_EQ(TakeLog(), (Log{"mousedown Front", "mouseup Front"}));

    // Overlay UI above the world takes the tap.
    GameObject* c = MakeCanvas("Canvas");
    MakeImage(c, "Cover", {960, 540}, {400, 400});
    driver.Step();
    ASSERT_TRUE(driver.Tap("Front"));
    EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(UiTest, CameraCanvasesSortWithWorldSprites) {
    GameObject* camObj = GameObject::Create("Cam");
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographicSize = 5.4f;  // 100 design units per world unit
    camObj->transform().SetLocalPosition(Vec2{10, 0});
    auto tex = device->CreateTexture(engine::Image(100, 100, Color::White()));
    GameObject* s = GameObject::Create("Sprite");
    auto* sr = s->AddComponent<SpriteRenderer>();
    sr->sprite = SpriteLibrary::Make("px", tex, {0.5f, 0.5f}, 100);  // one world unit wide
    sr->sortingOrder = 0;
    s->transform().SetLocalPosition(Vec2{10, 0});  // under the camera: the screen centre
    GameObject* c = MakeCanvas("CamCanvas", -1, RenderMode::Camera);
    c->GetComponent<Canvas>()->worldCamera = cam;
    MakeImage(c, "Back", {960, 540}, {300, 300});
    driver.Step();

    EXPECT_EQ(TopName({960, 540}), "Sprite");
    EXPECT_EQ(TopName({960 + 45, 540}), "Sprite");
    EXPECT_EQ(TopName({960 + 60, 540}), "Back");
    c->GetComponent<Canvas>()->sortingOrder = 1;
    EXPECT_EQ(TopName({960, 540}), "Back");
    // The camera canvas fills the camera's view: its centre is at the camera.
    auto p = UiSystem::ScreenPointOf(*c->Find("Back"));
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 960, 0.01);
    EXPECT_NEAR(p->y, 540, 0.01);
    Vec3 world = c->transform().position();
    EXPECT_NEAR(world.x, 10, 1e-4);
}

TEST_F(UiTest, EscapeIsTheBackKey) {
    int backs = 0;
    UiSystem::onBackKey().Add([&] { ++backs; });
    device->PushEvent(InputEvent::KeyPress(InputEventType::KeyDown, Key::Escape));
    driver.Step();
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));  // until the next frame's input
    device->PushEvent(InputEvent::KeyPress(InputEventType::KeyUp, Key::Escape));
    device->PushEvent(InputEvent::KeyPress(InputEventType::KeyDown, Key::A));
    driver.Step();
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_TRUE(Input::GetKeyDown(Key::A));
    EXPECT_TRUE(Input::GetKey(Key::A));
    UiSystem::onBackKey().Clear();
}

TEST_F(UiTest, FingersArePointersOfTheirOwn) {
    GameObject* c = MakeCanvas("Canvas");
    MakeImage(c, "Left", {400, 500})->AddComponent<Recorder>();
    MakeImage(c, "Right", {1400, 500})->AddComponent<Recorder>();
    driver.Step();
    Press(InputEventType::PointerDown, {400, 500}, 1, PointerType::Touch);
    Press(InputEventType::PointerDown, {1400, 500}, 2, PointerType::Touch);
    EXPECT_EQ(Input::touchCount(), 2);
    Press(InputEventType::PointerUp, {1400, 500}, 2, PointerType::Touch);
    // The first finger slid off its button: its release clicks nothing.
    Press(InputEventType::PointerMove, {700, 500}, 1, PointerType::Touch);
    Press(InputEventType::PointerUp, {700, 500}, 1, PointerType::Touch);
    EXPECT_EQ(TakeLog(), (Log{"down Left", "down Right", "up Right", "click Right", "up Left"}));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(UiTest, DisabledCamerasDrawAndCatchNothingAndCopiesOfControlsWork) {
    GameObject* camObj = GameObject::Create("Cam");
    auto* cam = camObj->AddComponent<Camera>();
    auto tex = device->CreateTexture(engine::Image(100, 100, Color::White()));
    GameObject* s = GameObject::Create("Sprite");
    s->AddComponent<SpriteRenderer>()->sprite = SpriteLibrary::Make("w", tex);
    driver.Step();
    EXPECT_EQ(TopName({960, 540}), "Sprite");
    EXPECT_EQ(UiSystem::stats().sprites, 1);
    cam->SetEnabled(false);
    driver.Step();
    EXPECT_EQ(TopName({960, 540}), "");
    EXPECT_EQ(UiSystem::stats().sprites, 0);
    EXPECT_FALSE(UiSystem::ScreenPointOf(*s));

    // A row made from a template answers taps on its own, the template (inactive) never does.
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* tmpl = MakeImage(canvas, "Item1", {960, 300});
    tmpl->AddComponent<Recorder>();
    tmpl->SetActive(false);
    GameObject* row = GameObject::Instantiate(*tmpl, canvas);
    row->SetName("Row");
    row->SetActive(true);
    driver.Step();
    ASSERT_TRUE(driver.Tap("Canvas/Row"));
    EXPECT_EQ(TakeLog(), (Log{"down Row", "up Row", "click Row"}));
    EXPECT_FALSE(driver.Tap("Canvas/Item1"));
}

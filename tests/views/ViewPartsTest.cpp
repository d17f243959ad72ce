// The smaller view parts: long presses, the drag marker, exclusion groups and layer orders.
#include "ViewTestBench.h"

#include "platform/Log.h"
#include "platform/Scene.h"
#include "views/ExclusionGroup.h"
#include "views/ExclusionItem.h"
#include "views/LayerOrder.h"
#include "views/OnDragHandler.h"
#include "views/OnLongClickHandler.h"

using namespace viewtest;

// Drives the smaller view parts with simulated presses and frames, then reads back which objects
// are active, where they sit and which messages the canvas received. The exclusion tests share a
// fixture that builds a group and wakes it up in one go, because the waking order decides which
// item stays on. The layer test builds a small scene whose sprites are numbered in the first frame
// from a table keyed by scene and object name.
TEST_F(ViewTest, LongPressSendsOnceAfterOneSecondOfUnscaledTime) {
    GameObject* canvas = LoggedCanvas("Canvas");
    GameObject* item = MakeImage(canvas, "花", {960, 540});
    item->AddComponent<OnLongClickHandler>();
    driver.Step();

    // Just short of the second, and released again, so nothing may be sent.
    ASSERT_TRUE(driver.Hold("Canvas/花", 0.9));
    EXPECT_TRUE(messages.empty());
    Brinwick::Time::Pause(false);  // game time does not matter
    // Held for more than two full seconds, yet one message is expected: the press fires once and
    // does not repeat.
    ASSERT_TRUE(driver.Hold("Canvas/花", 2.5));
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"OnLongClick 花"}));
}

// The area fills the canvas with its pivot at the lower left corner, so the marker's local
// position can be compared directly with the pointer: 400 / 0.5 = 800 and 300 / 0.5 = 600. The
// marker is found by its name "Pointer" under the area.
TEST_F(ViewTest, DragMarkerFollowsThePointerInCanvasUnitsAndHidesOnRelease) {
    GameObject* canvas = LoggedCanvas("Canvas");
    canvas->AddComponent<CanvasScaler>()->scaleFactor = 0.5f;  // two canvas units per screen unit
    canvas->AddComponent<ScreenHelper>();
    GameObject* area = MakeImage(canvas, "TapArea", {960, 540}, {1920, 1080});
    RectTransform& at = area->transform();
    at.anchorMin = {0, 0};
    at.anchorMax = {1, 1};
    at.pivot = {0, 0};
    at.sizeDelta = {};
    at.anchoredPosition = {};
    area->AddComponent<OnDragHandler>();
    GameObject* marker = GameObject::Create("Pointer", area);
    marker->SetActive(false);
    driver.Step(2);

    // Pushed input takes effect in the next frame, so each event is followed by a step before
    // anything is checked.
    Push(InputEventType::PointerDown, {400, 300});
    driver.Step();
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_EQ(marker->transform().localPosition(), (Vec3{800, 600, 0}));
    Push(InputEventType::PointerMove, {500, 300});
    driver.Step();
    EXPECT_EQ(marker->transform().localPosition(), (Vec3{1000, 600, 0}));
    Push(InputEventType::PointerUp, {500, 300});
    driver.Step();
    EXPECT_FALSE(marker->activeSelf());
}

// The handler remembers the marker it found. Once that object is destroyed it must answer null
// instead of a stale pointer, and the next press has to search again, which finds the new child of
// the same name.
TEST_F(ViewTest, DragMarkerDestroyedIsForgottenAndAReplacementIsFound) {
    GameObject* canvas = LoggedCanvas("Canvas");
    GameObject* area = MakeImage(canvas, "TapArea", {960, 540}, {1920, 1080});
    auto* drag = area->AddComponent<OnDragHandler>();
    GameObject* marker = GameObject::Create("Pointer", area);
    marker->SetActive(false);
    driver.Step(2);
    Push(InputEventType::PointerDown, {400, 300});
    driver.Step();
    Push(InputEventType::PointerUp, {400, 300});
    driver.Step();
    ASSERT_EQ(drag->pointer(), marker);

    GameObject::Destroy(marker);
    driver.Step(2);
    EXPECT_EQ(drag->pointer(), nullptr);
    GameObject* fresh = GameObject::Create("Pointer", area);
    fresh->SetActive(false);
    Push(InputEventType::PointerDown, {400, 300});
    driver.Step();
    EXPECT_TRUE(fresh->activeSelf());
    EXPECT_EQ(drag->pointer(), fresh);
    Push(InputEventType::PointerUp, {400, 300});
    driver.Step();
    EXPECT_FALSE(fresh->activeSelf());
}

namespace {

// Holds the group and its items for one test. A test calls Build once and then compares the
// letters from Active, which show in a single string which items are on.
class ExclusionTest : public ViewTest {
  protected:
    // A group with items "A", "B", "C" ("B" twice when asked), plain objects or views.
    void Build(bool views, bool twoBs = false) {
        GameObject* canvas = LoggedCanvas("Canvas");
        groupObject = MakeImage(canvas, "Tabs", {960, 540}, {800, 600});
        groupObject->SetActive(false);  // wakes up whole, as a loaded scene does
        group = groupObject->AddComponent<ExclusionGroup>();
        std::vector<std::string> names{"A", "B", "C"};
        if (twoBs) names = {"B", "A", "B", "C"};
        for (auto& n : names) {
            GameObject* g = MakeImage(groupObject, n, {960, 540}, {700, 500});
            // A view without a CanvasGroup logs an error and switches without a fade, so the two
            // go on together.
            if (views) g->AddComponent<CanvasGroup>(), g->AddComponent<UIView>();
            g->AddComponent<ExclusionItem>();
            objects.push_back(g);
        }
        groupObject->SetActive(true);
        driver.Step();
    }
    // Joins the names of the active items in creation order: "A" means only A is on, and two
    // active items would give two letters. It reads every stored pointer, so a freed item has to
    // be taken out of the list first.
    std::string Active() {
        std::string s;
        for (GameObject* g : objects)
            if (g->activeSelf()) s += g->name();
        return s;
    }
    GameObject* groupObject = nullptr;
    ExclusionGroup* group = nullptr;
    // In the same order as the group's indices as long as no item is destroyed or moved.
    std::vector<GameObject*> objects;
};

}  // namespace

// An index past either end goes to the opposite end and is not reduced by the count: with three
// items 7 gives the first and -5 the last, where a remainder would give B for both.
TEST_F(ExclusionTest, StepsWrapAroundBothWays) {
    Build(false);
    EXPECT_EQ(Active(), "A") << "the first item to wake up makes itself the only one";
    EXPECT_EQ(group->Set(2)->gameObject().name(), "C");
    EXPECT_EQ(Active(), "C");
    EXPECT_EQ(group->Change(1)->gameObject().name(), "A");
    EXPECT_EQ(group->index(), 0);
    EXPECT_EQ(group->Change(-1)->gameObject().name(), "C");
    EXPECT_EQ(group->index(), 2);
    EXPECT_EQ(group->Set(7)->gameObject().name(), "A");
    EXPECT_EQ(group->Set(-5)->gameObject().name(), "C");
    EXPECT_EQ(Active(), "C");

    // An item switched on from outside takes over, and the remembered index stays.
    objects[1]->SetActive(true);
    EXPECT_EQ(Active(), "B");
    EXPECT_EQ(group->index(), 2);
    // Counts from the remembered 2 and not from B at 1, so the step runs off the end and lands on
    // A.
    EXPECT_EQ(group->Change(1)->gameObject().name(), "A");
}

// The first item is never compared; it is the answer when nothing else matches. Callers therefore
// cannot tell an unknown name from the first item's own name by the result. With two Bs, the one
// at index 2 wins over the one at 0.
TEST_F(ExclusionTest, ByNameSearchesFromTheLastDownToTheSecond) {
    Build(false, true);  // B A B C
    ExclusionItem* last = group->Set("B");
    EXPECT_EQ(last, objects[2]->GetComponent<ExclusionItem>());
    EXPECT_EQ(group->index(), 2);
    EXPECT_EQ(group->Set("Nothing"), objects[0]->GetComponent<ExclusionItem>());
    EXPECT_EQ(group->index(), 0);
    EXPECT_EQ(group->Set("C"), objects[3]->GetComponent<ExclusionItem>());
}

// Plain items end on A, since A switches the others off before they wake up. Views are still
// active while they fade, so here the waking order ends on C.
TEST_F(ExclusionTest, ItemsWithViewsFadeInAndHide) {
    Build(true);
    driver.Step(2);
    // Hiding is a fade, so every item that woke up active took over in turn: the last one stays.
    EXPECT_EQ(Active(), "C");
    group->Set(1);
    auto* b = objects[1]->GetComponent<UIView>();
    EXPECT_TRUE(b->rendering);
    EXPECT_FALSE(objects[0]->GetComponent<CanvasGroup>()->blocksRaycasts);
    // Long enough for both fades to finish: B's to full alpha and the other's to inactive.
    driver.Advance(0.6);
    EXPECT_EQ(Active(), "B");
    EXPECT_EQ(objects[1]->GetComponent<CanvasGroup>()->alpha, 1.0f);
}

// Indices close up behind a destroyed item: with B gone, 1 means C, and one step further wraps to
// A.
TEST_F(ExclusionTest, DestroyedItemsDropOutOfTheGroup) {
    Build(false);
    ASSERT_EQ(group->children().size(), 3u);
    GameObject::Destroy(objects[1]);
    // Pending destruction already counts, and so does the freed object a frame later.
    EXPECT_EQ(group->children().size(), 2u);
    driver.Step(2);
    // The object has been freed by now, and Active would otherwise read it.
    objects.erase(objects.begin() + 1);
    ASSERT_EQ(group->children().size(), 2u);
    group->Set(1);
    EXPECT_EQ(Active(), "C");
    group->Change(1);
    EXPECT_EQ(Active(), "A");
}

// The item outlives the group it joined, so its link has to turn null when the group is freed. It
// is switched off first so that switching it on again makes it look for a group at its new place,
// where there is none.
TEST_F(ExclusionTest, AnItemMovedOutOfADestroyedGroupForgetsIt) {
    Build(false);
    GameObject* elsewhere = MakeImage(LoggedCanvas("Other"), "Elsewhere", {960, 540}, {800, 600});
    auto* item = objects[0]->GetComponent<ExclusionItem>();
    ASSERT_EQ(item->group(), group);
    objects[0]->SetParent(elsewhere);
    objects[0]->SetActive(false);
    GameObject::Destroy(groupObject);
    driver.Step(2);
    EXPECT_EQ(item->group(), nullptr);
    objects[0]->SetActive(true);  // joins no group, so nothing else is touched
    EXPECT_TRUE(objects[0]->activeSelf());
}

// All three ways of selecting return null without items, so callers have to check the result.
TEST_F(ExclusionTest, AnEmptyGroupSelectsNothing) {
    GameObject* g = GameObject::Create("Empty");
    auto* empty = g->AddComponent<ExclusionGroup>();
    EXPECT_EQ(empty->Set(0), nullptr);
    EXPECT_EQ(empty->Change(1), nullptr);
    EXPECT_EQ(empty->Set("A"), nullptr);
}

// The key is the active scene's name, a slash and the object's name. Numbering starts at the table
// value and goes up by one per sprite, parents before children and a whole branch before the next
// sibling: -8 for the mountain, then -7, -6 and -5. An object without a sprite uses up no number,
// so the bike's first sprite gets -7 itself.
TEST_F(ViewTest, LayerOrdersNumberNestedSpritesFromTheTableValue) {
    Scene* town = SceneManager::CreateScene("スラム");
    // Must come before the objects are made, since they are created in the active scene and its
    // name is part of the key.
    SceneManager::SetActiveScene(town);
    auto make = [&](const std::string& name, GameObject* parent, bool sprite) {
        GameObject* g = GameObject::Create(name, parent);
        // 77 marks a sprite that was not numbered.
        if (sprite) g->AddComponent<SpriteRenderer>()->sortingOrder = 77;
        return g;
    };
    // ゴミ山 (-8) with its own sprite; 自転車 (-7) without one, holding an inactive sprite and a
    // nested object with its own LayerOrder.
    GameObject* mountain = make("ゴミ山", nullptr, true);
    GameObject* pile = make("Pile", mountain, true);
    GameObject* pileTop = make("Top", pile, true);
    GameObject* debris = make("Debris", mountain, true);
    mountain->AddComponent<LayerOrder>();

    GameObject* bike = make("自転車", nullptr, false);
    GameObject* wheel = make("Wheel", bike, true);
    wheel->SetActive(false);
    GameObject* body = make("Body", bike, false);
    GameObject* frame = make("Frame", body, true);
    GameObject* lamp = make("ライト", bike, true);  // "スラム/ライト" is -4
    GameObject* lampGlow = make("Glow", lamp, true);
    bike->AddComponent<LayerOrder>();
    lamp->AddComponent<LayerOrder>();
    GameObject* uiCanvas = make("UICanvas", nullptr, false);
    uiCanvas->AddComponent<Canvas>();
    uiCanvas->AddComponent<LayerOrder>();
    GameObject* unknown = make("Unknown", nullptr, true);
    unknown->AddComponent<LayerOrder>();

    std::vector<std::string> errors;
    auto old = SetLogSink([&](LogLevel l, std::string_view m) {
        if (l == LogLevel::Error) errors.emplace_back(m);
    });
    // The numbering runs in this frame and not when the component is added, so the sink installed
    // just before still catches the error.
    driver.Step();
    SetLogSink(old);

    auto order = [](GameObject* g) { return g->GetComponent<SpriteRenderer>()->sortingOrder; };
    EXPECT_EQ(order(mountain), -8);
    EXPECT_EQ(order(pile), -7);
    EXPECT_EQ(order(pileTop), -6);
    EXPECT_EQ(order(debris), -5);
    EXPECT_EQ(order(wheel), -7) << "inactive sprites are numbered too";
    // Body has no sprite and is passed through without using a number, so Frame follows directly
    // on Wheel.
    EXPECT_EQ(order(frame), -6);
    // The lamp keeps its own table value; its child follows whichever ran last, the lamp's own.
    EXPECT_EQ(order(lamp), -4);
    EXPECT_EQ(order(lampGlow), -3);
    // With a Canvas on the object the table value goes to the canvas's own sorting order.
    EXPECT_EQ(uiCanvas->GetComponent<Canvas>()->sortingOrder, 2);
    // A missing key logs an error and leaves the sprite as it was; the smallest int from the
    // lookup is not written.
    EXPECT_EQ(order(unknown), 77);
    EXPECT_EQ(errors, (std::vector<std::string>{"LayerOrder:KeyNotFoundException layerName=スラム/Unknown"}));
}

// Keys belong to one scene: BGCanvas1 is found under スラム but not under タイトル. The size check means
// that adding or removing a table entry has to be matched here.
TEST(LayerOrderTable, LooksUpKeysAndAnswersTheSmallestIntForMissingOnes) {
    EXPECT_EQ(LayerOrder::GetLayer("DontDestroyOnLoad/TransitionGroup"), 1000);
    EXPECT_EQ(LayerOrder::GetLayer("タイトル/Dialog"), 6);
    EXPECT_EQ(LayerOrder::GetLayer("スラム/少年ふきだし_売買"), 4);
    EXPECT_EQ(LayerOrder::GetLayer("スラム/BGCanvas1"), -9);
    EXPECT_EQ(LayerOrder::GetLayer("タイトル/BGCanvas1"), INT_MIN);
    EXPECT_EQ(LayerOrder::LayerList.size(), 29u);
}

// The list of what a player could tap now: only receivers that a tap at the listed point reaches.
#include <algorithm>

#include "UiTestSupport.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Tappable.h"

using namespace uitest;

namespace {

GameObject* MakeButton(GameObject* g, bool interactable = true) {
    g->AddComponent<Button>()->interactable = interactable;
    return g;
}

std::vector<std::string> Names(const std::vector<TappableTarget>& targets) {
    std::vector<std::string> out;
    for (auto& t : targets) out.push_back(t.object->name());
    std::sort(out.begin(), out.end());
    return out;
}

const TappableTarget* Named(const std::vector<TappableTarget>& targets, std::string_view name) {
    for (auto& t : targets)
        if (t.object->name() == name) return &t;
    return nullptr;
}

}  // namespace

TEST_F(UiTest, TappableTargetsAreWhatATapAtTheirPointReaches) {
    GameObject* low = MakeCanvas("Low", 0);
    GameObject* high = MakeCanvas("High", 5);
    MakeButton(MakeImage(low, "Play", {300, 300}));
    MakeButton(MakeImage(low, "Greyed", {500, 300}), false);
    MakeButton(MakeImage(low, "Covered", {700, 300}));
    MakeImage(high, "Cover", {700, 300});
    MakeImage(low, "Label", {900, 300});                     // drawn, answers nothing
    MakeButton(MakeImage(low, "OffScreen", {2100, 300}));
    GameObject* hidden = GameObject::Create("Hidden", low);
    hidden->AddComponent<CanvasGroup>()->alpha = 0;
    MakeButton(MakeImage(hidden, "Catcher", {1100, 300}));  // a transparent "tap anywhere"
    GameObject* group = GameObject::Create("Locked", low);
    group->AddComponent<CanvasGroup>()->interactable = false;
    MakeButton(MakeImage(group, "InLockedGroup", {1100, 700}));
    // A receiver without a graphic of its own, tapped through its icon away from its centre.
    GameObject* holder = MakeImage(low, "Holder", {1300, 300}, {0, 0});
    holder->GetComponent<ui::Image>()->raycastTarget = false;
    holder->AddComponent<Recorder>();
    MakeImage(holder, "Icon", {1500, 300});
    GameObject* painted = MakeCanvas("NoCaster", 1);
    painted->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    MakeButton(MakeImage(painted, "Painted", {300, 700}));

    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->AddComponent<Camera>();
    auto tex = device->CreateTexture(engine::Image(100, 100, Color::White()));
    GameObject* crate = GameObject::Create("Crate");
    crate->AddComponent<SpriteRenderer>()->sprite = SpriteLibrary::Make("box", tex);
    crate->AddComponent<MouseRecorder>();
    GameObject* rock = GameObject::Create("Rock");  // a world sprite that answers nothing
    rock->AddComponent<SpriteRenderer>()->sprite = SpriteLibrary::Make("box", tex);
    rock->transform().SetLocalPosition(Vec2{300, 0});
    driver.Step();

    auto targets = TappableTargets();
    EXPECT_EQ(Names(targets), (std::vector<std::string>{"Crate", "Holder", "Play"}));
    ASSERT_NE(Named(targets, "Holder"), nullptr);
    EXPECT_NEAR(Named(targets, "Holder")->centre.x, 1500, 1);
    EXPECT_EQ(Named(targets, "Play")->path, "Low/Play");
    EXPECT_TRUE(Named(targets, "Crate")->world);
    EXPECT_FALSE(Named(targets, "Play")->world);
    // Canvas controls draw over the world: topmost first.
    EXPECT_EQ(targets.back().object->name(), "Crate");

    auto all = TappableTargets({.includeInvisible = true});
    ASSERT_NE(Named(all, "Catcher"), nullptr);
    EXPECT_FALSE(Named(all, "Catcher")->visible);
    EXPECT_TRUE(Named(all, "Play")->visible);

    // Each listed point, tapped, reaches its object.
    int played = 0;
    Named(targets, "Play")->object->GetComponent<Button>()->onClick.Add([&] { ++played; });
    for (auto& t : targets) driver.TapAt(t.centre);
    EXPECT_EQ(played, 1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"down Holder", "up Holder", "click Holder", "mousedown Crate",
                                                   "mouseupasbutton Crate", "mouseup Crate"}));

    // Taking the cover away and enabling the button makes them tappable; an inactive one never is.
    high->SetActive(false);
    low->Find("Greyed")->GetComponent<Button>()->interactable = true;
    low->Find("Play")->SetActive(false);
    EXPECT_EQ(Names(TappableTargets()), (std::vector<std::string>{"Covered", "Crate", "Greyed", "Holder"}));
}

// Drops, fever mode and the drones as a player meets them: a can falls onto the road and rolls until the
// finger's body picks it up; a fever run pays exactly what its pick-ups and combo add up to; after the
// story the transmitter drops once; the drones keep to their charges.
#include "TownTwoBench.h"

#include "app/BrinwickTime.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/InputEvent.h"
#include "platform/ui/Graphic.h"
#include "state/DroneTimers.h"
#include "state/TimeManager.h"
#include "town/DropItem.h"
#include "town/DropItemGenerator.h"
#include "town/Drones.h"
#include "town/FeverMode.h"
#include "town/ItemDialog.h"
#include "town/TownViewUtil.h"

using namespace towntwo;

namespace {

// Tests build single prefabs on the bench's canvas instead of opening the whole town. Calls to the
// town are checked by name through TakeCalls, and money through PlayerData.
class FeverTest : public TownTwoTest {
  protected:
    // Gravity is static engine state, so it is set before any drop exists. Positions here are
    // canvas units, hence a pull in the hundreds.
    FeverTest() { engine::Physics2D::SetGravity({0, -981}); }

    // Serves down, move and up alike. The event wants design coordinates, so a screen point such
    // as ScreenOf returns is converted here and must not be converted by the caller.
    void Press(engine::InputEventType type, engine::Vec2 screen) {
        device->PushEvent(engine::InputEvent::Pointer(type, engine::ui::Screen::ToDesign(screen)));
    }
    // The can's centre on the screen.
    engine::Vec2 ScreenOf(engine::GameObject* g) { return *engine::ui::UiSystem::ScreenPointOf(*g); }

    // The fever overlay and its generator, as the town holds them.
    FeverMode* MakeFever() {
        // The two prefabs are loaded separately, so the generator is wired in by hand before Awake
        // runs and can find it there.
        engine::GameObject* drops = Prefab("FeverDrops");
        engine::GameObject* overlay = Prefab("FeverMode");
        auto* mode = overlay->GetComponent<FeverMode>();
        mode->_dropItems = drops->GetComponent<DropItemGenerator>();
        mode->Awake();
        return mode;
    }
    // The touch layer over the road, as the town's "DropItemScreen".
    engine::GameObject* MakeTouchLayer() {
        engine::GameObject* g = engine::GameObject::Create("DropItemScreen", canvas);
        // Anchors at opposite corners with a zero sizeDelta stretch the layer over its whole
        // parent, whatever the canvas size.
        g->transform().anchorMin = {0, 0};
        g->transform().anchorMax = {1, 1};
        g->transform().sizeDelta = {0, 0};
        // An alpha of 0.004 is about one step in 255 (0.004 * 255 = 1.02): invisible to the eye,
        // yet not fully transparent.
        g->AddComponent<engine::ui::Image>()->color = engine::Color{0, 0, 0, 0.004f};
        g->AddComponent<OnClickHandler>();
        return g;
    }
    // Gives the drops worth tapping: still unpicked, active, and higher than -450. The pointers
    // are good only until the next tap or step, since drops are destroyed as they go.
    std::vector<DropItem*> LiveDrops() {
        std::vector<DropItem*> out;
        for (auto* d : canvas->GetComponentsInChildren<DropItem>())
            if (!d->picked() && d->gameObject().activeInHierarchy() && d->transform().position().y > -450) out.push_back(d);
        return out;
    }
};

TEST_F(FeverTest, ACanFallsOntoTheRoadRollsAndIsPickedUpByTheFingersBody) {
    auto* road = Prefab("DropItems")->GetComponent<DropItemGenerator>();
    engine::GameObject* screen = MakeTouchLayer();
    // The pointer body and the generator each hold their own reference to the touch layer, and
    // both must get the same one.
    road->gameObject().Find("Pointer")->GetComponent<DropItemPointer>()->_screen = screen;
    road->_screen = screen;
    road->Run();
    road->SetSpeed(1);
    PlayerData::SetDeru(100);
    driver.Step();
    std::vector<engine::GameObject*> cans = road->Drops();
    ASSERT_EQ(cans.size(), 1u) << "the routine drops one at once";
    engine::GameObject* can = cans.front();
    // Taken after a single step, so that the leftward travel is measured from where the can came
    // in.
    const float startX = can->transform().anchoredPosition.x;

    driver.Advance(3.0);
    // The road's surface is reckoned as 20 above its position. A can at rest has its centre one
    // radius higher, with 6 units of play for the physics.
    const float roadTop = road->gameObject().Find("Road")->transform().position().y + 20;
    const float radius = can->GetComponent<engine::CircleCollider2D>()->radius;
    EXPECT_NEAR(can->transform().position().y, roadTop + radius, 6) << "it lies on the road";
    const float x1 = can->transform().anchoredPosition.x;
    EXPECT_LT(x1, startX - 100) << "carried left with the ride";
    driver.Advance(0.2);
    EXPECT_LT(can->transform().anchoredPosition.x, x1) << "still rolling";
    EXPECT_EQ(PlayerData::Deru(), 100) << "nothing before it is picked up";

    // The finger goes down on the touch layer where the can is and stays; the body touches it.
    Press(engine::InputEventType::PointerDown, ScreenOf(can));
    // The can keeps rolling under the finger, so each move aims at its present place. A step after
    // each move gives the physics a frame to notice the contact.
    for (int i = 0; i < 6; ++i) {
        Press(engine::InputEventType::PointerMove, ScreenOf(can));
        driver.Step();
    }
    Press(engine::InputEventType::PointerUp, ScreenOf(can));
    driver.Step();
    EXPECT_TRUE(can->GetComponent<DropItem>()->picked());
    EXPECT_EQ(PlayerData::Deru(), 110) << "a can pays twice its base of 5";
    // An ordinary can is paid without calling on the town, unlike the transmitter, which asks for
    // a dialog.
    EXPECT_EQ(town->TakeCalls().size(), 0u);
    const auto canAlive = can->weak();  // a destroyed can is freed: ask its token
    driver.Advance(1.0);
    // The token is asked first: once the can is freed, the short circuit keeps the stale pointer
    // from being read.
    EXPECT_TRUE(!canAlive.Alive() || !can->activeInHierarchy()) << "gone after its pick-up";
    EXPECT_EQ(PlayerData::Deru(), 110) << "paid once";
}

TEST_F(FeverTest, ADropThatLeavesTheRoadVanishesWithoutPaying) {
    auto* road = Prefab("DropItems")->GetComponent<DropItemGenerator>();
    road->gameObject().SetActive(true);
    // Ten times the speed of the test above, so that three seconds carry the can off the road.
    road->SetSpeed(10);
    PlayerData::SetDeru(0);
    // Dropped by hand without Run, so the test follows this one can.
    engine::GameObject* can = road->Drop();
    const auto canAlive = can->weak();  // a destroyed can is freed: ask its token
    driver.Advance(3.0);
    EXPECT_TRUE(!canAlive.Alive() || !can->activeInHierarchy());
    EXPECT_EQ(PlayerData::Deru(), 0);
}

TEST_F(FeverTest, AFeverRunPaysExactlyItsCountedTotalAndTheBonusTriplesItOnce) {
    Ids({"2章-5"});
    PlayerData::SetDeru(1000);
    FeverMode* mode = MakeFever();
    mode->gameObject().SetActive(true);
    mode->Show(0.3f);
    // Every drop the taps picked up, counted once each by what the player saw picked.
    int picks = 0, total = 0;
    // The address alone does not identify a drop, because a later one may be created where a freed
    // one lay. An entry matches only while its token is alive.
    std::vector<std::pair<DropItem*, engine::Weak>> counted;
    auto count = [&] {
        // Inactive children are fetched too, but one is counted only if still active. The count
        // must therefore run after every tap or step, before a picked drop disappears.
        for (auto* d : canvas->GetComponentsInChildren<DropItem>(true)) {
            if (!d->picked() || d->gameObject().name().empty()) continue;
            bool seen = false;
            for (auto& [p, w] : counted) seen = seen || (p == d && w.Alive());
            if (seen || !d->gameObject().activeInHierarchy()) continue;
            counted.emplace_back(d, d->weak());
            ++picks;
            // The same rule as for the single can: twice the base, so a base of 5 adds 10.
            total += 2 * d->_baseDeru;
        }
    };
    while (!mode->ended()) {
        auto live = LiveDrops();
        if (!live.empty()) driver.Tap(live.front()->gameObject().Path());
        else driver.Step();
        count();
        // Gap times are in ticks, ten million to the second, so the bound is 32 seconds.
        ASSERT_LT(TimeManager::GetGapTime(TimeManager::TYPE::EndFever_G), 32LL * 10'000'000);
    }
    ASSERT_GT(picks, 10) << "a busy run";
    EXPECT_EQ(mode->combo(), picks);
    EXPECT_EQ(mode->deru(), total);
    // The combo's share is cut to a whole number before the rest is added. With 12 picks worth
    // 120, 12 * 120 / 100 gives 14, and the sum 134 is then multiplied by the bonus rate. The cast
    // widens the product to 64 bits.
    const long long payout = (static_cast<long long>(picks) * total / 100 + total) * FeverMode::BonusRate();
    EXPECT_EQ(mode->payout(), payout);
    driver.Step(3);
    EXPECT_EQ(PlayerData::Deru(), 1000 + payout) << "paid once at the end";
    EXPECT_TRUE(mode->gameObject().Find("FeverResult")->activeSelf());
    // The label shows the base hundred plus one per pick, so 12 picks read "112%".
    EXPECT_EQ(TownViewUtil::LabelText(mode->_resultView->gameObject().Find("Frame"), "Combo"), std::to_string(picks + 100) + "%");

    // The bonus button, tapped twice in a row, grants two more shares once.
    driver.Advance(1.0);
    engine::GameObject* bonus = mode->_resultView->_movieButton;
    ASSERT_TRUE(bonus->activeInHierarchy()) << "offered from chapter two on";
    ASSERT_TRUE(driver.Tap(bonus->Path()));
    // The answer of the second tap is not checked, since the button may no longer take it. Only
    // the money counts.
    driver.Tap(bonus->Path());
    // One payout came at the end of the run and two more come from the button, hence three in all.
    EXPECT_EQ(PlayerData::Deru(), 1000 + 3 * payout);
    ASSERT_TRUE(driver.Tap(mode->_resultView->gameObject().Find("Frame/とじるボタン")->Path()));
    driver.Advance(1.0);
    EXPECT_EQ(town->TakeCalls(), std::vector<std::string>{"OnFeverModeEnd"});
    EXPECT_EQ(PlayerData::Deru(), 1000 + 3 * payout);
}

TEST_F(FeverTest, TheEdgeCaseOfFortyPickUpsWorthFourHundred) {
    // 40 * 400 / 100 is 160, and with the 400 itself makes 560.
    EXPECT_EQ(FeverMode::Payout(40, 400, 1), 560);
    // 3 * 33 / 100 is 0 in whole numbers, so a small combo adds nothing and the result is 33 * 2 =
    // 66.
    EXPECT_EQ(FeverMode::Payout(3, 33, 2), (3 * 33 / 100 + 33) * 2);
    EXPECT_EQ(FeverMode::Payout(0, 0, 3), 0);
}

TEST_F(FeverTest, AfterTheStoryTheTransmitterDropsOnceWithFifteenSecondsLeftAndGoesIntoTheBag) {
    Ids({"BtS章-1"});
    ASSERT_TRUE(GameState::その後());
    FeverMode* mode = MakeFever();
    mode->gameObject().SetActive(true);
    mode->Show(0);
    PlayerData::SetDeru(500);
    int transmitters = 0;
    double leftWhenDropped = -1;
    DropItem* dropped = nullptr;
    engine::Weak life;
    bool picked = false;
    for (int frame = 0; !mode->ended(); ++frame) {
        // 2400 frames are 40 seconds at sixty a second, so a fever that never ends fails here
        // instead of looping forever.
        ASSERT_LT(frame, 60 * 40) << "the fever ends after 31 s";
        driver.Step();
        for (auto* d : canvas->GetComponentsInChildren<DropItem>())
            if (d->name() == "送信機" && !(life.Alive() && d == dropped)) {
                // Reached once per transmitter: the one already known is skipped while its token
                // lives, and a new one at the same address would still count.
                ++transmitters;
                dropped = d;
                life = d->weak();
                leftWhenDropped = TimeManager::GetGapTime(TimeManager::TYPE::EndFever_G) / 1e7;
            }
        // Tapped until the player gets it (cans in front of it are picked up on the way).
        if (life.Alive() && !dropped->picked() && dropped->transform().position().y > 150) {
            // Read anew before each tap, because cans picked up on earlier tries have paid in the
            // meantime.
            const int before = PlayerData::Deru();
            driver.Tap(dropped->gameObject().Path());
            // The tap may have freed the drop, so its token is checked again before it is read.
            if (life.Alive() && dropped->picked()) {
                picked = true;
                EXPECT_EQ(PlayerData::Deru(), before) << "the transmitter pays no Deru";
                EXPECT_TRUE(ItemData::Has::Get("送信機"));
                EXPECT_EQ(town->TakeCalls(), std::vector<std::string>{"ShowGetDialog"});
            }
        }
    }
    EXPECT_EQ(transmitters, 1);
    EXPECT_LE(leftWhenDropped, 15.0);
    // The time is read after the step in which the drop appeared, so it may lie a little under 15
    // but not a whole second.
    EXPECT_GT(leftWhenDropped, 14.0);
    EXPECT_TRUE(picked);
}

TEST_F(FeverTest, TheSkipDronesLampsShowItsChargesAndTheFeverDroneFliesFirstWhenReady) {
    // A chapter-two save where Kolibe rides along with her memory (the drones' feature is on).
    for (const char* id : {"2章-1", "2章-3", "2章-5", "2章-8", "2章-10"}) {
        // Each try sets another story point, and the loop stops at the first one with the feature
        // on. The assertion after it catches the case where none has it.
        Ids({id});
        if (GameState::機能有効("ドローン")) break;
    }
    ASSERT_TRUE(GameState::機能有効("ドローン"));
    DroneTimers::SkipReset();
    engine::GameObject* drones = Prefab("Drones");
    auto* controller = drones->GetComponent<DroneController>();
    driver.Step();
    ASSERT_EQ(SkipDrone::Max(), 2);
    // Using one of two charges makes the lamps differ: two unlit sockets show the maximum, one lit
    // lamp shows what is left.
    DroneTimers::SkipOnConsumed();
    EXPECT_EQ(SkipDrone::Count(), 1);
    auto* skip = controller->_skipDrone;
    skip->gameObject().SetActive(true);
    driver.Step();
    EXPECT_TRUE(drones->Find("ドローン/Lamps/Off2")->activeSelf());
    EXPECT_FALSE(drones->Find("ドローン/Lamps/Off3")->activeSelf()) << "one lamp per possible charge";
    EXPECT_TRUE(drones->Find("ドローン/Lamps/On1")->activeSelf());
    EXPECT_FALSE(drones->Find("ドローン/Lamps/On2")->activeSelf()) << "lit per charge left";
    // Hidden again so that the checks below see only what Show itself brings up.
    skip->gameObject().SetActive(false);

    DroneTimers::FeverReset();
    ASSERT_TRUE(FeverDrone::IsReady());
    controller->Show();
    driver.Advance(0.5);
    EXPECT_TRUE(controller->_feverDrone->gameObject().activeSelf()) << "a ready fever drone comes at once";
    EXPECT_FALSE(skip->gameObject().activeSelf()) << "the skip drone waits 15 s then";
    // With the half second above, 15.5 seconds have passed since Show, just beyond the skip
    // drone's wait.
    driver.Advance(15.0);
    EXPECT_TRUE(skip->gameObject().activeSelf());
    controller->Hide(0);
    driver.Step(2);
    EXPECT_FALSE(skip->gameObject().activeSelf());
    EXPECT_FALSE(controller->_feverDrone->gameObject().activeSelf());
}

}  // namespace

// The town controller hands the screen to fever mode, the skip drone and scavenging and takes it back,
// played through the real town with taps: what the camera and the town's UI show on the way there and
// back, which steps run on game time and which on real time, a rebuild killing a pending hand-over,
// the ride resuming, and a double tap handing over once.
#include <gtest/gtest.h>

#include "TownFixture.h"
#include "app/BrinwickDebug.h"
#include "platform/ui/Selectable.h"
#include "state/DroneTimers.h"
#include "state/PlayerData.h"
#include "state/ScavengeState.h"
#include "town/Drones.h"
#include "town/UIChanger.h"

namespace {

using カメラ位置 = UIChanger::カメラ位置;

class HandOverTest : public TownTest {
  protected:
    void TearDown() override {
        Brinwick::Time::SetgameSpeed(1);
        TownTest::TearDown();
    }

    UIChanger* ui() const { return TownScene::Instance()->uiChanger(); }

    // Taps the close button shown below `rel`; false when none is shown.
    bool CloseIn(std::string_view rel) {
        auto* root = Find(rel);
        for (auto* b : root ? root->GetComponentsInChildren<engine::ui::Button>(false) : std::vector<engine::ui::Button*>{})
            if (b->gameObject().name() == "とじるボタン" && Tappable(b->gameObject().Path().substr(std::string(kRoot).size() + 1))) {
                driver.Tap(b->gameObject().Path());
                driver.Step();
                return true;
            }
        return false;
    }

    TownScene* Riding() { return RideToTheCafeInChapterTwo(); }

    // Waits until the drone at `rel` flies in and can be tapped.
    bool WaitForDrone(std::string_view rel) {
        return driver.StepUntil([&] { return Tappable(rel); }, 60);
    }

    // Back from a mode: the town rebuilt riding, the camera at the map, the map the bottom menu, the ride
    // going on at its speed.
    void ExpectRidingAgain(TownScene* town) {
        ASSERT_TRUE(driver.StepUntil([&] { return ui()->camera() == カメラ位置::MAP && !UIChanger::isMoving; }, 5));
        driver.Advance(0.5);
        EXPECT_EQ(town->playerState(), "移動中");
        EXPECT_EQ(ui()->camera(), カメラ位置::MAP);
        EXPECT_TRUE(ui()->IsBottomMenuShown("Map"));
        EXPECT_TRUE(MapState::IsMoving());
        EXPECT_FLOAT_EQ(town->runSpeed(), TownScene::normalSpeed) << "the ride goes on at once, unmounted";
        EXPECT_TRUE(Tappable("UI/Main/MapButton")) << "the town takes taps again";
    }
};

}  // namespace

TEST_F(HandOverTest, FeverModeTakesTheScreenOnceAndGivesItBackToTheRide) {
    auto* town = Riding();
    ASSERT_TRUE(WaitForDrone("Town/Drones/ゴミ箱"));
    ASSERT_TRUE(FeverDrone::IsReady());
    const int deru = PlayerData::Deru();
    ASSERT_TRUE(Tap("Town/Drones/ゴミ箱"));
    EXPECT_FALSE(Tappable("Town/Drones/ゴミ箱")) << "the drone takes no second tap";
    Tap("Town/Drones/ゴミ箱");
    EXPECT_FALSE(ui()->IsBottomMenuShown("Map")) << "the town's UI closes at once";
    EXPECT_FALSE(OpenBalloons().empty()) << "Kolibe cheers";
    // The camera moves to the fever position after 0.75 s of game time: at half speed, 1.5 s.
    Brinwick::Time::SetgameSpeed(0.5f);
    driver.Advance(1.3);
    EXPECT_NE(ui()->camera(), カメラ位置::FEVER);
    driver.Advance(0.4);
    EXPECT_EQ(ui()->camera(), カメラ位置::FEVER);
    Brinwick::Time::SetgameSpeed(1);
    ASSERT_TRUE(driver.StepUntil([&] { return town->isFeverMode(); }, 3));
    EXPECT_TRUE(MapState::IsMoving()) << "the ride's real clock runs on under fever mode";

    // The run ends after its 30 seconds; its result closed, the town comes back riding.
    ASSERT_TRUE(driver.StepUntil([] { return Find("UI/Mode/FeverMode/FeverResult")->activeInHierarchy(); }, 35));
    driver.Advance(1);
    ASSERT_TRUE(driver.StepUntil([&] { return CloseIn("UI/Mode/FeverMode/FeverResult"); }, 3));
    ExpectRidingAgain(town);
    EXPECT_FALSE(town->isFeverMode());
    EXPECT_FALSE(FeverDrone::IsReady()) << "the drone's charge is spent";
    EXPECT_GE(PlayerData::Deru(), deru);
}

TEST_F(HandOverTest, ARebuildBeforeTheFeverCameraMovesKillsThePendingHandOver) {
    auto* town = Riding();
    ASSERT_TRUE(WaitForDrone("Town/Drones/ゴミ箱"));
    ASSERT_TRUE(Tap("Town/Drones/ゴミ箱"));
    driver.Advance(0.3);
    town->Restart(false);  // as when the ride arrives or a post action rebuilds the town
    driver.Advance(3);
    EXPECT_NE(ui()->camera(), カメラ位置::FEVER);
    EXPECT_FALSE(town->isFeverMode()) << "no step of the abandoned hand-over ran";
    EXPECT_EQ(town->playerState(), "移動中");
}

TEST_F(HandOverTest, TheSkipDroneCarriesTheBicycleAfterThreeSecondsOfRealTimeAndSpendsOneCharge) {
    auto* town = Riding();
    const int charges = DroneTimers::SkipCount();
    ASSERT_GT(charges, 0);
    ASSERT_TRUE(WaitForDrone("Town/Drones/ドローン"));
    ASSERT_TRUE(Tap("Town/Drones/ドローン"));
    ASSERT_TRUE(driver.StepUntil([&] { return ui()->IsOverlayOpen("SkipDialog"); }, 1));
    driver.Advance(0.6);
    engine::GameObject* button = Find("UI/Overlay/SkipDialog")->FindDeep("スキップボタン", false);
    ASSERT_NE(button, nullptr);
    // A double tap on the dialog's button.
    ASSERT_TRUE(driver.Tap(button->Path()));
    driver.Tap(button->Path());
    driver.Step();
    EXPECT_EQ(DroneTimers::SkipCount(), charges - 1) << "one charge for one skip";
    EXPECT_TRUE(MapState::IsShop()) << "the destination is reached at once in the records";
    EXPECT_FALSE(ui()->IsBottomMenuShown("Map"));
    // The bicycle is lifted after 3 s of real time, whatever the game speed.
    Brinwick::Time::SetgameSpeed(0.25f);
    driver.Advance(2.8);
    EXPECT_GT(town->runSpeed(), 0) << "still riding under the drone";
    driver.Advance(0.4);
    EXPECT_FLOAT_EQ(town->runSpeed(), -1) << "lifted: the backgrounds stand still";
    Brinwick::Time::SetgameSpeed(1);
    ASSERT_TRUE(driver.StepUntil([&] { return town->playerState() == "店舗"; }, 15));
    ASSERT_TRUE(driver.StepUntil([] { return !UIChanger::isMoving; }, 3));
    EXPECT_EQ(ui()->camera(), カメラ位置::SHOP);
    EXPECT_EQ(MapState::目的地(), 店舗::カフェ);
    EXPECT_EQ(DroneTimers::SkipCount(), charges - 1);
}

TEST_F(HandOverTest, ScavengingTakesTheScreenOnceAndGivesItBackAtTheMountain) {
    const std::string menu = "UI/Main/BottomFrame/Slot/BottomMenu/ScavengeMenu/";
    AtStory({"3章A-1"});
    ReadPendingBooks();
    MapState::Arrive(店舗::ゴミ山);
    ScavengeState::ResetStock();
    auto* town = OpenTown();
    driver.Advance(1.5);
    ReadSkit();
    driver.Advance(2);
    ASSERT_EQ(town->playerState(), "店舗");
    ASSERT_TRUE(Tappable(menu + "スカベンジボタン"));
    ASSERT_TRUE(Tap(menu + "スカベンジボタン"));
    std::string starter = menu + "スカベンジボタン";
    if (ui()->IsOverlayOpen("ScavengeDialog")) {  // no free dig left: the dialog's button starts it
        driver.Advance(0.6);
        starter = Find("UI/Overlay/ScavengeDialog")->FindDeep("動画スカベンジボタン", false)->Path().substr(std::string(kRoot).size() + 1);
        ASSERT_TRUE(Tap(starter));
    }
    EXPECT_FALSE(Tappable(starter)) << "the starting button takes no second tap";
    Tap(starter);
    ASSERT_TRUE(driver.StepUntil([&] { return ui()->camera() == カメラ位置::SCAVENGE; }, 1));
    ASSERT_TRUE(driver.StepUntil([&] { return ui()->IsOverlayOpen("ScavengeMode"); }, 5));
    EXPECT_FALSE(ui()->IsBottomMenuShown("ScavengeMenu"));

    // Dug out at once (the developer's skip), the find read, the town comes back at the mountain.
    driver.Advance(5);  // Kolibe's word on starting, then the mode's own start
    Brinwick::Debug::OnTapSkipButton.Raise();
    driver.Advance(1.5);
    ASSERT_TRUE(Tap("UI/Mode/ScavengeMode/ClearPose/アイテム獲得"));
    ASSERT_TRUE(driver.StepUntil([&] { return CloseIn("UI/Mode/ScavengeMode"); }, 5)) << "the find's dialog";
    ASSERT_TRUE(driver.StepUntil([&] { return !ui()->IsOverlayOpen("ScavengeMode"); }, 5));
    ASSERT_TRUE(driver.StepUntil([&] { return !UIChanger::isMoving && ui()->camera() == カメラ位置::SHOP; }, 5));
    EXPECT_EQ(town->playerState(), "店舗");
    EXPECT_EQ(MapState::目的地(), 店舗::ゴミ山);
    driver.Advance(2);
    ReadSkit();
    EXPECT_TRUE(ui()->IsBottomMenuShown("ScavengeMenu")) << "the mountain's menu is back";
    EXPECT_EQ(ScavengeState::Stock(), ScavengeState::MAX - 1) << "one dig, one stock";
}

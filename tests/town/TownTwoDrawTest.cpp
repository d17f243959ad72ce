// Pictures of the shops, the bag, scavenging and fever mode as a player sees them, drawn by the software
// renderer without a display. With SLUMRIDE_TOWN_PICTURES=<folder> the pictures are kept there
// (docs/town-shop-buy.png and the others are made this way).
#include <gtest/gtest.h>

#include "TownDrawFixture.h"
#include "state/PlayerData.h"
#include "state/ScavengeState.h"
#include "town/DropItem.h"
#include "town/FeverMode.h"
#include "town/ScavengeMode.h"

namespace {

class TownTwoDrawTest : public TownDrawTest {
  protected:
    void AtShop(店舗 shop, const char* story = "2章-5") {
        AtStory({story});
        ReadPendingBooks();
        PlayerData::SetDeru(1200);
        MapState::Arrive(shop);
        DropCaches();
        OpenTown();
        driver.Advance(2);
        ReadSkit();
        driver.Advance(1);
    }
};

}  // namespace

TEST_F(TownTwoDrawTest, AShopWithItsBuyMenuAndTheBagWithTheSellPanel) {
    AtShop(店舗::花屋);
    Tap("UI/Main/BottomFrame/Slot/BottomMenu/Menu/買うボタン");
    driver.Advance(1);
    ReadSkit();
    driver.Advance(1);
    Shoot("shop-buy");

    ItemData::Has::Set("ラッパ", true);
    ItemData::Has::Set("洗剤", true);
    ItemData::Has::Set("ブレンド", true);
    MapState::Arrive(店舗::音楽屋);
    DropCaches();
    ItemData::Has::Set("バラ", true);
    OpenTown();
    driver.Advance(2);
    ReadSkit();
    Tap("UI/Main/BottomFrame/Slot/BottomMenu/Menu/売るボタン");
    driver.Advance(1);
    Tap("UI/Main/BottomFrame/Slot/BottomMenu/ItemBox/Items/ItemBox1/バラ");
    driver.Advance(1);
    Shoot("bag-sell");
}

TEST_F(TownTwoDrawTest, TheMapWithTheMountainsStock) {
    AtStory({"3章A-1"});
    ReadPendingBooks();
    MapState::Arrive(店舗::自転車屋);
    MapState::ToRoad();
    ScavengeState::SetStock(1);
    ScavengeState::SetNextResetTime();
    OpenTown();
    driver.Advance(3);
    ReadSkit();
    driver.Advance(2);
    Shoot("map-stock");
}

TEST_F(TownTwoDrawTest, ScavengingAndFeverMode) {
    // Kolibe digs along (chapter two's mountain is the boy's alone).
    AtShop(店舗::ゴミ山, "3章A-1");
    ASSERT_TRUE(GameState::コリベ正常());
    TownScene::Instance()->StartScavengeMode();
    driver.Advance(6);
    auto* mode = Find("UI/Mode/ScavengeMode")->GetComponent<ScavengeMode>();
    ASSERT_TRUE(mode->guidanceActive()) << "the sign asks for taps";
    for (int i = 0; i < 3; ++i) {
        driver.Advance(1);
        // The last tap in short frames, so the picture catches its debris in the air.
        if (i == 2) driver.SetFrameSeconds(0.04);
        Tap("UI/Mode/ScavengeMode/ゴミ山");
    }
    EXPECT_EQ(mode->count(), 3);
    EXPECT_TRUE(mode->_kolibe->gameObject().activeSelf());
    EXPECT_TRUE(mode->_fukidasi->activeSelf()) << "she comments on the third count";
    driver.Step(3);
    Shoot("scavenge");
    driver.SetFrameSeconds(0.25);

    AtStory({"2章-5"});
    MapState::ToRoad();
    MapState::GoShop(店舗::カフェ, 0);
    DropCaches();
    OpenTown();
    driver.Advance(3);
    TownScene::Instance()->StartFeverMode();
    driver.Advance(3);
    // A few of the rain's drops picked up, so the total counts and the combo shows.
    driver.SetFrameSeconds(0.05);
    for (int frame = 0; frame < 80; ++frame) {
        DropItem* live = nullptr;
        for (auto* d : Find("Town")->GetComponentsInChildren<DropItem>())
            if (!live && !d->picked() && Tappable(d->gameObject().Path().substr(std::string(kRoot).size() + 1))) live = d;
        if (live && frame % 4 == 0) driver.Tap(live->gameObject().Path());
        else driver.Step();
    }
    auto* fever = Find("UI/Mode/FeverMode")->GetComponent<FeverMode>();
    EXPECT_GT(fever->combo(), 0);
    driver.Advance(0.6);  // the total counts up
    Shoot("fever");
}

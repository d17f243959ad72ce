// Trading in the real town, as a player does it: buying at a shop and selling from the bag, with the
// money, the bag and the shop's records changing at the end of the trade's talk, and the refusals that
// talk and change nothing; the skip drone carrying the bicycle to its destination.
#include "TownFixture.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "state/DroneTimers.h"
#include "state/MoveState.h"
#include "state/PlayerData.h"
#include "state/ShopData.h"
#include "story/BuyRules.h"
#include "town/ItemBox.h"
#include "town/ShopBuyMenu.h"

namespace {

class TradeTest : public TownTest {
  protected:
    // A chapter-two save at `shop` with its visit talk read.
    void AtShopInChapterTwo(店舗 shop, int deru) {
        AtStory({"2章-5"});
        PlayerData::SetDeru(deru);
        MapState::Arrive(shop);
        DropCaches();
        OpenTown();
        driver.Advance(2);
        ReadSkit();
        driver.Advance(1);
    }
    std::string Row(std::string_view item) {
        return "UI/Main/BottomFrame/Slot/BottomMenu/BuyMenu/" + std::string(ToName(MapState::目的地())) +
               "/Viewport/Content/" + std::string(item);
    }
    bool Shown(std::string_view rel) {
        engine::GameObject* g = Find(rel);
        return g && g->activeInHierarchy();
    }
};

TEST_F(TradeTest, BuyingAtAShopCommitsAtTheEndOfThePurchaseTalk) {
    AtShopInChapterTwo(店舗::花屋, 1000);
    ASSERT_TRUE(Shown("UI/Main/BottomFrame/Slot/BottomMenu/Menu")) << "the shop menu is up";
    ASSERT_TRUE(Tap("UI/Main/BottomFrame/Slot/BottomMenu/Menu/買うボタン"));
    driver.Advance(1);
    ReadSkit();
    ASSERT_TRUE(Shown("UI/Main/BottomFrame/Slot/BottomMenu/BuyMenu"));
    const auto goods = BuyRules::Rows(店舗::花屋);
    ASSERT_FALSE(goods.empty());
    const std::string item = goods.front();
    const int price = BuyRules::Price(item);
    const int sales = ShopData::GetSales(店舗::花屋);

    ASSERT_NE(Find(Row(item)), nullptr);
    ASSERT_TRUE(Tap(Row(item)));
    EXPECT_EQ(PlayerData::Deru(), 1000) << "nothing changes while the talk runs";
    EXPECT_FALSE(ItemData::Has::Get(item));
    ReadSkit();
    EXPECT_EQ(PlayerData::Deru(), 1000 - price);
    EXPECT_TRUE(ItemData::Has::Get(item));
    EXPECT_EQ(ShopData::GetSales(店舗::花屋), sales + price);
    EXPECT_TRUE(ItemData::HasBought::Get(item));
}

TEST_F(TradeTest, SellingFromTheBagPaysTheShopsPriceAndARefusalChangesNothing) {
    ItemData::Has::Set("バラ", true);
    AtShopInChapterTwo(店舗::音楽屋, 100);
    const int price = ItemData::Price("バラ", 店舗::音楽屋);
    ASSERT_TRUE(Tap("UI/Main/BottomFrame/Slot/BottomMenu/Menu/売るボタン"));
    driver.Advance(1);
    ASSERT_TRUE(Tap("UI/Main/BottomFrame/Slot/BottomMenu/ItemBox/Items/ItemBox1/バラ"));
    driver.Advance(1);
    ASSERT_TRUE(Tap("UI/Main/BottomFrame/Slot/BottomMenu/ItemBox/SellPanel/アイテム売るボタン"));
    EXPECT_EQ(PlayerData::Deru(), 100) << "nothing changes while the talk runs";
    ReadSkit();
    EXPECT_EQ(PlayerData::Deru(), 100 + price);
    EXPECT_FALSE(ItemData::Has::Get("バラ"));
    EXPECT_TRUE(ItemData::HasSold::Get("バラ", 店舗::音楽屋));

    // Short of money: the boy says so and nothing changes.
    PlayerData::SetDeru(0);
    MapState::Arrive(店舗::花屋);
    const std::string bag = ItemData::Has::ListString();
    EXPECT_FALSE(TownScene::Instance()->OnBought("ひまわり", BuyRules::Price("ひまわり")));
    ReadSkit();
    EXPECT_EQ(PlayerData::Deru(), 0);
    EXPECT_EQ(ItemData::Has::ListString(), bag);
}

TEST_F(TradeTest, TheSkipDroneCarriesTheBicycleToItsDestination) {
    AtStory({"2章-5"});
    DroneTimers::SkipReset();
    const int charges = DroneTimers::SkipCount();
    MapState::GoShop(店舗::カフェ, MoveState::Address(店舗::花屋));
    DropCaches();
    OpenTown();
    driver.Advance(2);
    ReadSkit();
    ASSERT_TRUE(MapState::IsMoving());
    TownScene::Instance()->DroneSkip();
    EXPECT_EQ(DroneTimers::SkipCount(), charges - 1) << "one charge spent";
    EXPECT_TRUE(MapState::IsShop()) << "carried to the shop";
    EXPECT_EQ(MapState::目的地(), 店舗::カフェ);
    // The drone lifts the bicycle away and the town comes back at the shop.
    ASSERT_TRUE(driver.StepUntil([] { return TownScene::Instance()->playerState() == "店舗"; }, 15));
}

}  // namespace

// Trading in the real town, as a player does it: buying at a shop and selling from the bag, with the
// money, the bag and the shop's records changing at the end of the trade's talk, and the refusals that
// talk and change nothing; the skip drone carrying the bicycle to its destination.
#include "TownFixture.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "state/DroneTimers.h"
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

}  // namespace

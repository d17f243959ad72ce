#include <gtest/gtest.h>

#include "fixtures/records/RecordsFixture.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/PlayerData.h"
#include "state/ShopData.h"
#include "app/BrinwickEvent.h"

using ItemDataTest = RecordsTest;

TEST(ItemPrice, RateTimesBaseInSinglePrecisionRoundsHalfToEven) {
    struct Case {
        float rate;
        int base;
        int price;
    } cases[] = {
        {0.5f, 5, 2},    // 2.5 goes to the even 2
        {0.5f, 7, 4},    // 3.5 goes to the even 4
        {1.5f, 5, 8},    // 7.5 -> 8
        {0.5f, -1, 0},   // -0.5 -> 0
        {0.0f, -1, 0},
        {0.1f, 5, 0},    // 0.1f * 5 is exactly 0.5f in single precision (it would be above 0.5 in double)
        {1.0f, 300, 300},
        {1.5f, 9999999, 14999998},
    };
    for (const auto& c : cases) EXPECT_EQ(ItemData::RatedPrice(c.rate, c.base), c.price) << c.rate << " x " << c.base;
}

TEST_F(ItemDataTest, CataloguePricesAndSellers) {
    EXPECT_EQ(ItemData::ItemArray().front(), "バラ");
    EXPECT_TRUE(ItemData::Contains("ギター"));
    EXPECT_FALSE(ItemData::Contains("ピアノ"));

    struct Case {
        const char* item;
        店舗 seller;
        int base;
        int price;
    } cases[] = {
        {"バラ", 店舗::花屋, 5, 5},
        {"空き瓶", 店舗::ゴミ山, 30, 0},   // the garbage mountain gives its goods for nothing
        {"耳ロボ", 店舗::ゴミ山, -1, 0},   // "特殊": found, not bought; not for sale
        {"うさぎロボ", 店舗::ゴミ山, 200, 0},
        {"", 店舗::ゴミ山, 0, 0},
    };
    for (const auto& c : cases) {
        if (*c.item) {
            EXPECT_EQ(ItemData::Seller(c.item), c.seller) << c.item;
        }
        EXPECT_EQ(ItemData::BasePrice(c.item), c.base) << c.item;
        EXPECT_EQ(ItemData::Price(c.item), c.price) << c.item;
    }
}

TEST_F(ItemDataTest, SellingPriceIsTheShopsRateClassTimesTheBasePrice) {
    struct Case {
        const char* item;
        店舗 buyer;
        int price;
    } cases[] = {
        {"バラ", 店舗::音楽屋, 2},    // class B 0.5 x 5
        {"バラ", 店舗::なんでも屋, 8}, // class A 1.5 x 5
        {"バラ", 店舗::花屋, 0},      // "-": does not buy it
        {"バラ", 店舗::カフェ, 0},    // class D 0.1 x 5 = 0.5f -> 0
        {"ギター", 店舗::花屋, 4},    // 0.5 x 7
        {"耳ロボ", 店舗::花屋, 0},    // not for sale: -1 x 0
        {"バラ", 店舗::ゴミ山, 0},    // no column for the garbage mountain
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemData::Price(c.item, c.buyer), c.price) << c.item << " at " << ToName(c.buyer);
        EXPECT_EQ(ItemData::NoSellItem(c.item, c.buyer), c.price == 0) << c.item;
    }
}

TEST_F(ItemDataTest, ItemBoxSoldOutAndTheForbiddenTrades) {
    EXPECT_TRUE(ItemData::InItemBox("バラ"));
    EXPECT_TRUE(ItemData::InItemBox("通行証A"));  // found items cost nothing, so they are in the box
    for (auto item : {"アトリエ", "充電器", "耳ロボ"}) EXPECT_FALSE(ItemData::InItemBox(item)) << item;

    Ids({"1章-2"});
    EXPECT_FALSE(ItemData::NoBuyItem("通行証A"));
    Ids({"2章-1"});
    EXPECT_TRUE(ItemData::NoBuyItem("通行証A"));
    EXPECT_FALSE(ItemData::NoBuyItem("バラ"));

    // The heroine can be sold only once her mission has reached level 2.
    Ids({"2章-1", "KL-1"});
    EXPECT_TRUE(ItemData::NoSellItem("コリ", 店舗::花屋));
    Ids({"2章-1", "KL-2"});
    EXPECT_FALSE(ItemData::NoSellItem("コリ", 店舗::花屋));

    EXPECT_FALSE(ItemData::IsSoldOut("バラ"));
    MapState::Set目的地(店舗::花屋);
    ItemData::Has::Set("バラ", true);
    EXPECT_TRUE(ItemData::IsSoldOut("バラ"));
    Ids({"BtS章-1"});  // in the after-story everything but the heroine is sold out
    EXPECT_TRUE(ItemData::IsSoldOut("ギター"));
    EXPECT_FALSE(ItemData::IsSoldOut("KOLIBE"));
}

TEST_F(ItemDataTest, TheBagRecordsBoughtAndSoldOnceAndIsFullAtEight) {
    MapState::Arrive(店舗::花屋);
    int notices = 0;
    auto id = Brinwick::Event::OnGameEvent.Add([&](const std::string&, const std::string&) { ++notices; });
    ItemData::Has::Set("バラ", true);
    const int afterFirst = notices;
    ItemData::Has::Set("バラ", true);  // already held: nothing happens
    EXPECT_EQ(notices, afterFirst);
    EXPECT_TRUE(ItemData::HasBought::Get("バラ"));
    EXPECT_TRUE(ItemData::Collection::Get("バラ"));
    EXPECT_EQ(ItemData::HasBought::Count(), 1);
    Brinwick::Event::OnGameEvent.Remove(id);

    ItemData::Has::Set("バラ", false);  // leaving the bag at a shop is a sale there
    EXPECT_TRUE(ItemData::HasSold::Get("バラ", 店舗::花屋));
    EXPECT_TRUE(ItemData::HasSold::Get("バラ", std::string_view("花屋")));
    EXPECT_FALSE(ItemData::HasSold::Get("バラ", 店舗::音楽屋));
    EXPECT_EQ(ItemData::HasSold::Get(std::string_view("花屋")), "バラ");
    EXPECT_EQ(ItemData::HasSold::Count(), 1);
    EXPECT_TRUE(ItemData::HasBought::Get("バラ"));  // bought stays

    const char* items[] = {"バラ", "ギター", "CD", "本", "地図", "空き瓶", "ネジ", "歯車"};
    for (int i = 0; i < 7; ++i) ItemData::Has::Set(items[i], true);
    EXPECT_EQ(ItemData::Has::Count(), 7);
    EXPECT_FALSE(ItemData::Has::IsOverMax());
    ItemData::Has::Set(items[7], true);
    EXPECT_TRUE(ItemData::Has::IsOverMax());
    EXPECT_EQ(ItemData::Has::List().front(), "バラ");
    EXPECT_EQ(ItemData::Has::ListString(), "バラ,ギター,CD,本,地図,空き瓶,ネジ,歯車");

    ItemData::Has::Clear();
    EXPECT_EQ(ItemData::Has::Count(), 0);
}

TEST_F(ItemDataTest, TransactionMovesMoneyBagAndSalesAtTheDestination) {
    MapState::Arrive(店舗::花屋);
    PlayerData::SetDeru(100);
    ItemData::Transaction(true, "バラ");
    EXPECT_EQ(PlayerData::Deru(), 95);
    EXPECT_TRUE(ItemData::Has::Get("バラ"));
    EXPECT_EQ(ShopData::GetSales(店舗::花屋), 5);

    MapState::Arrive(店舗::なんでも屋);
    ItemData::Transaction(false, "バラ");
    EXPECT_EQ(PlayerData::Deru(), 103);
    EXPECT_FALSE(ItemData::Has::Get("バラ"));
    EXPECT_TRUE(ItemData::HasSold::Get("バラ", 店舗::なんでも屋));
    EXPECT_EQ(ShopData::GetSales(店舗::なんでも屋), 0);  // selling is not a shop's sale
}

TEST_F(ItemDataTest, EncyclopaediaRateCountsOnlyCollectionItems) {
    // Not collection items: pass A, the atelier, after-story items, items not for sale.
    for (auto item : {"通行証A", "アトリエ", "大カップ", "耳ロボ", "KOLIBE"})
        EXPECT_FALSE(ItemData::Collection::forCollection(item)) << item;
    EXPECT_TRUE(ItemData::Collection::forCollection("バラ"));
    int total = 0;
    for (const auto& item : ItemData::ItemArray()) total += ItemData::Collection::forCollection(item) ? 1 : 0;

    EXPECT_FLOAT_EQ(ItemData::Collection::Rate(), 0.0f);
    ItemData::Collection::Set("通行証A", true);  // counts as nothing
    EXPECT_FLOAT_EQ(ItemData::Collection::Rate(), 0.0f);
    ItemData::Collection::Set("バラ", true);
    EXPECT_FLOAT_EQ(ItemData::Collection::Rate(), 1.0f / static_cast<float>(total));
    for (const auto& item : ItemData::ItemArray()) ItemData::Collection::Set(item, true);
    EXPECT_TRUE(ItemData::Collection::IsCompleted());
}

TEST_F(ItemDataTest, EncyclopaediaStartUp) {
    // Absent: taken from the bought record, plus six fixed items once the game is cleared.
    SaveData::Save<bool>("IT:Bought", "ギター", true);
    GameState::Setクリア済み(true);
    ItemData::Collection::Init();
    EXPECT_EQ(engine::Prefs().GetString("Z:Collection"), "ギター,バラ,耳ロボ,通行証B,クローバー,誕生日,コリ");

    // Present with duplicates: stored again without them, first occurrences in order.
    engine::Prefs().SetString("Z:Collection", "バラ,ギター,バラ,CD,ギター");
    ItemData::Collection::Init();
    EXPECT_EQ(engine::Prefs().GetString("Z:Collection"), "バラ,ギター,CD");

    // Absent and not cleared: just the bought record.
    engine::SetPrefs(engine::MakeMemoryPreferences());
    SaveData::Save<bool>("IT:Bought", "CD", true);
    ItemData::Collection::Init();
    EXPECT_EQ(engine::Prefs().GetString("Z:Collection"), "CD");
}

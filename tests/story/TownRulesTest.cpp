// The rules the town's screens judge by, over the records: shop buttons, buying, selling, leaving,
// scavenging and the map's choices, each with the refusal the player is told.
#include <gtest/gtest.h>

#include "fixtures/records/RecordsFixture.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/PlayerData.h"
#include "state/ScavengeState.h"
#include "story/BuyRules.h"
#include "story/DestinationRules.h"
#include "story/LeaveRules.h"
#include "story/ScavengeRules.h"
#include "story/SellRules.h"
#include "story/ShopButtonRules.h"

namespace {

using TownRulesTest = RecordsTest;

void Hold(const char* item) { SaveData::Save<bool>("IT:Has", item, true); }
void FillBag() {
    for (const char* item : {"CD", "地図", "本", "空き瓶", "ネジ", "歯車", "うさぎロボ", "キツネロボ"}) Hold(item);
}

}  // namespace

TEST_F(TownRulesTest, ShopButtonsFollowTheFeaturesAndTheClerk) {
    struct Case {
        std::vector<std::string> ids;
        店舗 shop;
        const char* bought;
        const char* tappable;  // 買う 売る 話す 出る
    } cases[] = {
        {{"1章-2"}, 店舗::花屋, "", "1001"},            // buy tutorial: leaving is judged when tapped
        {{"1章-3"}, 店舗::音楽屋, "バラ", "0101"},      // sell tutorial
        {{"1章-9"}, 店舗::音楽屋, "", "1111"},          // no tutorial
        {{"1章-9"}, 店舗::なんでも屋, "", "0001"},      // chapter one: nobody at the general store
        {{"2章-1", "MS-2"}, 店舗::音楽屋, "", "0001"},  // the route's next scenario has the clerk away
        {{"2章-1", "MS-1"}, 店舗::音楽屋, "", "1111"},
    };
    for (const auto& c : cases) {
        engine::SetPrefs(engine::MakeMemoryPreferences());
        Ids(c.ids);
        if (*c.bought) SaveData::Save<bool>("IT:Bought", c.bought, true);
        MapState::Arrive(c.shop);
        for (size_t i = 0; i < ShopButtonRules::Buttons.size(); ++i)
            EXPECT_EQ(ShopButtonRules::Tappable(ShopButtonRules::Buttons[i]), c.tappable[i] == '1')
                << c.ids[0] << " " << ToName(c.shop) << " " << ShopButtonRules::Buttons[i];
    }
    EXPECT_TRUE(ShopButtonRules::Tappable("出る"));  // the function word works as well as the name
}

TEST_F(TownRulesTest, BuyingIsRefusedForMoneyThenTheItemThenTheBag) {
    const auto shortMoney = TownRefusal::OneTalk("少年", "購入不可");
    const auto bagFull = TownRefusal::OneTalk("", "購入不可");
    struct Case {
        const char* next;
        int deru;
        bool full;
        const char* item;
        int price;
        std::optional<TownRefusal> refusal;
    } cases[] = {
        {"1章-9", 4, false, "バラ", 5, shortMoney},
        {"1章-9", 5, false, "バラ", 5, std::nullopt},
        {"1章-9", 100, true, "バラ", 5, bagFull},
        {"1章-9", 0, true, "バラ", 5, shortMoney},  // money is judged first
        {"2章-1", 0, false, "通行証A", -1, TownRefusal::Skit("購入不可_通行証A")},
        {"2章-1", 0, true, "通行証A", -1, TownRefusal::Skit("購入不可_通行証A")},  // before the bag
        {"3章A-1", 0, false, "通行証A", -1, std::nullopt},
    };
    for (const auto& c : cases) {
        engine::SetPrefs(engine::MakeMemoryPreferences());
        Ids({c.next});
        PlayerData::SetDeru(c.deru);
        if (c.full) FillBag();
        EXPECT_EQ(BuyRules::Judge(c.item, c.price), c.refusal) << c.next << " " << c.item << " " << c.deru;
    }
}

TEST_F(TownRulesTest, BuyRowsAndWhatTheScreensAllow) {
    Ids({"1章-9"});
    MapState::Arrive(店舗::花屋);
    PlayerData::SetDeru(10);
    EXPECT_EQ(BuyRules::Rows(店舗::花屋), std::vector<std::string>{"バラ"});
    EXPECT_EQ(BuyRules::Price("バラ"), 5);
    EXPECT_TRUE(BuyRules::RowTappable("バラ"));
    EXPECT_TRUE(BuyRules::CanBuy("バラ"));
    EXPECT_FALSE(BuyRules::CanBuy("CD"));  // not this shop's goods
    Hold("バラ");
    EXPECT_FALSE(BuyRules::RowTappable("バラ"));  // sold out while the bag holds it
    EXPECT_FALSE(BuyRules::CanBuy("バラ"));

    Ids({"2章-1", "MS-2"});  // the clerk is away: no buying at all
    MapState::Arrive(店舗::音楽屋);
    PlayerData::SetDeru(1000);
    EXPECT_TRUE(BuyRules::RowTappable("CD"));
    EXPECT_FALSE(BuyRules::CanBuy("CD"));

    Ids({"BtS章-1"});  // after the story only KOLIBE stays on sale
    EXPECT_FALSE(BuyRules::RowTappable("バラ"));
    EXPECT_TRUE(BuyRules::RowTappable("KOLIBE"));
}

TEST_F(TownRulesTest, SellingIsRefusedForOwnGoodsThenForShopsThatDoNotBuy) {
    const auto own = TownRefusal::OneTalk("", "売却不可\n自商品");
    struct Case {
        const char* item;
        店舗 shop;
        std::optional<TownRefusal> refusal;
    } cases[] = {
        {"バラ", 店舗::花屋, own},  // the flower shop does not buy roses either: its own goods come first
        {"バラ", 店舗::本屋, TownRefusal::OneTalk("コリベ", "売却不可", "バラ", "なんでも屋専用")},
        {"バラ", 店舗::音楽屋, std::nullopt},
        {"コリ", 店舗::花屋, TownRefusal::OneTalk("コリベ", "売却不可", "コリ", "なんでも屋専用")},  // too early
        {"空き瓶", 店舗::ゴミ山, own},  // found goods are the mountain's own
    };
    Ids({"1章-9"});
    for (const auto& c : cases) EXPECT_EQ(SellRules::Judge(c.item, c.shop), c.refusal) << c.item << " " << ToName(c.shop);

    Hold("バラ");
    Hold("耳ロボ");  // never shown in the bag
    EXPECT_EQ(SellRules::BagItems(), std::vector<std::string>{"バラ"});
    MapState::Arrive(店舗::音楽屋);
    EXPECT_TRUE(SellRules::CanSell("バラ"));
    EXPECT_FALSE(SellRules::CanSell("耳ロボ"));
    EXPECT_EQ(SellRules::Price("バラ", 店舗::本屋), 0);
    Ids({"2章-1", "MS-2"});
    EXPECT_FALSE(SellRules::CanSell("バラ"));  // the clerk is away
}

TEST_F(TownRulesTest, LeavingFollowsTheFeature) {
    Ids({"1章-2"});
    MapState::Arrive(店舗::花屋);
    EXPECT_EQ(LeaveRules::Judge(), TownRefusal::OneTalk("プレイヤー", "出る不可", "花屋"));
    SaveData::Save<bool>("IT:Bought", "バラ", true);
    EXPECT_EQ(LeaveRules::Judge(), std::nullopt);
    Ids({"1章-4"});  // the first scavenge: not without the ear robot
    MapState::Arrive(店舗::ゴミ山);
    EXPECT_EQ(LeaveRules::Judge(), TownRefusal::OneTalk("プレイヤー", "出る不可", "ゴミ山"));
}

TEST_F(TownRulesTest, TheScavengeButton) {
    using A = ScavengeRules::Answer;
    struct Case {
        const char* what;
        std::function<void()> setUp;
        ScavengeRules::Judgement judgement;
    } cases[] = {
        {"free charge", [] {}, {A::StartFree, std::nullopt}},
        {"just dug", [] { MapState::SetLast(店舗::ゴミ山); }, {A::OpenDialog, std::nullopt}},
        {"bag full", [] { FillBag(); }, {A::Refused, TownRefusal::OneTalk("コリベ", "店舗選択不可", "アイテムFULL")}},
        {"no stock", [] { ScavengeState::SetStock(0); },
         {A::Refused, TownRefusal::OneTalk("コリベ", "店舗選択不可", "ゴミ山ストックなし")}},
        {"bag full and no stock", [] { FillBag(); ScavengeState::SetStock(0); },
         {A::Refused, TownRefusal::OneTalk("コリベ", "店舗選択不可", "アイテムFULL")}},
        {"nothing left to find",
         [] { for (const char* i : {"耳ロボ", "空き瓶", "ネジ", "歯車"}) Hold(i); }, {A::Nothing, std::nullopt}},
    };
    for (const auto& c : cases) {
        engine::SetPrefs(engine::MakeMemoryPreferences());
        Ids({"2章-1"});
        MapState::Arrive(店舗::ゴミ山);
        MapState::SetLast(店舗::花屋);
        c.setUp();
        DropCaches();
        EXPECT_EQ(ScavengeRules::Judge(), c.judgement) << c.what;
        EXPECT_EQ(ScavengeRules::CanScavenge(), c.judgement.answer == A::StartFree || c.judgement.answer == A::OpenDialog)
            << c.what;
    }
}

TEST_F(TownRulesTest, TheMapsChoices) {
    using A = DestinationRules::Answer;
    Ids({"2章-1"});
    MapState::Set目的地(店舗::花屋);
    MapState::ToRoad();
    EXPECT_EQ(DestinationRules::Judge(店舗::自転車屋),
              (DestinationRules::Judgement{A::Refused, TownRefusal::OneTalk("コリベ", "店舗選択不可", "自転車屋")}));
    EXPECT_FALSE(DestinationRules::Tappable(店舗::自転車屋));
    EXPECT_FALSE(DestinationRules::Shown(店舗::門));       // the gate is hidden while inactive
    EXPECT_TRUE(DestinationRules::Shown(店舗::自転車屋));  // other places are only disabled
    EXPECT_EQ(DestinationRules::Judge(店舗::花屋).answer, A::ArriveHere);
    EXPECT_EQ(DestinationRules::Judge(店舗::本屋).answer, A::Ride);
    EXPECT_TRUE(DestinationRules::CanGo(店舗::本屋));
    MapState::GoShop(店舗::花屋, 5);
    EXPECT_EQ(DestinationRules::Judge(店舗::本屋).answer, A::Redirect);
    EXPECT_EQ(DestinationRules::Judge(店舗::花屋).answer, A::Nothing);
    EXPECT_FALSE(DestinationRules::CanGo(店舗::花屋));

    Ids({"3章A-1"});  // without her memory Kolibe does not speak for the map: the boy does
    EXPECT_EQ(DestinationRules::Judge(店舗::なんでも屋).refusal,
              TownRefusal::OneTalk("少年", "店舗選択不可", "なんでも屋"));
    Ids({"3章A-2"});  // one shop only: the others are active but refused
    EXPECT_TRUE(DestinationRules::Tappable(店舗::花屋));
    EXPECT_EQ(DestinationRules::Judge(店舗::花屋).answer, A::Refused);
    EXPECT_TRUE(DestinationRules::CanGo(店舗::本屋));
}

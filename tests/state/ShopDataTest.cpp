/*
 * Checks what the shops offer, earn and hint at for a given story position, and when the two
 * drones are ready. A test loads the next scenario id of each route it needs; mission levels
 * follow from those ids, and item conditions and hint keys build on the levels, on scenarios
 * already read and on goods held. The drone suite shares the same fixture but moves the stored
 * TotalR clock forward. Everything is kept in preferences, so later steps of a test see what
 * earlier ones stored unless the store is replaced.
 */
#include <gtest/gtest.h>

#include "fixtures/records/RecordsFixture.h"
#include "state/DroneTimers.h"
#include "state/ItemData.h"
#include "state/ShopData.h"
#include "state/TimeManager.h"

using ShopDataTest = RecordsTest;

namespace {
// Writes the held flag straight into the save data under the item's name. It can only set the
// flag; tests that release an item save false themselves.
void Hold(const char* item) { SaveData::Save<bool>("IT:Has", item, true); }
}  // namespace

TEST_F(ShopDataTest, RouteIdsOfTheShops) {
    const std::pair<const char*, const char*> table[] = {
        {"花屋", "FL"}, {"音楽屋", "MS"}, {"なんでも屋", "AL"}, {"本屋", "BK"}, {"カフェ", "CF"}, {"コリベ", "KL"},
    };
    for (auto [shop, id] : table) {
        EXPECT_EQ(ShopData::Shop2ID(shop), id) << shop;
        EXPECT_EQ(ShopData::ID2Shop(id), shop) << id;
    }
    // Places without a route, and the empty name, give an empty optional and not an empty string,
    // so callers must check before using the id.
    for (auto shop : {"自転車屋", "ゴミ山", "門", ""}) EXPECT_EQ(ShopData::Shop2ID(shop), std::nullopt) << shop;
    EXPECT_EQ(ShopData::Shop2ID(店舗::カフェ), "CF");
    EXPECT_EQ(ShopData::ID2Shop("Main"), std::nullopt);
}

TEST_F(ShopDataTest, SalesTotalsAreCappedAndReadAtTheDestination) {
    EXPECT_EQ(ShopData::GetSales("花屋"), 0);
    ShopData::SetSales("花屋", 9'999'900);
    // 9,999,900 + 300 would be 10,000,200; the total stops at 9,999,999 instead.
    ShopData::AddSales("花屋", 300);
    EXPECT_EQ(ShopData::GetSales(店舗::花屋), 9'999'999);
    // Keys and values are stored as two parallel arrays, so a shop's total sits at the same index
    // as its name.
    EXPECT_EQ(engine::Prefs().GetString("SH:Sales"), R"({"keys":["花屋"],"vals":[9999999]})");
    ShopData::AddSales("本屋", 120);
    MapState::Set目的地(店舗::本屋);
    EXPECT_EQ(ShopData::GetSales(), 120);

    Ids({"2章-1", "FL-2"});  // FL-2 wants 売上500デル
    ShopData::SetSales("花屋", 120);
    // The gap is the wanted amount minus the sales so far: 500 - 120 = 380.
    EXPECT_EQ(ShopData::GetFlowersSalesGap(), 380);
    SaveData::ResetMainGame();
    EXPECT_EQ(ShopData::GetSales("本屋"), 0);
}

// MissionLV gives the level as text and MissionLV_R the same level as two numbers. Started and
// completed cannot be read from the size of the level alone: the ending's 0 lies below the initial
// 1-0 and still counts as started, though not as completed.
TEST_F(ShopDataTest, MissionLevelsFollowTheRoutesNextScenario) {
    struct Case {
        const char* next;  // the route's next id ("" = the route has not started)
        const char* route;
        const char* lv;
        int major, minor;
        bool started, completed;
    } cases[] = {
        {"", "FL", "1-0", 1, 0, false, false},       // no next scenario: the initial level
        {"FL-1", "FL", "1-0", 1, 0, false, false},   // no attribute: the initial level
        {"FL-2", "FL", "2-1", 2, 1, true, false},
        {"FL-3", "FL", "4-0", 4, 0, true, true},
        {"FL-NE-1", "FL", "0", 0, 0, true, false},   // a normal ending
        {"KL-3", "KL", "5-0", 5, 0, true, true},
    };
    for (const auto& c : cases) {
        // An empty next id leaves the route out of the list altogether, which is how a route that
        // has not begun is represented.
        if (*c.next) Ids({"2章-1", c.next});
        else Ids({"2章-1"});
        EXPECT_EQ(ShopData::MissionLV(c.route), c.lv) << c.next;
        const auto pair = ShopData::MissionLV_R(c.route);
        EXPECT_EQ(pair[0], c.major) << c.next;
        EXPECT_EQ(pair[1], c.minor) << c.next;
        EXPECT_EQ(ShopData::MissionStarted(c.route), c.started) << c.next;
        EXPECT_EQ(ShopData::MissionCompleted(c.route), c.completed) << c.next;
    }
    // A level without a minor part gets 0 for it, so "3" and "3-0" compare alike.
    EXPECT_EQ(ShopData::Convert2Int("3"), (std::array<int, 2>{3, 0}));
    EXPECT_EQ(ShopData::Convert2Int("2-3"), (std::array<int, 2>{2, 3}));
    Ids({"2章-1", "KL-2"});
    EXPECT_EQ(ShopData::MissionLVByShop("コリベ"), (std::array<int, 2>{3, 2}));
    EXPECT_EQ(ShopData::MissionLV_S(店舗::ゴミ山), (std::array<int, 2>{1, 0}));  // no route: nothing started

    // After the story a mission has started when the route's next scenario is in its middle.
    Ids({"BtS章-1", "FL-IF-1"});
    EXPECT_FALSE(ShopData::MissionStarted("FL"));
    Ids({"BtS章-1", "FL-IF-2"});
    EXPECT_TRUE(ShopData::MissionStarted("FL"));
}

TEST_F(ShopDataTest, AppearanceConditions) {
    struct Case {
        // An id names the next scenario, so the ones before it count as read: 1章-4 means 1章-3 is
        // read and 1章-5 is not.
        std::vector<std::string> ids;
        const char* item;
        bool offered;
        const char* why;
    } cases[] = {
        {{"2章-1", "AL-1"}, "ギター", false, "AL2-1 at 1-0"},
        {{"2章-1", "AL-5"}, "ギター", false, "AL2-1 at 2-0: the minor is short"},
        {{"2章-1", "AL-2"}, "ギター", true, "AL2-1 at 2-1"},
        {{"2章-1", "AL-1-1"}, "ギター", true, "AL2-1 at 3-1"},
        {{"1章-6"}, "アトリエ", false, "1章-3既読/1章-5未読, both read: the last term decides"},
        {{"1章-4"}, "アトリエ", true, "1章-3 read, 1章-5 not"},
        {{"1章-1"}, "アトリエ", true, "neither read: 1章-5未読 replaces the first answer"},
        {{"1章-9", "CF-2"}, "本", false, "二章&CF-1既読 in chapter one: skipped"},
        {{"2章-1", "CF-2"}, "本", true, "二章&CF-1既読 in chapter two, CF-1 read"},
        {{"2章-1", "CF-1"}, "本", false, "CF-1 not read"},
        {{"1章-4"}, "地図", true, "1章-5未読"},
        {{"1章-6"}, "地図", false, "1章-5 read, another chapter"},
        {{"2章-1"}, "地図", true, "the chapter term of chapter two"},
        {{"1章-1"}, "バラ", true, "ランダム"},
        {{"BtS章-1"}, "バラ", true, "ランダム after the story"},
        {{"1章-1"}, "耳ロボ", false, "empty condition"},
        {{"BtS章-1"}, "耳ロボ", false, "empty condition after the story"},
        {{"1章-1", "FL-IF-2"}, "大カップ", false, "BtS章& outside the after-story"},
        {{"BtS章-1", "FL-IF-1"}, "大カップ", false, "BtS章&FL-IF-2 without that next id"},
        {{"BtS章-1", "FL-IF-2"}, "大カップ", true, "BtS章&FL-IF-2"},
        {{"BtS章-1"}, "ギター", true, "after the story any other condition is on offer"},
    };
    for (const auto& c : cases) {
        Ids(c.ids);
        EXPECT_EQ(ShopData::商品追加(c.item, 店舗::花屋), c.offered) << c.why;
        // The same condition is asked again with a place that does not sell the item, to show that
        // the answer comes from the item alone. Filtering by shop is left to ItemList.
        EXPECT_EQ(ShopData::商品追加(c.item, "門"), c.offered) << c.why << " (the shop does not matter)";
    }
}

TEST_F(ShopDataTest, ItemListsKeepTheOfferedGoodsOfTheShop) {
    Ids({"1章-4"});
    EXPECT_EQ(ItemData::ItemList(店舗::なんでも屋), std::vector<std::string>{"アトリエ"});
    EXPECT_EQ(ItemData::ItemList(店舗::本屋), std::vector<std::string>{"地図"});
    EXPECT_EQ(ItemData::ItemList(店舗::ゴミ山), (std::vector<std::string>{"空き瓶", "ネジ", "歯車"}));
    // AL-2 puts the general store at 2-1, which meets the guitar's condition in the music shop.
    // CF-2 means CF-1 is read, and together with chapter two that adds 本 to the bookshop.
    Ids({"2章-1", "AL-2", "CF-2"});
    EXPECT_EQ(ItemData::ItemList(店舗::音楽屋), (std::vector<std::string>{"ギター", "CD"}));
    EXPECT_EQ(ItemData::ItemList(店舗::本屋), (std::vector<std::string>{"本", "地図"}));
}

TEST_F(ShopDataTest, HintPageIndex) {
    struct Case {
        std::vector<std::string> ids;
        // An empty optional means there is no page to show, which differs from the first page
        // "1-1" of a route that has not started.
        std::optional<std::string> index;
    } cases[] = {
        {{"2章-1", "AL-1", "KL-2"}, std::nullopt},  // AL-1 not read yet
        {{"2章-1", "AL-2"}, "1-1"},                 // the heroine's route not started: 1-0
        {{"2章-1", "AL-2", "KL-1"}, "1-2"},
        {{"2章-1", "AL-2", "KL-2"}, "3-2"},
        {{"2章-1", "AL-2", "KL-END"}, "4"},
        {{"2章-1", "AL-2", "KL-3"}, "4"},           // 5-0
    };
    for (const auto& c : cases) {
        Ids(c.ids);
        EXPECT_EQ(ShopData::HintPageIndex(), c.index) << c.ids.back();
    }
}

TEST_F(ShopDataTest, HintKeys) {
    Ids({"2章-1", "BK-2"});
    Hold("CD");
    // BK-2 requires that no CD is held, so holding one blocks it and the hint stays at the earlier
    // step, LV2-1.
    EXPECT_EQ(ShopData::Hint("BK"), "LV2-1");
    SaveData::Save<bool>("IT:Has", "CD", false);  // BK-2 (CDなし) can now be played at the bookshop
    // The rose stays held through the after-story checks below, where it decides between LV-BtS2
    // and LV-BtS1 for the bookshop.
    Hold("バラ");
    EXPECT_EQ(ShopData::Hint("BK"), "LV2-2");
    EXPECT_EQ(ShopData::HintNormal("花屋"), "LV1-0");
    EXPECT_EQ(ShopData::HintNormal("ゴミ山"), std::nullopt);

    Ids({"2章-1", "FL-1", "BK-2", "MS-2", "KL-1"});
    const std::vector<std::pair<std::string, std::string>> hints = {{"花屋", "LV1-0"}, {"本屋", "LV2-2"}};
    EXPECT_EQ(ShopData::Hints(), hints);  // the music shop's LV2-1 has no text; the heroine has no page

    // A request its chapter does not allow yet is left out: the player could not act on it.
    Ids({"2章-1", "CF-2"});
    // The parentheses keep the comma in the pair's template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(ShopData::Hints(), (std::vector<std::pair<std::string, std::string>>{}));
    Ids({"3章B-1", "CF-2"});
    EXPECT_EQ(ShopData::Hints(), (std::vector<std::pair<std::string, std::string>>{{"カフェ", "LV2-0"}}));

    Ids({"BtS章-1", "FL-IF-1"});
    EXPECT_EQ(ShopData::Hint("FL"), std::nullopt);  // not in the middle of the mission
    Ids({"BtS章-1", "FL-IF-2", "BK-IF-2"});
    EXPECT_EQ(ShopData::Hint("FL"), "LV-BtS1");
    EXPECT_EQ(ShopData::Hint("BK"), "LV-BtS2");  // BK-IF-2 can be unlocked: the rose is held
    SaveData::Save<bool>("IT:Has", "バラ", false);
    EXPECT_EQ(ShopData::Hint("BK"), "LV-BtS1");
}

using DroneTimersTest = RecordsTest;

namespace {
// Ticks are 10,000,000 to the second, so a minute is 600,000,000. The 64-bit type matters because
// a year of minutes multiplied by this is far beyond 32 bits.
constexpr std::int64_t kMinute = 60LL * 10'000'000;
// Moves the stored real-time total, not the wall clock; the drone timers are measured against that
// total.
void Wait(std::int64_t minutes) { TimeManager::Add(TimeManager::TYPE::TotalR, minutes * kMinute); }
}  // namespace

TEST_F(DroneTimersTest, SkipChargesPerChapter) {
    struct Case {
        const char* next;
        bool cleared;
        int max;
    } cases[] = {
        {"1章-1", false, 1}, {"2章-1", false, 2}, {"3章A-1", false, 3}, {"エンドA章-1", false, 3}, {"1章-1", true, 3},
    };
    for (const auto& c : cases) {
        // Without new preferences a timer stored by an earlier case could hide the full start that
        // SkipCount is checked for.
        engine::SetPrefs(engine::MakeMemoryPreferences());
        Ids({c.next});
        GameState::Setクリア済み(c.cleared);
        EXPECT_EQ(DroneTimers::SkipMax(), c.max) << c.next;
        EXPECT_EQ(DroneTimers::SkipCount(), c.max) << c.next;  // a timer never set starts full
    }
}

TEST_F(DroneTimersTest, ASkipChargeReturnsAfterThirtyMinutesAndNeverPilesUp) {
    Ids({"3章A-1"});
    Wait(600);
    EXPECT_EQ(DroneTimers::SkipCount(), 3);
    DroneTimers::SkipOnConsumed();
    EXPECT_EQ(DroneTimers::SkipCount(), 2);
    DroneTimers::SkipOnConsumed();
    DroneTimers::SkipOnConsumed();
    EXPECT_EQ(DroneTimers::SkipCount(), 0);
    EXPECT_FALSE(DroneTimers::SkipIsReady());
    // The charges are used up at this moment, so the first returns 30 minutes from here: 29
    // minutes give none, one more gives one.
    Wait(29);
    EXPECT_EQ(DroneTimers::SkipCount(), 0);
    Wait(1);
    EXPECT_EQ(DroneTimers::SkipCount(), 1);
    Wait(600);
    EXPECT_EQ(DroneTimers::SkipCount(), 3);
    // Without that reset, the 630 minutes since the charges ran out would stand for 21 half hours,
    // and taking one off would still read as three.
    DroneTimers::SkipOnConsumed();  // full charges are reset first: one use leaves two
    EXPECT_EQ(DroneTimers::SkipCount(), 2);

    Ids({"エンドC章-1"});  // the epilogue's drone is free
    // Chapter endings also allow three charges, so a use that was counted would leave one here
    // instead of two.
    DroneTimers::SkipOnConsumed();
    EXPECT_EQ(DroneTimers::SkipCount(), 2);
}

TEST_F(DroneTimersTest, FeverDroneReadiness) {
    Ids({"2章-1"});
    // A timer never set reads as zero and is over only when the clock is strictly past it, so the
    // clock has to leave zero first.
    Wait(1);
    EXPECT_TRUE(DroneTimers::FeverIsReady());  // never set
    DroneTimers::FeverOnConsumed();
    EXPECT_FALSE(DroneTimers::FeverIsReady());
    // The comparison is strict: at exactly 60 minutes the drone is not ready yet, and one minute
    // later it is.
    Wait(60);
    EXPECT_FALSE(DroneTimers::FeverIsReady());
    Wait(1);
    EXPECT_TRUE(DroneTimers::FeverIsReady());

    Ids({"1章-1"});  // in chapter one it comes once
    DroneTimers::FeverOnConsumed();
    // Even a year of waiting does not bring it back in this chapter; the explicit reset below
    // does.
    Wait(60 * 24 * 365);
    EXPECT_FALSE(DroneTimers::FeverIsReady());
    DroneTimers::FeverReset();
    EXPECT_TRUE(DroneTimers::FeverIsReady());

    // After the story: ready while the transmitter is offered at the mountain and not held.
    Ids({"BtS章-1"});
    // The timer was just reset and would say ready, so this refusal comes from the after-story
    // rule: the transmitter is not on offer without MS-IF-2.
    EXPECT_FALSE(DroneTimers::FeverIsReady());
    Ids({"BtS章-1", "MS-IF-2"});
    EXPECT_TRUE(DroneTimers::FeverIsReady());
    DroneTimers::FeverOnConsumed();  // no timer after the story
    EXPECT_TRUE(DroneTimers::FeverIsReady());
    Hold("送信機");
    EXPECT_FALSE(DroneTimers::FeverIsReady());
}

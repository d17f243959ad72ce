/*
 * Checks how scavenging stock, refill time, item choice and refusal reasons react to the clock, to
 * story progress and to the goods held. The tests set a time or a list of scenario ids, call the
 * static ScavengeState methods, then read the result back through getters or straight from the SV:
 * keys in preferences. That state outlives a single call, so the order of steps inside a test
 * matters: consuming from a full stock sets the deadline that a later ResetStockByTime compares
 * with the clock.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/TimeExtensions.h"
#include "fixtures/records/RecordsFixture.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/ScavengeState.h"

using ScavengeStateTest = RecordsTest;

namespace {
// Turns a UTC calendar time into the tick value that ResetTime returns. The result carries no UTC
// mark, so comparing it with marked text needs ToBinaryUtc first.
std::int64_t Utc(int year, int month, int day, int hour, int minute) {
    using namespace std::chrono;
    // sys_days counts from the Unix epoch in UTC, so no local offset enters; the sum has minute
    // precision and converts to microseconds without loss.
    const auto t = sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute};
    return TimeExtensions::FromUnixMicros(duration_cast<microseconds>(t.time_since_epoch()).count());
}
}  // namespace

// The expected hour is (hour / 3 + 1) * 3 in integer division: 10 gives 12, and 3 gives 6 because
// a time on a boundary moves on to the following one.
TEST_F(ScavengeStateTest, RefillsAtTheNextThreeHourBoundaryOfUtc) {
    struct Case {
        int hour, minute;
        int refillDay, refillHour;
    } cases[] = {
        {10, 40, 15, 12}, {0, 0, 15, 3}, {2, 59, 15, 3}, {3, 0, 15, 6},
        {21, 0, 16, 0},   // 24 is hour 0 of the next day
        {22, 10, 16, 0},
    };
    for (const auto& c : cases) {
        At(2026, 3, 15, c.hour, c.minute);
        ScavengeState::SetNextResetTime();
        EXPECT_EQ(ScavengeState::ResetTime(), Utc(2026, 3, c.refillDay, c.refillHour, 0)) << c.hour << ":" << c.minute;
    }
    // Stored as a date without time-zone mark.
    At(2026, 3, 15, 10, 40);
    ScavengeState::SetNextResetTime();
    EXPECT_EQ(engine::Prefs().GetString("SV:Reset"), std::to_string(Utc(2026, 3, 15, 12, 0)));
}

TEST_F(ScavengeStateTest, AnAbsentRefillTimeIsNowMarkedUtc) {
    At(2026, 3, 15, 10, 40);
    // Reading the absent time also stores it, so this call has to come before the look at
    // SV:Reset.
    EXPECT_EQ(ScavengeState::ResetTime(), Utc(2026, 3, 15, 10, 40));
    const auto stored = TimeExtensions::ParseBinaryText(engine::Prefs().GetString("SV:Reset"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, TimeExtensions::ToBinaryUtc(Utc(2026, 3, 15, 10, 40)));
}

TEST_F(ScavengeStateTest, StockIsConsumedAndRefilledWithANotice) {
    Ids({"1章-9"});
    At(2026, 3, 15, 10, 40);
    EXPECT_EQ(ScavengeState::Stock(), 3);
    EXPECT_TRUE(ScavengeState::IsMaxStock());
    for (int i = 0; i < 3; ++i) ScavengeState::Consume();
    EXPECT_EQ(ScavengeState::Stock(), 0);
    EXPECT_EQ(ScavengeState::Total(), 3);
    EXPECT_FALSE(ScavengeState::ゴミ山ストックあり());
    EXPECT_EQ(ScavengeState::ResetTime(), Utc(2026, 3, 15, 12, 0));  // set by the first scavenge only

    // One minute early nothing changes; at exactly 12:00 the stock is back, so the deadline itself
    // counts as reached.
    At(2026, 3, 15, 11, 59);
    ScavengeState::ResetStockByTime();
    EXPECT_EQ(ScavengeState::Stock(), 0);
    At(2026, 3, 15, 12, 0);
    ScavengeState::ResetStockByTime();
    EXPECT_EQ(ScavengeState::Stock(), 3);
    // The middle field matches the stock left before the refill: 0 here after three uses, 2 in the
    // midnight test after one.
    EXPECT_EQ(ScavengeState::IsWaitingFor(), "回復,0,21:00");  // 12:00 UTC is 21:00 at +9 h
    EXPECT_EQ(ScavengeState::ResetTimeString(), "21:00");

    // The next scavenge from the full stock clears the waiting notice.
    ScavengeState::Consume();
    EXPECT_EQ(ScavengeState::IsWaitingFor(), "");
    EXPECT_EQ(ScavengeState::ResetTime(), Utc(2026, 3, 15, 15, 0));
}

TEST_F(ScavengeStateTest, RefillNoticeCrossesMidnightInLocalTime) {
    At(2026, 3, 15, 22, 10);
    clock->SetOffset(-5 * 3600);
    ScavengeState::Consume();  // refill at 0:00 UTC of the 16th, 19:00 on the 15th at -5 h
    EXPECT_EQ(ScavengeState::ResetTimeString(), "19:00");
    At(2026, 3, 16, 0, 0);
    ScavengeState::ResetStockByTime();
    EXPECT_EQ(ScavengeState::IsWaitingFor(), "回復,2,19:00");
    EXPECT_EQ(ScavengeState::Stock(), 3);
}

// The stock starts full, so the reset gains nothing; a notice left from before is still wiped and
// no refill notice replaces it.
TEST_F(ScavengeStateTest, RefillOfAFullStockLeavesNoNotice) {
    ScavengeState::SetIsWaitingFor(std::string_view("解放"));
    ScavengeState::ResetStock();
    EXPECT_EQ(ScavengeState::IsWaitingFor(), "");
    EXPECT_EQ(ScavengeState::Stock(), 3);
}

// Five uses exceed the stock of three, yet neither the stock nor the total moves once the game is
// cleared.
TEST_F(ScavengeStateTest, AClearedGameScavengesWithoutLimit) {
    GameState::Setクリア済み(true);
    for (int i = 0; i < 5; ++i) ScavengeState::Consume();
    EXPECT_EQ(ScavengeState::Stock(), 3);
    EXPECT_EQ(ScavengeState::Total(), 0);
}

TEST_F(ScavengeStateTest, NextItemIsTheStoryItemOfTheGeneralStoresLevel) {
    struct Case {
        std::vector<std::string> ids;
        const char* item;  // "" = from the queue
    } cases[] = {
        {{"1章-9"}, "耳ロボ"},          // no general-store route yet: level 1-0
        {{"2章-1", "AL-2"}, ""},        // 2-1
        {{"2章-1", "AL-3"}, "うさぎロボ"},  // 2-2
        {{"2章-1", "AL-4"}, "キツネロボ"},  // 3-2
    };
    for (const auto& c : cases) {
        // Fresh preferences per case: the queue drawn on by the second case could otherwise leave
        // SV:Box behind and fail the HasKey check of the third.
        engine::SetPrefs(engine::MakeMemoryPreferences());
        Ids(c.ids);
        auto next = ScavengeState::NextItem(true);
        ASSERT_TRUE(next.has_value());
        if (*c.item) {
            EXPECT_EQ(*next, c.item);
            EXPECT_FALSE(engine::Prefs().HasKey("SV:Box"));  // the queue is left untouched
        } else {
            // The queue is shuffled, so whichever of the three goods comes first is accepted.
            EXPECT_TRUE(*next == "空き瓶" || *next == "ネジ" || *next == "歯車") << *next;
        }
    }
    // A story item already held gives way to the queue.
    Ids({"2章-1", "AL-3"});
    ItemData::Has::Set("うさぎロボ", true);
    auto next = ScavengeState::NextItem(false);
    ASSERT_TRUE(next.has_value());
    EXPECT_NE(*next, "うさぎロボ");
}

TEST_F(ScavengeStateTest, TheQueueRefillsFromTheMountainsGoodsNotHeld) {
    Ids({"2章-1", "AL-2"});
    MapState::Arrive(店舗::ゴミ山);
    ItemData::Has::Set("ネジ", true);
    auto box = ScavengeState::scavengeBoxItems();
    std::vector<std::string> sorted = box;
    // The queue order is random, so a sorted copy is compared. Strings sort by bytes, which puts
    // 歯車 before 空き瓶.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"歯車", "空き瓶"}));  // after-story goods are not offered
    EXPECT_EQ(SaveData::Load<SaveData::StringList>("SV:Box"), box);

    // Passing false only peeks: the head is returned and stays queued, which is why the next call
    // with true returns the same item.
    const std::string first = *ScavengeState::NextItem(false);
    EXPECT_EQ(first, box[0]);
    EXPECT_EQ(*ScavengeState::NextItem(true), first);  // done: taken off the queue
    EXPECT_EQ(ScavengeState::scavengeBoxItems(), std::vector<std::string>{box[1]});
    ItemData::Has::Set(box[1], true);  // held items leave the queue; an empty queue is refilled
    EXPECT_EQ(ScavengeState::scavengeBoxItems(), std::vector<std::string>{first});

    // The order is random: over a few seeds both orders of two items turn up.
    ItemData::Has::Set(box[1], false);
    bool seen[2] = {false, false};
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        engine::Random().Seed(seed);
        // A stored queue would be returned as it is for every seed; removing it forces a new
        // shuffle from the seed just set.
        SaveData::Remove("SV:Box");
        auto b = ScavengeState::scavengeBoxItems();
        ASSERT_EQ(b.size(), 2u);
        seen[b[0] == first ? 0 : 1] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(ScavengeStateTest, AfterTheStoryOnlyTheBigCup) {
    Ids({"BtS章-1"});
    EXPECT_FALSE(ScavengeState::NextItem(false).has_value());
    EXPECT_EQ(ScavengeState::DisableReason(), "スカベンジ不可");
    Ids({"BtS章-1", "FL-IF-2"});
    EXPECT_EQ(ScavengeState::NextItem(true), "大カップ");
}

TEST_F(ScavengeStateTest, OpenAndTheReasonsItRefuses) {
    Ids({"1章-4"});  // a scenario waits at the garbage mountain
    EXPECT_TRUE(ScavengeState::IsOpen());
    Ids({"1章-9"});
    EXPECT_TRUE(ScavengeState::IsOpen());
    EXPECT_FALSE(ScavengeState::DisableReason().has_value());
    EXPECT_TRUE(ScavengeState::IsEnable());

    const char* items[] = {"バラ", "ギター", "CD", "本", "地図", "空き瓶", "ネジ", "歯車"};
    for (auto item : items) SaveData::Save<bool>("IT:Has", item, true);
    EXPECT_FALSE(ScavengeState::IsOpen());
    EXPECT_EQ(ScavengeState::DisableReason(), "アイテムFULL");
    EXPECT_FALSE(ScavengeState::IsEnable());
    Ids({"1章-4"});
    EXPECT_TRUE(ScavengeState::IsOpen());  // the waiting scenario opens it even with a full bag

    // Fresh preferences drop the held goods, so the empty stock is the reason reported and not the
    // full bag.
    engine::SetPrefs(engine::MakeMemoryPreferences());
    Ids({"1章-9"});
    ScavengeState::SetStock(0);
    EXPECT_EQ(ScavengeState::DisableReason(), "ストックなし");
    Ids({"3章A-2"});  // one shop only: enabled whatever the reason
    ScavengeState::SetStock(0);
    EXPECT_TRUE(ScavengeState::IsEnable());

    // The free charge depends on the last place: with the same scenario ids it is refused after
    // the mountain and granted after the flower shop.
    MapState::SetLast(店舗::ゴミ山);
    Ids({"1章-9"});
    EXPECT_FALSE(ScavengeState::HasFreeCharge());
    MapState::SetLast(店舗::花屋);
    EXPECT_TRUE(ScavengeState::HasFreeCharge());
}

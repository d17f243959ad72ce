#include <gtest/gtest.h>

#include "app/TimeExtensions.h"
#include "fixtures/records/RecordsFixture.h"
#include "state/MapState.h"
#include "state/MoveState.h"
#include "state/TimeManager.h"
#include "story/ScenarioData.h"

using MapStateTest = RecordsTest;
using MoveStateTest = RecordsTest;

TEST_F(MapStateTest, StoredPlacesAndTheirDefaults) {
    EXPECT_EQ(MapState::目的地(), 店舗::ゴミ山);
    EXPECT_EQ(MapState::Last(), 店舗::カフェ);
    EXPECT_FLOAT_EQ(MapState::現在地点(), -10.0f);
    EXPECT_TRUE(MapState::IsOnRoad());
    EXPECT_EQ(engine::Prefs().GetString("M:Goal"), "ゴミ山");  // reading created it

    MapState::GoShop(店舗::本屋, 12.5f);
    EXPECT_TRUE(MapState::IsMoving());
    EXPECT_EQ(MapState::目的地(), 店舗::本屋);
    MapState::Arrive();
    EXPECT_TRUE(MapState::IsShop());
    MapState::ToRoad();
    EXPECT_TRUE(MapState::IsOnRoad());

    MapState::SetLast(店舗::花屋);
    EXPECT_EQ(MapState::Last(), 店舗::花屋);
    Ids({"BtS章-1"});
    EXPECT_EQ(MapState::Last(), 店舗::自転車屋);  // after the story the last shop is the bicycle shop
}

TEST_F(MapStateTest, MovementAssignmentsOfPostActions) {
    MapState::Set("目的地=本屋");
    EXPECT_EQ(MapState::目的地(), 店舗::本屋);
    EXPECT_TRUE(MapState::IsOnRoad());
    MapState::Set("場所=花屋");
    EXPECT_EQ(MapState::目的地(), 店舗::花屋);
    EXPECT_TRUE(MapState::IsShop());
    MapState::Set("場所=ロード");
    EXPECT_TRUE(MapState::IsOnRoad());
    MapState::Set("");
    MapState::Set(std::nullopt);
    MapState::Set("場所=どこか");  // no shop: reported, nothing changes
    EXPECT_EQ(MapState::目的地(), 店舗::花屋);
    EXPECT_TRUE(MapState::IsOnRoad());
}

TEST_F(MapStateTest, RestrictionTextPerSituation) {
    struct Case {
        std::vector<std::string> ids;
        const char* state;
    } cases[] = {
        {{"1章-9"}, "ゴミ山選択不可/門選択不可/自転車屋選択不可"},
        {{"2章-1"}, "門選択不可/自転車屋選択不可"},
        // the main scenario restricts the map to its own shop
        {{"3章A-2"}, "本屋のみ訪問可/門選択不可/自転車屋選択不可"},
        // the heroine without memory: the general store is closed and so is the unvisited cafe
        {{"3章A-1"}, "なんでも屋選択不可/カフェ選択不可/門選択不可/自転車屋選択不可"},
        {{"3章A-1", "CF-2"}, "なんでも屋選択不可/門選択不可/自転車屋選択不可"},
        // the epilogue opens the bicycle shop until SP-CY-EP is read
        {{"エンドC章-1", "CF-2"}, "自転車屋選択可"},
        // after the story each route's next scenario may add its own restriction
        {{"BtS章-1", "FL-IF-2"}, "花屋のみ訪問可/門選択不可/自転車屋選択不可"},
    };
    for (const auto& c : cases) {
        Ids(c.ids);
        EXPECT_EQ(MapState::State(), c.state) << c.ids[0];
    }
    Ids({"3章A-1", "CF-2"});
    ScenarioData::HasRead::Set("SP-FL", true);  // a read "SP-" scenario closes that shop
    EXPECT_EQ(MapState::State(), "なんでも屋選択不可/花屋訪問不可/門選択不可/自転車屋選択不可");
    Ids({"エンドC章-1", "CF-2"});
    ScenarioData::HasRead::Set("SP-CY-EP", true);
    EXPECT_EQ(MapState::State(), "自転車屋選択不可");
}

TEST_F(MapStateTest, ChoosingOnTheMap) {
    Ids({"2章-1"});
    EXPECT_TRUE(MapState::isActive("花屋"));
    EXPECT_FALSE(MapState::isActive("門"));
    EXPECT_FALSE(MapState::isEnable("自転車屋"));
    EXPECT_TRUE(MapState::isEnable("本屋"));
    EXPECT_FALSE(MapState::OneShopOnly());
    EXPECT_FALSE(MapState::RecommendShop().has_value());

    Ids({"3章A-2"});
    EXPECT_TRUE(MapState::OneShopOnly());
    EXPECT_EQ(MapState::RecommendShop(), "本屋");
    EXPECT_TRUE(MapState::isEnable("本屋"));
    EXPECT_FALSE(MapState::isEnable("花屋"));  // active, but only the recommended shop may be chosen

    Ids({"3章A-1", "CF-2"});
    ScenarioData::HasRead::Set("SP-FL", true);
    EXPECT_TRUE(MapState::isActive("花屋"));
    EXPECT_FALSE(MapState::isEnable("花屋"));

    Ids({"エンドC章-1", "CF-2"});
    EXPECT_TRUE(MapState::isActive("自転車屋"));
}

TEST_F(MapStateTest, TheCachedTextFollowsResets) {
    Ids({"2章-1"});
    EXPECT_EQ(MapState::State(), "門選択不可/自転車屋選択不可");
    SaveData::Save<SaveData::StringList>("SC:IDs", {"1章-9"});
    EXPECT_EQ(MapState::State(), "門選択不可/自転車屋選択不可");  // cached
    int notices = 0;
    auto id = MapState::AddListener([&] { ++notices; });
    MapState::Reset();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(MapState::State(), "ゴミ山選択不可/門選択不可/自転車屋選択不可");
    MapState::RemoveListener(id);
}

// The loop is 100 long (the garbage mountain's address); the flower shop is at 10.
TEST_F(MoveStateTest, DirectionIsTheShorterWayRoundTheLoop) {
    Ids({"1章-9"});
    EXPECT_FLOAT_EQ(MoveState::TotalDistance(), 100.0f);
    struct Case {
        float position;
        店舗 goal;
        bool right;
        float destination;
    } cases[] = {
        {90.0f, 店舗::花屋, true, 110.0f},    // right 20 < left 80
        {5.0f, 店舗::花屋, true, 10.0f},
        {30.0f, 店舗::花屋, false, 10.0f},
        {60.0f, 店舗::花屋, false, 10.0f},    // right 50 = left 50: a tie rides left
        {59.0f, 店舗::花屋, false, 10.0f},    // right 51, left 49
        {10.0f, 店舗::カフェ, false, -30.0f},  // right 60 > left 40
        {0.0f, 店舗::ゴミ山, false, 0.0f},     // already there: left 0 is not longer than right 100
    };
    for (const auto& c : cases) {
        MapState::GoShop(c.goal, c.position);
        MoveState::SetDirection();
        EXPECT_EQ(MoveState::toRight(), c.right) << c.position << " to " << ToName(c.goal);
        EXPECT_FLOAT_EQ(MoveState::destination(), c.destination) << c.position;
    }
    MapState::ToRoad();
    MoveState::SetDirection();
    EXPECT_FLOAT_EQ(MoveState::destination(), 0.0f);
}

TEST_F(MoveStateTest, RidingWrapsRoundTheLoopAndArrives) {
    Ids({"1章-9"});
    MapState::GoShop(店舗::花屋, 90.0f);
    TimeManager::Restart(TimeManager::TYPE::LastMap);
    MoveState::SetDirection();
    EXPECT_EQ(MoveState::RestTime(false), TimeExtensions::FromMinutes(20.0 / 3.0).value());
    TimeManager::Add(TimeManager::TYPE::TotalR, 7 * TimeExtensions::TicksPerMinute);  // 7 real minutes at 3
    EXPECT_TRUE(MoveState::Arrived());
    EXPECT_FLOAT_EQ(MapState::現在地点(), 11.0f);  // 111 wrapped
    EXPECT_FLOAT_EQ(MoveState::destination(), 10.0f);
    EXPECT_EQ(MoveState::RestTime(false), -TimeExtensions::FromMinutes(1.0 / 3.0).value());

    // Riding left across 0 wraps the other way.
    MapState::GoShop(店舗::カフェ, 5.0f);  // right 65, left 35
    MoveState::SetDirection();
    TimeManager::Restart(TimeManager::TYPE::LastMap);
    TimeManager::Add(TimeManager::TYPE::TotalR, 2 * TimeExtensions::TicksPerMinute);
    EXPECT_FALSE(MoveState::Arrived());
    EXPECT_FLOAT_EQ(MapState::現在地点(), 99.0f);  // 5 - 6 = -1 -> 99
    EXPECT_FLOAT_EQ(MoveState::destination(), 70.0f);
}

TEST_F(MoveStateTest, RemainingTimeRules) {
    Ids({"1章-9"});
    MapState::ToRoad();
    EXPECT_EQ(MoveState::RestTime(true), 0);
    EXPECT_FALSE(MoveState::Arrived());

    // A remaining distance of exactly zero has not arrived yet.
    MapState::GoShop(店舗::花屋, 10.0f);
    MoveState::SetDirection();
    TimeManager::Restart(TimeManager::TYPE::LastMap);
    EXPECT_EQ(MoveState::RestTime(true), 0);
    EXPECT_FALSE(MoveState::Arrived());

    // The boy alone rides at 6: 30 takes 5 real minutes.
    Ids({"2章-4"});
    MoveState::ResetSpeed();
    EXPECT_FLOAT_EQ(MoveState::speed(), 6.0f);
    MapState::GoShop(店舗::本屋, 25.0f);
    MoveState::SetDirection();
    EXPECT_EQ(MoveState::RestTime(false), 5 * TimeExtensions::TicksPerMinute);

    // A tutorial ride never arrives by time.
    Ids({"1章-1"});
    MapState::GoShop(店舗::花屋, 50.0f);
    EXPECT_EQ(MoveState::RestTime(true), TimeExtensions::MaxSpan);
    EXPECT_FALSE(MoveState::Arrived());
}

TEST_F(MoveStateTest, SpeedStaysUntilReset) {
    Ids({"1章-9"});
    EXPECT_FLOAT_EQ(MoveState::speed(), 3.0f);
    Ids({"2章-4"});
    EXPECT_FLOAT_EQ(MoveState::speed(), 6.0f);  // Ids() drops the caches; without that it would stay 3
    SaveData::Save<SaveData::StringList>("SC:IDs", {"1章-9"});
    GameState::Reset();
    EXPECT_FLOAT_EQ(MoveState::speed(), 6.0f);
    MoveState::ResetSpeed();
    EXPECT_FLOAT_EQ(MoveState::speed(), 3.0f);
}

TEST_F(MoveStateTest, NearestShopByPlainDifference) {
    struct Case {
        float position;
        店舗 shop;
    } cases[] = {
        {12.0f, 店舗::花屋},
        {17.5f, 店舗::音楽屋},  // 7.5 from both: the later shop wins
        {82.0f, 店舗::カフェ},  // the bicycle shop (80) and the gate (90) are left out
        {95.0f, 店舗::ゴミ山},
        {1.0f, 店舗::花屋},     // no wrap-around: 0 is far from 100 by plain difference
        {250.0f, 店舗::花屋},   // every distance beyond the loop's length
    };
    for (const auto& c : cases) {
        MapState::Set現在地点(c.position);
        EXPECT_EQ(MoveState::NearestShop(), c.shop) << c.position;
    }
}

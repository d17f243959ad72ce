#include <gtest/gtest.h>

#include "app/BrinwickEvent.h"
#include "fixtures/records/RecordsFixture.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/PlayerData.h"
#include "story/ScenarioData.h"

using GameStateTest = RecordsTest;

TEST_F(GameStateTest, GoalIsTheNearestGoalRowAtOrAboveTheNextMainScenario) {
    struct Case {
        const char* next;
        const char* goal;
    } cases[] = {
        {"1章-1", "[T]空き缶"},
        {"1章-2", "[T]買う"},
        {"1章-3", "[T]売る"},
        {"1章-4", "b.初スカベンジ"},
        {"1章-9", "e.町へ"},
        {"2章-1", "c.コリベミッション"},  // each chapter reads its own list
        {"2章-4", "d.充電器を探さないと"},
        {"3章A-1", "f.コリベの記憶を戻したい"},
        {"三章A-END", "x.少年ひとり"},  // an id ending in -END reads upward from the last row
        {"3章B-1", ""},                 // a list without goal rows
        {"1章-99", ""},                 // an id that is not in the list
        {"BtS章-1", ""},                // no goals in the after-story
    };
    for (const auto& c : cases) {
        Ids({c.next});
        EXPECT_EQ(GameState::Goal(), c.goal) << c.next;
    }
}

TEST_F(GameStateTest, GoalIsCachedUntilReset) {
    Ids({"1章-1"});
    EXPECT_EQ(GameState::Goal(), "[T]空き缶");
    SaveData::Save<SaveData::StringList>("SC:IDs", {"1章-4"});
    EXPECT_EQ(GameState::Goal(), "[T]空き缶");
    int notices = 0;
    auto id = GameState::AddListener([&] { ++notices; });
    GameState::Reset();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(GameState::Goal(), "b.初スカベンジ");
    GameState::RemoveListener(id);
}

TEST_F(GameStateTest, FeatureGatesPerGoal) {
    const char* features[] = {"空き缶", "買う", "売る", "話す", "出る", "ドローン", "マップ", "メニュー"};
    struct Case {
        const char* next;
        const char* held;  // item in the bag, or ""
        const char* bought;
        const char* enabled;  // one letter per feature above: 1 enabled, 0 disabled
    } cases[] = {
        {"1章-1", "", "", "10000000"},          // [T]空き缶
        {"1章-2", "", "", "01000000"},          // [T]買う, rose not yet bought
        {"1章-2", "", "バラ", "01001000"},      // [T]買う, rose bought: may leave
        {"1章-3", "", "", "00100000"},          // [T]売る
        {"1章-4", "", "", "11110111"},          // b.初スカベンジ without the ear robot
        {"1章-4", "耳ロボ", "", "11111111"},
        {"2章-4", "", "", "11110011"},          // d.充電器を探さないと: the boy is alone, no drone
        {"2章-4", "充電器", "", "11111011"},    // the charger lets him leave, still no drone
        {"3章A-1", "", "", "11111011"},         // f.コリベの記憶を戻したい: no drone
        {"1章-9", "", "", "11111111"},          // an ordinary goal
        {"BtS章-1", "", "", "11111111"},        // after the story everything is enabled
    };
    for (const auto& c : cases) {
        engine::SetPrefs(engine::MakeMemoryPreferences());
        Ids({c.next});
        if (*c.held) SaveData::Save<bool>("IT:Has", c.held, true);
        if (*c.bought) SaveData::Save<bool>("IT:Bought", c.bought, true);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(GameState::機能有効(features[i]), c.enabled[i] == '1') << c.next << " " << features[i];
    }
}

TEST_F(GameStateTest, GoalFlags) {
    Ids({"1章-1"});
    EXPECT_TRUE(GameState::IsTutorial());
    EXPECT_TRUE(GameState::空き缶チュートリアル());
    EXPECT_TRUE(GameState::なんでも屋未登場());
    Ids({"1章-4"});
    EXPECT_TRUE(GameState::スカベンジ初回());
    EXPECT_FALSE(GameState::IsTutorial());
    Ids({"2章-1"});
    EXPECT_TRUE(GameState::コリベミッション中());
    EXPECT_TRUE(GameState::コリベ正常());
    EXPECT_FALSE(GameState::なんでも屋未登場());
    Ids({"2章-4"});
    EXPECT_TRUE(GameState::少年ひとり());
    EXPECT_FALSE(GameState::コリベ正常());
    Ids({"3章A-1"});
    EXPECT_TRUE(GameState::コリベ記憶なし());
    EXPECT_FALSE(GameState::コリベ正常());
    Ids({"3章A-2"});
    EXPECT_TRUE(GameState::少年ひとり());
}

TEST_F(GameStateTest, GoalPage) {
    Ids({"1章-9"});
    EXPECT_EQ(GameState::GoalPage(), "e");
    Ids({"1章-1"});
    EXPECT_EQ(GameState::GoalPage(), "[T]空き缶");  // no "." : the whole goal
    Ids({"2章-1", "KL-2"});
    EXPECT_EQ(GameState::GoalPage(), "b");  // the heroine's mission without a hint page index
    Ids({"2章-1", "KL-2", "AL-2"});        // AL-1 read: the index is the heroine's level 3-2
    EXPECT_EQ(GameState::GoalPage(), "c_3-2");
}

TEST_F(GameStateTest, DerivedStoryFlags) {
    Ids({"1章-1"});
    EXPECT_FALSE(GameState::その後());
    EXPECT_FALSE(GameState::BtS開始済み());
    EXPECT_FALSE(GameState::IsGrownBoy());
    Ids({"3章C-1"});
    EXPECT_TRUE(GameState::IsGrownBoy());
    Ids({"エンドC章-1"});
    EXPECT_TRUE(GameState::isEpilogue());
    EXPECT_FALSE(GameState::HasEnded());
    Ids({"エンドC章-END"});
    EXPECT_TRUE(GameState::HasEnded());
    Ids({"BtS章-1", "FL-IF-1"});
    EXPECT_TRUE(GameState::その後());
    EXPECT_TRUE(GameState::BtS開始済み());
    EXPECT_TRUE(GameState::IsGrownBoy());
    Ids({"BtS章-END"});
    EXPECT_TRUE(GameState::HasEnded());

    Ids({"2章-1", "AL-2"});
    EXPECT_TRUE(GameState::スカベンジ回数カウント中());  // level 2-1
    Ids({"2章-1", "AL-1-1"});
    EXPECT_TRUE(GameState::スカベンジ回数カウント中());  // level 3-1
    Ids({"2章-1", "AL-3"});
    EXPECT_FALSE(GameState::スカベンジ回数カウント中());

    EXPECT_TRUE(GameState::IsMissionID("CF"));
    EXPECT_FALSE(GameState::IsMissionID("KL"));
}

TEST_F(GameStateTest, VisitedShops) {
    struct Case {
        std::vector<std::string> ids;
        const char* visited;  // 花屋 音楽屋 なんでも屋 本屋 カフェ 自転車屋 ゴミ山 門
    } cases[] = {
        {{"1章-6"}, "00000111"},
        {{"1章-9"}, "10000111"},                  // 1章-6 read
        {{"2章-1"}, "11000111"},                  // 1章-9 read
        {{"2章-4", "BK-2", "CF-2"}, "11111111"},  // 2章-3, BK-1 and CF-1 read
        {{"BtS章-1"}, "11111111"},                // every shop in the after-story
    };
    for (const auto& c : cases) {
        Ids(c.ids);
        for (int i = 0; i < 店舗Count; ++i)
            EXPECT_EQ(GameState::訪問済み(static_cast<店舗>(i)), c.visited[i] == '1') << c.ids[0] << " " << i;
    }
    Ids({"1章-1"});
    ScenarioData::HasRead::Set("OT-3", true);  // the general store also counts as visited after OT-3
    EXPECT_TRUE(GameState::訪問済み("なんでも屋"));
}

TEST_F(GameStateTest, ShopkeeperAway) {
    Ids({"1章-9"});
    MapState::Set目的地(店舗::なんでも屋);
    EXPECT_TRUE(GameState::店員不在());  // chapter one: the general store is not met yet
    MapState::Set目的地(店舗::花屋);
    EXPECT_FALSE(GameState::店員不在());

    Ids({"2章-3"});  // the story state of the main scenario says the bookshop is away
    MapState::Set目的地(店舗::本屋);
    EXPECT_TRUE(GameState::店員不在());
    MapState::Set目的地(店舗::なんでも屋);
    EXPECT_FALSE(GameState::店員不在());

    Ids({"2章-1", "MS-2"});  // the music shop route's next scenario is marked away
    MapState::Set目的地(店舗::音楽屋);
    EXPECT_TRUE(GameState::店員不在());
    Ids({"2章-1", "MS-1"});
    EXPECT_FALSE(GameState::店員不在());
}

TEST_F(GameStateTest, MoneyIsCappedAndAnnounced) {
    EXPECT_EQ(PlayerData::Deru(), 0);
    EXPECT_TRUE(engine::Prefs().HasKey("Deru(i)"));  // reading created it
    int notices = 0;
    auto id = PlayerData::AddListener([&] { ++notices; });
    PlayerData::SetDeru(10'000'000);
    EXPECT_EQ(PlayerData::Deru(), 9'999'999);
    EXPECT_EQ(notices, 1);
    PlayerData::SetDeru(-50);
    EXPECT_EQ(PlayerData::Deru(), -50);
    PlayerData::RemoveListener(id);
}

TEST_F(GameStateTest, MetaFlagsSurviveANewGame) {
    GameState::Setクリア済み(true);
    GameState::Setレビュー済み(true);
    EXPECT_EQ(engine::Prefs().GetString("Z:Meta"), "GameClear,Review1");
    SaveData::ResetMainGame();
    EXPECT_TRUE(GameState::クリア済み());
    EXPECT_FALSE(GameState::タブレット解放());

    engine::SetPrefs(engine::MakeMemoryPreferences());
    GameState::InitMode();
    EXPECT_FALSE(GameState::クリア済み());
    ScenarioData::HasReadEnding::Set("エンドC", true);
    GameState::Setクリア済み(false);
    GameState::InitMode();
    EXPECT_TRUE(GameState::クリア済み());
}

TEST_F(GameStateTest, TransmitterTalkEndsWhenTheTransmitterIsHeld) {
    Ids({"BtS章-1", "MS-IF-2"});
    GameState::送信機会話終了();
    EXPECT_EQ(ScenarioData::GetNextID("MS"), "MS-IF-2");
    SaveData::Save<bool>("IT:Has", "送信機", true);
    GameState::送信機会話終了();
    EXPECT_EQ(ScenarioData::GetNextID("MS"), "MS-IF-3");
}

#include <gtest/gtest.h>

#include <set>

#include "TownFixture.h"
#include "masterdata/GssDataHelper.h"
#include "masterdata/GssTable.h"
#include "state/PlayerData.h"
#include "state/ScavengeState.h"
#include "town/Player.h"
#include "town/Talker.h"

namespace {

using Row = TalkSet::Row;

// Every line of the action cells of the shipped conversation workbook.
std::set<std::string> ShippedActionLines() {
    std::set<std::string> lines;
    const auto tables = GssDataHelper::GetTableList("Story_Talk");
    if (!tables) return lines;
    for (const auto& name : *tables) {
        const GssTable* t = GssDataHelper::GetTable(name, "Story_Talk");
        if (!t) continue;
        const int column = t->GetColumnIndex("アクション");
        if (column < 0) continue;
        for (const auto& row : t->Rows()) {
            if (static_cast<std::size_t>(column) >= row.size()) continue;
            std::string cell = row[static_cast<std::size_t>(column)];
            std::size_t start = 0;
            while (start <= cell.size()) {
                auto end = cell.find('\n', start);
                if (end == std::string::npos) end = cell.size();
                std::string line = cell.substr(start, end - start);
                if (!line.empty()) lines.insert(line);
                start = end + 1;
            }
        }
    }
    return lines;
}

}  // namespace

TEST_F(TownTest, RowConditionsJoinWithAndAndOr) {
    ScenarioData::HasRead::Set("SP-FL", true);
    ItemData::Has::Set("バラ", true);
    struct Case {
        const char* actions;
        bool shown;
    } cases[] = {
        {"", true},
        {"コリベ：笑顔", true},
        {"条件：SP-FL既読＆バラ所持", true},
        {"条件：SP-FL既読＆SP-MS既読", false},
        {"条件：SP-MS既読|バラ所持", true},
        {"条件：SP-MS既読|ひまわり所持", false},
        {"条件：SP-MS未読", true},
        {"条件：ひまわりなし＆バラ所持", true},
        {"条件：ひまわり未獲得", true},
        {"条件：花屋未訪問", true},
        {"条件：花屋訪問済", false},
        {"コリベ：笑顔\n条件：SP-MS既読\n条件：SP-FL既読", false},  // only the first condition line counts
        {"条件：だれも知らない言葉", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TalkSet::matchConditions(c.actions), c.shown) << c.actions;
}

TEST_F(TownTest, EveryActionWordOfTheShippedWorkbooksRunsAndTheTalkEnds) {
    AtStory({"1章-11", "FL-1", "MS-1", "CF-1"});
    OpenTown();
    driver.Advance(2);
    const auto lines = ShippedActionLines();
    ASSERT_GT(lines.size(), 30u);
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        logs.clear();
        ASSERT_TRUE(talk()->PlaySkit({{"", "コリベ", "テスト", line}, {"", "少年", "つぎ", ""}}, "test", 0));
        ReadSkit(200);
        ASSERT_TRUE(driver.StepUntil([&] { return !talk()->playing() && talk()->queue().empty(); }, 30))
            << "the talk ended";
        bool warned = false;
        for (const auto& l : logs) warned = warned || l.find("is not defined") != std::string::npos;
        const bool known = line.rfind("ユーザー操作", 0) != 0;
        EXPECT_EQ(warned, !known);
        // Put the town back on the road for the next line.
        ScenarioData::ehonPart.reset();
        ScenarioData::additionalScenario.reset();
        ScenarioData::reading.reset();
        driver.Advance(2);
    }
}

TEST_F(TownTest, ActionsChangeWhatTheirWordsSay) {
    // Riding to the flower shop in chapter one, with nothing of the story due on the road.
    AtStory({"1章-11", "FL-1", "MS-1", "CF-1"});
    MapState::GoShop(店舗::花屋, 6);
    auto* town = OpenTown();
    driver.Advance(2);
    auto play = [&](std::vector<Row> rows) {
        talk()->PlaySkit(std::move(rows), "test", 0);
        driver.Step(2);
    };

    // Items come and go.
    play({{"", "", "", "アイテム：クローバー獲得"}, {"", "", "", "アイテム：バラなし"}});
    driver.Advance(1);
    EXPECT_TRUE(ItemData::Has::Get("クローバー"));
    EXPECT_FALSE(ItemData::Has::Get("バラ"));

    // A wait row moves on by itself after its seconds, without a tap.
    play({{"", "", "", "待機：2秒"}, {"", "コリベ", "おわり", ""}});
    driver.Advance(1.5);
    EXPECT_TRUE(OpenBalloons().empty()) << "still waiting";
    driver.Advance(1);
    ASSERT_EQ(OpenBalloons().size(), 1u);
    EXPECT_EQ(OpenBalloons()[0], "おわり");
    ReadSkit();

    // A clerk's word on the road, where no clerk stands, shows nothing and goes on.
    play({{"", "花屋", "いらっしゃい", "店員：登場"}, {"", "コリベ", "だれも、いません", ""}});
    driver.Advance(1);
    ReadSkit();
    EXPECT_FALSE(talk()->playing());

    // The scenario word inserts an unread scenario's rows and leaves a read one alone.
    ScenarioData::HasRead::Set("OT-3", true);
    play({{"", "", "", "シナリオ：OT-3"}, {"", "コリベ", "のこり", ""}});
    EXPECT_EQ(talk()->queue().size(), 1u) << "a read scenario adds nothing";
    EXPECT_FALSE(ScenarioData::additionalScenario.has_value());
    ReadSkit();

    // Stopping while riding: the ride resumes after the talk.
    ASSERT_TRUE(MapState::IsMoving());
    play({{"", "コリベ", "とまって", "シーン：停止"}, {"", "少年", "なに", ""}});
    driver.Advance(3);
    EXPECT_FALSE(MapState::IsMoving()) << "stopped on the road";
    EXPECT_NEAR(town->runSpeed(), 0, 1e-3);
    ReadSkit();
    driver.Advance(4);
    EXPECT_TRUE(MapState::IsMoving()) << "the appended resume row boarded again";
    EXPECT_GT(town->runSpeed(), 0);

    // The picture-book part opens the book over the town; a part without pages closes again at once and
    // the talk carries on (the book's own tests read real parts page by page).
    play({{"", "", "", "絵本：1章-12-ノート"}, {"", "コリベ", "よんだ", ""}});
    ASSERT_TRUE(driver.StepUntil([] { return engine::SceneManager::GetSceneByName("絵本") != nullptr; }, 3));
    ASSERT_TRUE(driver.StepUntil([] { return engine::SceneManager::GetSceneByName("絵本") == nullptr; }, 10));
    EXPECT_FALSE(ScenarioData::ehonPart.has_value()) << "the book clears the part it read";
    EXPECT_NE(engine::SceneManager::GetSceneByName("スラム"), nullptr);
    ReadSkit();

    // Money display counts the header without changing the balance.
    const int deru = PlayerData::Deru();
    play({{"", "", "", "+300D"}, {"", "コリベ", "もうけ", ""}});
    driver.Advance(1);
    EXPECT_TRUE(Find("UI/Overlay/HeaderMenu")->activeSelf()) << "the money notice";
    driver.Advance(3);
    EXPECT_FALSE(Find("UI/Overlay/HeaderMenu")->activeSelf()) << "it closes at the end of its animation";
    ReadSkit();
    EXPECT_EQ(PlayerData::Deru(), deru);
    // Every later notice plays from its start and closes too (the talk waits for it).
    play({{"", "", "", "+50D"}, {"", "コリベ", "もうけ", ""}});
    driver.Advance(1);
    EXPECT_TRUE(Find("UI/Overlay/HeaderMenu")->activeSelf()) << "the second notice";
    driver.Advance(3);
    EXPECT_FALSE(Find("UI/Overlay/HeaderMenu")->activeSelf()) << "the second notice closes";
    EXPECT_LT(ReadSkit(), 80) << "the talk goes on after it";
}

TEST_F(TownTest, AnUnknownWordIsWarnedAboutWithItsSheetAndRowAndTheRowIsShown) {
    AtStory({"1章-11", "FL-1", "MS-1", "CF-1"});
    OpenTown();
    driver.Advance(2);
    talk()->PlaySkit({{"", "少年", "まえ", ""}, {"", "コリベ", "ふしぎ", "ふしぎな：ことば"}}, "Story_Talk/test", 0);
    driver.Advance(1);
    Tap("UI/Talk/TapScreen");
    driver.Advance(1);
    ASSERT_EQ(OpenBalloons().size(), 1u);
    EXPECT_EQ(OpenBalloons()[0], "ふしぎ");
    EXPECT_TRUE(Logged("Story_Talk/test / row 2: action ふしぎな：ことば is not defined."));
    ReadSkit();
    EXPECT_FALSE(talk()->playing()) << "the player still gets through";
}

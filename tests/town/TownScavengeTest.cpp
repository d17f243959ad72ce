// Scavenging in the real town with the shipped story: the boy alone at the garbage mountain says his
// lines, digs his ten taps without finding anything, searches on by himself and turns the page into
// the story's picture book; the map's pile shows what is left to dig and when it refills.
#include <gtest/gtest.h>

#include <set>

#include "TownFixture.h"
#include "state/ScavengeState.h"
#include "town/ScavengeMode.h"
#include "town/TownViewUtil.h"
#include "views/ExclusionGroup.h"

namespace {

constexpr const char* kScavengeButton = "UI/Main/BottomFrame/Slot/BottomMenu/ScavengeMenu/スカベンジボタン";
constexpr const char* kMode = "UI/Mode/ScavengeMode";
constexpr const char* kMap = "UI/Main/BottomFrame/Slot/BottomMenu/Map";

}  // namespace

TEST_F(TownTest, AloneTheBoySaysHisLinesDigsTenTapsAndSearchesOnIntoTheStory) {
    AtStory({"2章-6"});
    ReadPendingBooks();
    MapState::Arrive(店舗::ゴミ山);
    ASSERT_TRUE(GameState::少年ひとり()) << "2章-6 is the boy alone, looking for the charger";
    ASSERT_FALSE(ItemData::Has::Get("充電器"));
    const int stock = ScavengeState::Stock();
    OpenTown();
    driver.Advance(1.5);
    ReadSkit();
    driver.Advance(2);

    // The shipped scene, line by line: the boy's lines, one hand-over to the player's digging.
    const auto skit = SlumText::ScenarioSkit("ゴミ山/ID/2章-6");
    ASSERT_TRUE(skit.has_value());
    std::vector<std::string> said;
    std::size_t digAt = skit->size();
    for (std::size_t i = 0; i < skit->size(); ++i) {
        if ((*skit)[i].size() > 3 && (*skit)[i][3] == "ユーザー操作：スカベンジ") digAt = i;
        else said.push_back(RecordSheets::Localized((*skit)[i][2]));
    }
    ASSERT_LT(digAt, skit->size()) << "the scene hands the digging to the player";
    ASSERT_GE(said.size(), 3u);

    ASSERT_TRUE(Tap(kScavengeButton));
    auto* mode = Find(kMode)->GetComponent<ScavengeMode>();
    ASSERT_TRUE(driver.StepUntil([&] { return mode->gameObject().activeSelf(); }, 5)) << "the mode opens";
    engine::GameObject* boyBalloon = mode->_fukidasiBoy;
    engine::GameObject* tapScreen = mode->_tapScreen;

    auto readLine = [&](const std::string& line) {
        ASSERT_TRUE(driver.StepUntil([&] { return tapScreen->activeSelf(); }, 5)) << line;
        EXPECT_TRUE(boyBalloon->activeSelf());
        EXPECT_EQ(TownViewUtil::LabelText(boyBalloon, "Text"), line);
        EXPECT_FALSE(mode->_kolibe->gameObject().activeSelf()) << "Kolibe is not there";
        EXPECT_FALSE(mode->_fukidasi->activeSelf());
        EXPECT_FALSE(mode->guidanceActive());
        driver.Advance(2);
        EXPECT_TRUE(tapScreen->activeSelf()) << "each line waits for the player's tap";
        ASSERT_TRUE(Tap(std::string(kMode) + "/TapScreen"));
    };
    std::size_t next = 0;
    for (; next < digAt; ++next) readLine(said[next]);

    // Ten counted taps: the pile shakes, the boy digs, but alone he finds nothing.
    ASSERT_TRUE(driver.StepUntil([&] { return mode->guidanceActive(); }, 3)) << "the guidance asks for digging";
    driver.Advance(1);
    int taps = 0;
    for (; taps < 30 && mode->guidanceActive(); ++taps) {
        ASSERT_TRUE(Tap(std::string(kMode) + "/ゴミ山"));
        driver.Advance(1.05);
    }
    EXPECT_EQ(taps, 10) << "ten counted taps hand back to the scene";
    EXPECT_FALSE(mode->_clearPose->gameObject().activeSelf()) << "no find by hand";
    EXPECT_EQ(ItemData::Has::Count(), 0);
    EXPECT_EQ(ScavengeState::Stock(), stock);

    for (; next < said.size(); ++next) readLine(said[next]);

    // The frantic search: the digging boy jumps about faster and faster, the screen whitens, and the page
    // turns to the picture book with the charger in the bag.
    std::set<std::string> places;
    bool whitened = false;
    ASSERT_TRUE(driver.StepUntil(
        [&] {
            for (const auto& c : mode->_shopView->children())
                if (c->activeSelf() && c->name().find("少年") != std::string::npos) places.insert(c->name());
            whitened = whitened || mode->effectWeight() > 0.5f;
            return engine::SceneManager::GetSceneByName("絵本") != nullptr;
        },
        20))
        << "the page turns to the picture book";
    EXPECT_GT(places.size(), 5u) << "the boy digs all over the pile";
    EXPECT_TRUE(whitened);
    EXPECT_TRUE(ItemData::Has::Get("充電器"));
    EXPECT_TRUE(ScenarioData::HasReadScenario("2章-6"));
    EXPECT_EQ(ScavengeState::Stock(), stock) << "the story's search spends no stock";
}

TEST_F(TownTest, TheMapsPileShowsTheStockAndTheTimeItRefillsAt) {
    AtStory({"3章A-1"});
    ReadPendingBooks();
    MapState::Arrive(店舗::自転車屋);
    MapState::ToRoad();
    // 10:40 UTC, two digs spent: one left, the pile refills at 12:00 UTC.
    constexpr std::int64_t kDay = 1'767'225'600'000'000LL;
    driver.clock().Set(kDay + (10 * 3600 + 40 * 60) * 1'000'000LL);
    ScavengeState::SetStock(3);
    ScavengeState::Consume();
    ScavengeState::Consume();
    ScavengeState::SetIsWaitingFor(std::nullopt);
    ASSERT_EQ(ScavengeState::Stock(), 1);
    OpenTown();
    driver.Advance(2);
    ReadSkit();
    driver.Advance(1);

    const std::string place = std::string(kMap) + "/MAPゴミ山";
    ASSERT_TRUE(Find(place)->activeInHierarchy()) << "the map is up";
    auto* stock = Find(place + "/ScavengeStock")->GetComponent<ScavengeStockView>();
    ASSERT_TRUE(stock->gameObject().activeInHierarchy()) << "the pile stands on the mountain's place";
    EXPECT_EQ(stock->_trashDump->index(), 1);
    ASSERT_TRUE(stock->_timerView->activeInHierarchy());
    EXPECT_EQ(TownViewUtil::LabelText(stock->_timerViewText, stock->_timerViewText->name()), ScavengeState::ResetTimeString());
    EXPECT_FALSE(ScavengeState::ResetTimeString().empty());

    // Past the boundary the pile refills while the map is shown, and the timer goes.
    driver.clock().Set(kDay + (12 * 3600 + 1 * 60) * 1'000'000LL);
    driver.Advance(1.5);
    EXPECT_EQ(ScavengeState::Stock(), ScavengeState::MAX);
    EXPECT_EQ(stock->_trashDump->index(), ScavengeState::MAX);
    EXPECT_FALSE(stock->_timerView->activeInHierarchy());

    // The pile does not take the place's taps: the mountain is chosen as before.
    ASSERT_TRUE(Tap(place));
    EXPECT_EQ(MapState::目的地(), 店舗::ゴミ山);
}

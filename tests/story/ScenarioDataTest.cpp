/*
 * Checks the rules that move the story on: what record an id yields, which scenarios can be read
 * at a given moment, and what finishing one does to the save. Tests store the next ids, at most
 * one per route, then set the bag, money, sales or place and ask ScenarioData. The chapter follows
 * from the Main id in that list, so replacing the list is enough to move a test to another
 * chapter. SetNextScenario picks a scenario and remembers it as being read; EndReading then
 * finishes it and advances its route, which can bring on a chapter change or an ending.
 * Preferences, map and reading state are reached through static calls, so a test that changes them
 * midway sees the effect in its later checks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Analytics.h"
#include "app/BrinwickEvent.h"
#include "app/TimeExtensions.h"
#include "fixtures/records/RecordsFixture.h"
#include "platform/Log.h"
#include "services/AnalyticsRecorder.h"
#include "state/ItemData.h"
#include "state/PlayerData.h"
#include "state/RecordText.h"
#include "state/ScavengeState.h"
#include "state/ShopData.h"
#include "state/TimeManager.h"
#include "story/ScenarioData.h"

namespace {

// Writes the possession flag straight into the save under IT:Has instead of going through
// ItemData::Has::Set. The condition checks and ItemData::Has::Get read the same flag.
void Hold(const char* item, bool on = true) {
    SaveData::Save<bool>("IT:Has", item, on);
}

// Keeps the order of the list, so comparing the result also checks the sequence of the scenarios.
std::vector<std::string> IdsOf(const std::vector<Scenario>& list) {
    std::vector<std::string> ids;
    for (const auto& s : list) ids.push_back(s.id);
    return ids;
}

// Adds an analytics recorder to the records fixture, so that a test can check the events a command
// sends as well as the state it leaves.
class ScenarioTest : public RecordsTest {
  protected:
    void SetUp() override {
        RecordsTest::SetUp();
        auto recorder = std::make_unique<AnalyticsRecorder>();
        // The pointer has to be taken before the move below, which leaves the local unique_ptr
        // empty.
        events = recorder.get();
        Analytics::SetSink(std::move(recorder));
    }
    void TearDown() override { Analytics::SetSink(nullptr); }

    // Matches name, parameter and value exactly, anywhere in the recorded list. A hit says that
    // the event was sent at some time, not that the last call sent it; call events->Clear() first
    // to look at one call alone.
    bool Sent(const char* name, const char* param, const std::string& value) const {
        const AnalyticsEvent e{name, param, value};
        return std::find(events->Events().begin(), events->Events().end(), e) != events->Events().end();
    }

    // Not owned: the recorder belongs to Analytics once SetUp has handed it over, so this must not
    // be used after TearDown has replaced the sink.
    AnalyticsRecorder* events = nullptr;
};

}  // namespace

// --- the scenario record --------------------------------------------------------------------------------

TEST_F(ScenarioTest, RecordsBuiltFromTheListSheets) {
    // The index counts within the scenario's own list, with an offset for some chapters: 3章B-1
    // stands at 300 and 三章B-END one after it at 301. FL-2 and FL-IF-2 share the table title 花屋 but
    // are looked up in different sheets, so both have index 1. For the absent FL-9 the index is
    // -1, and the entry after that position is the first one, FL-1.
    struct Case {
        const char* id;
        const char* route;
        const char* table;
        const char* list;
        const char* category;
        const char* next;
        int index;
    } cases[] = {
        {"1章-1", "Main", "一章", "リスト/-/一章", "ロード", "1章-2", 0},
        {"1章-9", "Main", "一章", "リスト/-/一章", "音楽屋", "2章-1",
         6},  // chapters one to 3A share one list
        {"3章A-2", "Main", "三章A", "リスト/-/三章A", "本屋", "三章A-END", 212},
        {"3章B-1", "Main", "三章B", "リスト/-/三章B", "ロード", "三章B-END", 300},
        {"三章B-END", "Main", "三章B", "リスト/-/三章B", "", "3章B-1", 301},  // -END: the list's length
        {"BtS章-2", "Main", "BtS章", "リスト_BtS/-/BtS章", "ロード", "BtS章-END", 801},
        {"FL-2", "FL", "花屋", "リスト/-/花屋", "花屋", "FL-3", 1},
        {"FL-IF-2", "FL", "花屋", "リスト_BtS/-/花屋", "花屋", "花屋-END", 1},
        {"KL-1", "KL", "コリベ", "リスト/-/コリベ", "ロード", "KL-2", 0},
        {"OT-3", "OT", "条件", "リスト/-/条件", "なんでも屋", "OT-4", 2},
        {"FL-9", "FL", "花屋", "リスト/-/花屋", "", "FL-1",
         -1},  // absent: followed by the list's first entry
    };
    for (const auto& c : cases) {
        const Scenario s{c.id};
        EXPECT_EQ(s.routeID, c.route) << c.id;
        EXPECT_EQ(s.tableTitle, c.table) << c.id;
        EXPECT_EQ(s.listSheet(), c.list) << c.id;
        EXPECT_EQ(s.category, c.category) << c.id;
        EXPECT_EQ(s.nextScenario(), c.next) << c.id;
        EXPECT_EQ(s.indexInChapter(), c.index) << c.id;
    }
}

TEST_F(ScenarioTest, AttributesAndNumbers) {
    // An attribute that is not there gives nullopt, unless the caller passes a second argument to
    // be returned in its place.
    const Scenario a{"3章A-2"};
    EXPECT_EQ(a.attr("マップ"), "選択制限");
    EXPECT_EQ(a.attr("解放"), "エンドA章-1");
    EXPECT_EQ(a.attr("ない"), std::nullopt);
    EXPECT_EQ(a.attr("ない", "既定"), "既定");

    const Scenario sales{"2章-2"};  // a sales condition gets the trigger of a fulfilled condition
    EXPECT_EQ(sales.salesCondition(), 5000);
    EXPECT_EQ(sales.trigger(), "条件達成時");
    EXPECT_EQ(Scenario("1章-3").trigger(), "条件達成時");  // バラ売却
    EXPECT_EQ(Scenario("1章-2").trigger(), "購入");
    EXPECT_EQ(Scenario("OT-3").trigger(), "条件達成時");  // 1000D所持
    // The two getters report absence differently: no trigger is nullopt, while no sales condition
    // is 0.
    EXPECT_EQ(Scenario("OT-6").trigger(), std::nullopt);
    EXPECT_EQ(Scenario("OT-6").salesCondition(), 0);

    // Being in the middle takes a number above 1 outside the normal-end branch: FL-2 qualifies,
    // FL-1 does not, and FL-NE-2 does not despite its number 2. An id without a number, such as
    // KL-END, counts as 0.
    struct Case {
        const char* id;
        int number;
        bool middle, normalEnd;
    } cases[] = {
        {"FL-1", 1, false, false},   {"FL-2", 2, true, false},    {"FL-NE-2", 2, false, true},
        {"KL-END", 0, false, false}, {"AL-1-1", 1, false, false}, {"3章A-2", 2, true, false},
    };
    for (const auto& c : cases) {
        const Scenario s{c.id};
        EXPECT_EQ(s.idNumber(), c.number) << c.id;
        EXPECT_EQ(s.inMiddle(), c.middle) << c.id;
        EXPECT_EQ(s.isNormalEnd(), c.normalEnd) << c.id;
    }
    EXPECT_TRUE(Scenario("エンドA章-1").isEnding());
    EXPECT_EQ(Scenario("1章-1").initialState(), "少年：立ち");
    EXPECT_EQ(Scenario("1章-4").initialState(), std::nullopt);  // no conversation sheet

    EXPECT_EQ(Scenario("1章-5").skitSheet(), "絵本/ID/1章-5");
    EXPECT_EQ(Scenario("FL-1").skitSheet(), "花屋/ID/FL-1");
    // From here on the next main scenario is in the BtS chapter. The flower shop's sheet now comes
    // from 店会話 and the suffix is _BtS, while the path of 1章-5 is the same as before.
    RecordsTest::Ids({"BtS章-1", "FL-IF-1"});
    EXPECT_EQ(Scenario("FL-IF-1").skitSheet(), "店会話/花屋/FL-IF-1");
    EXPECT_EQ(Scenario("FL-IF-1").sheetSuffix(), "_BtS");
    EXPECT_EQ(Scenario("1章-5").skitSheet(), "絵本/ID/1章-5");  // the picture book keeps its sheets
}

// --- queries ----------------------------------------------------------------------------------------------

TEST_F(ScenarioTest, AFreshSaveStartsAtTheFirstScenario) {
    // Has to run before the first query: NextIDs() stores the starting id 1章-1 when the save has
    // none, so the key exists from then on.
    EXPECT_FALSE(engine::Prefs().HasKey("SC:IDs"));
    EXPECT_EQ(ScenarioData::NextIDs(), std::vector<std::string>{"1章-1"});
    EXPECT_EQ(engine::Prefs().GetString("SC:IDs"), "1章-1");
    EXPECT_EQ(ScenarioData::chapter(), 章::一章);
    EXPECT_TRUE(ScenarioData::IsStarting());
    ScenarioData::SetNextID("FL-1");
    // The main route is still at 1章-1, but a second route in the list is enough to end the
    // starting state.
    EXPECT_FALSE(ScenarioData::IsStarting());
    EXPECT_EQ(ScenarioData::MissionList(), (std::vector<std::string>{"Main", "FL"}));
    EXPECT_EQ(ScenarioData::GetNextID("FL"), "FL-1");
    // A route that has not started gives an empty string, not an error.
    EXPECT_EQ(ScenarioData::GetNextID("MS"), "");
    EXPECT_TRUE(ScenarioData::ExistsInNextIDs("FL"));  // a substring of the joined list
    EXPECT_FALSE(ScenarioData::ExistsInNextIDs("BtS章"));
}

TEST_F(ScenarioTest, ChapterAndStoryStateComeFromTheNextMainScenario) {
    const std::pair<const char*, 章> table[] = {
        {"1章-9", 章::一章},
        {"2章-1", 章::二章},
        {"3章A-1", 章::三章A},
        {"3章C-1", 章::三章C},
        {"エンドB章-1", 章::エンドB章},
        {"BtS章-2", 章::BtS章},
    };
    for (auto [id, chapter] : table) {
        // FL-1 is put in front on purpose: code that took the first stored id instead of the one
        // on the Main route would fail here.
        RecordsTest::Ids({"FL-1", id});
        EXPECT_EQ(ScenarioData::chapter(), chapter) << id;
        EXPECT_EQ(ScenarioData::NextMainID(), id);
    }
    RecordsTest::Ids({"2章-3"});
    EXPECT_EQ(ScenarioData::StoryState(), "本屋不在");
}

TEST_F(ScenarioTest, HasReadIsThePositionBeforeTheRoutesNextScenario) {
    // For these routes the read state is worked out from positions and not from a mark per
    // scenario. With FL-3 stored, FL-2 lies before it and counts as read, while FL-3 itself is
    // still to come. Moving a route's next id therefore changes what counts as read on that route.
    RecordsTest::Ids({"2章-1", "FL-3"});
    EXPECT_TRUE(ScenarioData::HasReadScenario("FL-2"));
    EXPECT_FALSE(ScenarioData::HasReadScenario("FL-3"));
    EXPECT_TRUE(ScenarioData::HasReadScenario("1章-9"));  // the previous chapter
    EXPECT_FALSE(ScenarioData::HasReadScenario("2章-1"));
    EXPECT_FALSE(ScenarioData::HasReadScenario("MS-1"));  // route not started
    EXPECT_FALSE(ScenarioData::HasReadScenario("OT-1"));  // condition scenarios keep a flag
    ScenarioData::HasRead::Set("OT-1", true);
    EXPECT_TRUE(ScenarioData::HasReadScenario("OT-1"));
}

TEST_F(ScenarioTest, ConditionParts) {
    RecordsTest::Ids({"2章-1", "FL-3"});
    Hold("バラ");
    // Money and sales both start one below the limits used further down, 1000 and 5000, so that
    // raising each by one shows that the limit itself is enough.
    PlayerData::SetDeru(999);
    ShopData::SetSales("なんでも屋", 4999);
    // The player stands in なんでも屋 while the scenario atFlowers belongs to 花屋. This keeps two rules
    // apart: 到着 looks at where the player is, 売却 at the shop of the scenario passed in.
    MapState::Arrive(店舗::なんでも屋);
    ItemData::HasSold::Set("CD", 店舗::花屋);
    ScenarioData::HasReadEnding::Set("エンドA", true);
    ScenarioData::HasReadEnding::Set("エンドA", true);
    const Scenario atFlowers{"FL-1"};  // category 花屋
    const Scenario sales{"2章-2"};     // 売上5000デル

    struct Case {
        const char* part;
        const Scenario& scenario;
        bool holds;
    } cases[] = {
        {"1000D所持", atFlowers, false},
        {"999D所持", atFlowers, true},
        {"バラ所持", atFlowers, true},
        {"CD所持", atFlowers, false},  // "CD" is an item, not an amount
        {"バラなし", atFlowers, false},
        {"CDなし", atFlowers, true},
        {"CD売却", atFlowers, true},
        {"バラ売却", atFlowers, false},
        {"CD売却", sales, false},  // sold at the flower shop, not at the scenario's shop
        {"FL-2既読", atFlowers, true},
        {"FL-3既読", atFlowers, false},
        {"FL-2未読", atFlowers, false},
        {"FL-3未読", atFlowers, true},
        {"FL-2読", atFlowers, false},  // neither read nor unread
        {"FL-3解放", atFlowers, true},
        {"FL-2解放", atFlowers, false},
        {"FL解放", atFlowers, false},  // exactly that id
        {"売上5000デル", sales, false},
        {"なんでも屋到着", atFlowers, true},
        {"花屋到着", atFlowers, false},
        {"エンド1種", atFlowers, true},
        {"エンド2種", atFlowers, false},  // one ending however often reached
        {"コリベ記憶なし", atFlowers, false},
        {"なにか", atFlowers, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScenarioData::matchCondition(c.part, c.scenario), c.holds) << c.part;

    // Each value now reaches its limit: 4999 becomes 5000, 999 becomes 1000, and a second,
    // different ending brings the count from 1 to 2.
    ShopData::SetSales("なんでも屋", 5000);
    PlayerData::SetDeru(1000);
    ScenarioData::HasReadEnding::Set("エンドB", true);
    EXPECT_TRUE(ScenarioData::matchCondition("売上5000デル", sales));
    EXPECT_TRUE(ScenarioData::matchCondition("1000D所持", atFlowers));
    EXPECT_TRUE(ScenarioData::matchCondition("エンド2種", atFlowers));
    MapState::ToRoad();
    EXPECT_FALSE(ScenarioData::matchCondition("なんでも屋到着", atFlowers));  // not at the shop
}

TEST_F(ScenarioTest, AWholeConditionNeedsEveryPart) {
    RecordsTest::Ids({"2章-1"});
    EXPECT_FALSE(ScenarioData::CanUnlock("OT-2"));  // CD所持
    // OT-2 is refused before this line and accepted after it with nothing else changed, so the CD
    // alone decides.
    Hold("CD");
    EXPECT_TRUE(ScenarioData::CanUnlock("OT-2"));
    EXPECT_TRUE(ScenarioData::CanUnlock("FL-1"));  // no condition
    // OT-3 is 1000D所持/花屋到着: both parts.
    PlayerData::SetDeru(1000);
    // The money is there but the player has not arrived. Arriving completes the condition, and
    // dropping to 999 breaks it again: a condition is judged on the present state, and having held
    // once does not count.
    EXPECT_FALSE(ScenarioData::CanUnlock("OT-3"));
    MapState::Arrive(店舗::花屋);
    EXPECT_TRUE(ScenarioData::CanUnlock("OT-3"));
    PlayerData::SetDeru(999);
    EXPECT_FALSE(ScenarioData::CanUnlock("OT-3"));
}

TEST_F(ScenarioTest, WithoutHerMemoryOnlyThatConditionHolds) {
    RecordsTest::Ids({"3章A-1"});  // goal f.コリベの記憶を戻したい
    // The CD is in the bag for the whole test, so OT-2 is missing below because of the lost memory
    // and not because of the item.
    Hold("CD");
    const auto readable = IdsOf(ScenarioData::ReadableScenarios());
    EXPECT_NE(std::find(readable.begin(), readable.end(), "OT-1"), readable.end());  // コリベ記憶なし
    EXPECT_EQ(std::find(readable.begin(), readable.end(), "OT-2"), readable.end());  // CD所持 fails now
    EXPECT_FALSE(ScenarioData::matchCondition("CD所持", Scenario("OT-2")));

    // The bag is unchanged; only the next main scenario differs. In chapter 2 both answers turn
    // round, which shows that the memory state follows from the story position.
    RecordsTest::Ids({"2章-1"});
    EXPECT_FALSE(ScenarioData::matchCondition("コリベ記憶なし", Scenario("OT-1")));
    EXPECT_TRUE(ScenarioData::matchCondition("CD所持", Scenario("OT-2")));
}

TEST_F(ScenarioTest, ChapterRestriction) {
    // A text matches when it is part of the current chapter's name, so 三章 covers 三章A and 三章C
    // alike, and 以外 turns the match round. An empty text, like nullopt below, sets no restriction.
    struct Case {
        const char* next;
        const char* text;
        bool holds;
    } cases[] = {
        {"3章A-1", "三章A以外", false},  {"3章B-1", "三章A以外", true}, {"3章C-1", "三章", true},
        {"3章A-1", "三章", true},        {"2章-1", "三章", false},      {"エンドA章-1", "エンド", true},
        {"エンドC章-1", "エンド", true}, {"BtS章-1", "エンド", false},  {"1章-1", "", true},
    };
    for (const auto& c : cases) {
        RecordsTest::Ids({c.next});
        EXPECT_EQ(ScenarioData::matchChapter(std::string_view(c.text)), c.holds) << c.next << " " << c.text;
    }
    EXPECT_TRUE(ScenarioData::matchChapter(std::nullopt));
}

TEST_F(ScenarioTest, ReadableScenariosInTheirOrder) {
    // KL-1 is stored after FL-1 but expected before it: the list is not simply the stored order. A
    // change to the ordering shows up here, since the whole sequence is compared.
    RecordsTest::Ids({"2章-1", "FL-1", "KL-1", "MS-1"});
    Hold("バラ");
    // Main, the heroine, the id list (without repeats), then the condition list in sheet order.
    EXPECT_EQ(IdsOf(ScenarioData::ReadableScenarios()),
              (std::vector<std::string>{"2章-1", "KL-1", "FL-1", "MS-1", "OT-5", "SP-FL", "SP-CY-EP"}));
    EXPECT_TRUE(ScenarioData::hasUnreadScenario());

    // The boy alone: only the main story and nothing of the condition list.
    RecordsTest::Ids({"2章-4", "FL-1", "KL-1"});
    EXPECT_EQ(IdsOf(ScenarioData::ReadableScenarios()), std::vector<std::string>{"2章-4"});

    // A read condition scenario drops out; one readable any number of times stays.
    RecordsTest::Ids({"2章-1"});
    Hold("CD");
    ScenarioData::EndReading("OT-2");
    ScenarioData::EndReading("SP-FL");
    auto ids = IdsOf(ScenarioData::ReadableScenarios());
    EXPECT_NE(std::find(ids.begin(), ids.end(), "OT-2"), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), "SP-FL"), ids.end());
    // Finishing OT-2 leaves no read mark, which is why it was still listed above, while SP-FL was
    // gone after the same call.
    EXPECT_FALSE(ScenarioData::HasRead::Get("OT-2"));
}

TEST_F(ScenarioTest, AnIdWithASlashIsLoggedAtEveryListing) {
    std::vector<std::string> errors;
    // The sink captures the local vector by reference, so it must not stay installed beyond this
    // test.
    auto previous = engine::SetLogSink([&](engine::LogLevel level, std::string_view m) {
        if (level == engine::LogLevel::Error) errors.emplace_back(m);
    });
    RecordsTest::Ids({"1章-1", "FL-1/FL-2"});
    ScenarioData::ReadableScenarios();
    // Choosing the scene lists the readable scenarios too, so this call logs the same id a second
    // time and brings the count to two.
    ScenarioData::NextScene();
    // The old sink goes back before the ASSERT, because a failing ASSERT leaves the test at once
    // and would skip any restoring after it.
    engine::SetLogSink(previous);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].starts_with("Scenario ID Contains \"/\"")) << errors[0];
}

TEST_F(ScenarioTest, SceneChoice) {
    // The last two rows share a result: a next scenario that is neither a picture-book page nor an
    // ending leads to スラム.
    const std::pair<std::vector<std::string>, const char*> table[] = {
        {{"1章-5"}, "絵本"},
        {{"エンドA章-1"}, "エンディング"},
        {{"1章-4"}, "スラム"},
        {{"1章-6"}, "スラム"},
    };
    for (const auto& [ids, scene] : table) {
        RecordsTest::Ids(ids);
        EXPECT_EQ(ScenarioData::NextScene(), scene) << ids[0];
    }
}

TEST_F(ScenarioTest, ScenarioForAMoment) {
    RecordsTest::Ids({"1章-1"});
    MapState::ToRoad();
    EXPECT_EQ(ScenarioData::NextScenario(std::nullopt)->id, "1章-1");  // on the road: category ロード
    EXPECT_EQ(ScenarioData::NextScenario(std::string_view("乗車前"))->id,
              "1章-1");  // moments are no triggers
    // 1章-1 is found on the road with no moment given, but not for a real trigger such as 購入, nor
    // when another category, 花屋, is asked for.
    EXPECT_FALSE(ScenarioData::HasNextScenario(std::string_view("購入")));
    EXPECT_FALSE(ScenarioData::HasNextScenario(std::nullopt, std::string_view("花屋")));

    RecordsTest::Ids({"1章-2"});  // 花屋, 契機：購入
    MapState::Arrive(店舗::花屋);
    // The shop is right but the moment is wrong: 1章-2 waits for a purchase, so a visit does not
    // start it.
    EXPECT_FALSE(ScenarioData::HasNextScenario(std::string_view("訪問時")));
    EXPECT_EQ(ScenarioData::NextScenario(std::string_view("購入"))->id, "1章-2");
    // Makes the same choice as NextScenario, but returns the sheet to play and remembers the id as
    // being read. EndReading() without an argument depends on that id.
    EXPECT_EQ(ScenarioData::SetNextScenario(std::string_view("購入")), "花屋/ID/1章-2");
    EXPECT_EQ(ScenarioData::ReadingId(), "1章-2");

    // Arriving again at the shop one just left: no arrival scenario.
    RecordsTest::Ids({"1章-6"});
    MapState::SetLast(店舗::花屋);
    MapState::Arrive(店舗::花屋);
    EXPECT_FALSE(ScenarioData::HasNextScenario(std::string_view("訪問時")));
    EXPECT_FALSE(ScenarioData::HasNextScenario(std::nullopt));
    // Only the last shop changes here, not the present one. That alone makes 1章-6 available, so
    // the block above came from both being 花屋.
    MapState::SetLast(店舗::音楽屋);
    EXPECT_EQ(ScenarioData::NextScenario(std::string_view("訪問時"))->id, "1章-6");

    // A picture-book scenario wins at any moment.
    RecordsTest::Ids({"1章-5"});
    EXPECT_EQ(ScenarioData::NextScenario(std::string_view("購入"))->id, "1章-5");

    // An item's own moment when nothing plays at the plain one.
    RecordsTest::Ids({"1章-9", "FL-1"});
    EXPECT_EQ(ScenarioData::SetNextScenario(std::string_view("購入"), std::string_view("バラ")),
              std::nullopt);
    // A choice that finds nothing leaves no reading id, although 1章-2 was chosen earlier in this
    // test.
    EXPECT_EQ(ScenarioData::ReadingId(), std::nullopt);
}

TEST_F(ScenarioTest, SalesTargetMakesAScenarioReadable) {
    RecordsTest::Ids({"2章-2"});
    MapState::Arrive(店舗::なんでも屋);
    ShopData::SetSales("なんでも屋", 4999);
    EXPECT_FALSE(ScenarioData::HasNextScenario(std::string_view("条件達成時")));
    ShopData::SetSales("なんでも屋", 5000);
    EXPECT_EQ(ScenarioData::NextScenario(std::string_view("条件達成時"))->id, "2章-2");
    // Reaching the sales target opens the scenario for the fulfilled-condition moment only; a
    // visit still finds nothing.
    EXPECT_FALSE(ScenarioData::HasNextScenario(std::string_view("訪問時")));
}

TEST_F(ScenarioTest, SceneAndShopStates) {
    RecordsTest::Ids({"1章-1"});
    EXPECT_EQ(ScenarioData::SceneState(), "立ち");
    RecordsTest::Ids({"1章-9", "KL-1"});  // "店員：なし" is skipped, "少年：" removed
    EXPECT_EQ(ScenarioData::SceneState(), "考え");
    RecordsTest::Ids({"1章-4"});
    EXPECT_EQ(ScenarioData::SceneState(), std::nullopt);
    RecordsTest::Ids({"3章B-1"});  // a sheet whose state cell is empty: no state, not an empty word
    EXPECT_EQ(Scenario("3章B-1").initialState(), std::nullopt);
    EXPECT_EQ(ScenarioData::SceneState(), std::nullopt);

    RecordsTest::Ids({"1章-3"});  // 音楽屋, バラ売却: a fulfilled condition
    EXPECT_EQ(ScenarioData::ShopState("音楽屋"), std::nullopt);
    // The sale has to happen at the scenario's own shop, 音楽屋. Until the condition is fulfilled the
    // shop reports no state, and afterwards it takes the one from the scenario's sheet.
    ItemData::HasSold::Set("バラ", 店舗::音楽屋);
    EXPECT_EQ(ScenarioData::ShopState("音楽屋"), "店員：なし");
}

TEST_F(ScenarioTest, PictureBookPages) {
    RecordsTest::Ids({"1章-5"});
    EXPECT_EQ(ScenarioData::SetEhon(), "絵本/ID/1章-5");
    EXPECT_EQ(ScenarioData::ReadingId(), "1章-5");
    ScenarioData::Reset();
    // A page chosen through ehonPart is shown without becoming the scenario being read, so
    // EndReading() without an argument has nothing to finish and the story stays where it is.
    ScenarioData::ehonPart = "2章-1";
    EXPECT_EQ(ScenarioData::SetEhon(), "絵本/ID/2章-1");
    EXPECT_EQ(ScenarioData::ReadingId(), std::nullopt);
    // Clears ehonPart again, so that the last check depends on 1章-4 alone, which is no
    // picture-book scenario.
    ScenarioData::Reset();
    RecordsTest::Ids({"1章-4"});
    EXPECT_EQ(ScenarioData::SetEhon(), std::nullopt);
}

// --- commands ---------------------------------------------------------------------------------------------

TEST_F(ScenarioTest, SettingANextIdReplacesTheRouteAndMovesAStartedMissionToTheEnd) {
    RecordsTest::Ids({"2章-1", "FL-1", "MS-1"});
    ScenarioData::SetNextID("FL-2");  // the flower shop's mission starts: to the end
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"2章-1", "MS-1", "FL-2"}));
    ScenarioData::SetNextID("FL-3");  // already started: in place
    ScenarioData::SetNextID("2章-2");
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"2章-2", "MS-1", "FL-3"}));
    ScenarioData::SetNextID("CF-1");  // a new route is appended
    EXPECT_EQ(StoredIds().back(), "CF-1");
    // Setting a next id also reports it as a funnel step, both for a route that was replaced and
    // for one that was appended.
    EXPECT_TRUE(Sent("FunnelStep", "Step", "FL-2"));
    EXPECT_TRUE(Sent("FunnelStep", "Step", "CF-1"));
}

TEST_F(ScenarioTest, UnlockingTakesTheLastIdWhoseConditionsHold) {
    // The ids are tried from the last to the first. With an empty bag both hold and the last,
    // BK-3, wins; with a rose BK-3 fails and BK-2 is taken. The final row has the same rose and
    // BK-3 alone, and it is taken although its condition fails.
    struct Case {
        const char* held;  // items in the bag
        const char* ids;
        const char* taken;
    } cases[] = {
        // BK-2 holds without a CD, BK-3 without a rose.
        {"", "BK-2/BK-3", "BK-3"},
        {"バラ", "BK-2/BK-3", "BK-2"},
        {"CD", "BK-3/BK-2", "BK-3"},
        {"バラ", "BK-3", "BK-3"},  // a single id is always taken
    };
    for (const auto& c : cases) {
        // A new store for each row; otherwise items held in an earlier row would still be in the
        // bag and change which conditions hold.
        engine::SetPrefs(engine::MakeMemoryPreferences());
        RecordsTest::Ids({"2章-1", "BK-1"});
        for (const auto& item : RecordText::SplitNonEmptyText(c.held, ",")) Hold(item.c_str());
        ScenarioData::UnlockNextID(c.ids);
        EXPECT_EQ(ScenarioData::GetNextID("BK"), c.taken) << c.ids << " with " << c.held;
    }
}

TEST_F(ScenarioTest, UnlockingResetsTheCachedGameState) {
    RecordsTest::Ids({"1章-1"});
    // This read matters beyond its own check: it fills the cache, so that the second Goal() below
    // proves the unlock has dropped the old value.
    EXPECT_EQ(GameState::Goal(), "[T]空き缶");
    int notices = 0;
    auto id = GameState::AddListener([&] { ++notices; });
    ScenarioData::UnlockNextID("1章-2");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(GameState::Goal(), "[T]買う");
    // The listener refers to the local counter, so it has to be removed before the test ends.
    GameState::RemoveListener(id);
}

TEST_F(ScenarioTest, AChapterChangeResetsTheDronesTheStockAndTheMoney) {
    RecordsTest::Ids({"2章-4"});
    TimeManager::Add(TimeManager::TYPE::TotalR, 600LL * 60 * 10'000'000);
    // Stock, drones and money are first moved away from the values a reset gives, so the checks
    // below cannot pass by chance.
    ScavengeState::SetStock(0);
    TimeManager::Set(TimeManager::TYPE::FeverDrone, TimeExtensions::MaxSpan);
    TimeManager::Set(TimeManager::TYPE::SkipDrone, TimeManager::Now(TimeManager::TYPE::SkipDrone));
    PlayerData::SetDeru(123);

    ScenarioData::UnlockNextID("3章A-1");
    EXPECT_EQ(ScenarioData::chapter(), 章::三章A);
    EXPECT_EQ(ScavengeState::Stock(), 3);
    EXPECT_EQ(ScavengeState::IsWaitingFor(), "回復,0,9:00");  // the fake clock's midnight UTC, local +9 h
    EXPECT_TRUE(TimeManager::IsOverTime(TimeManager::TYPE::FeverDrone));
    EXPECT_EQ(TimeManager::SkipDroneCount(3), 3);
    EXPECT_EQ(PlayerData::Deru(), 123);  // chapter 3A keeps the money
    // The event names the chapter that was left, 二章, not the one just entered.
    EXPECT_TRUE(Sent("ChapterEnd", "Chapter", "二章"));
    EXPECT_TRUE(Sent("ChapterEnd", "ChapterLevel", "1"));

    ScenarioData::UnlockNextID("3章B-1");
    // Unlike 3A, this chapter sets the money to its own starting amount: the 123 is replaced by
    // 3000, not added to it.
    EXPECT_EQ(PlayerData::Deru(), 3000);  // デル初期値 of 三章B
    ScenarioData::UnlockNextID("3章C-1");
    EXPECT_EQ(PlayerData::Deru(), 5000);

    // Drops the events of the real chapter changes above, so that the next check sees only the
    // repeated unlock.
    events->Clear();
    ScenarioData::UnlockNextID("3章C-1");  // no change of chapter
    EXPECT_FALSE(Sent("ChapterEnd", "Chapter", "三章C"));
}

TEST_F(ScenarioTest, FinishingAScenarioAdvancesItsRoute) {
    RecordsTest::Ids({"1章-1"});
    ScenarioData::SetNextScenario(std::nullopt);
    // Without an argument the scenario remembered by SetNextScenario is finished. The id is
    // cleared afterwards, so the second call below changes nothing and the route does not skip
    // ahead to 1章-3.
    ScenarioData::EndReading();
    EXPECT_EQ(ScenarioData::NextMainID(), "1章-2");
    EXPECT_EQ(ScenarioData::ReadingId(), std::nullopt);
    EXPECT_TRUE(Sent("FunnelStep", "Step", "1章-1_End"));
    EXPECT_TRUE(Sent("ScenarioEnd", "ScenarioMain", "0"));  // its row in リスト/メインシナリオ
    ScenarioData::EndReading();                             // nothing is being read
    EXPECT_EQ(ScenarioData::NextMainID(), "1章-2");

    // An id passed in is finished even though it was never chosen for reading. Rows count from 0,
    // so 1章-1 reports 0 and 1章-3 reports 2.
    ScenarioData::EndReading("1章-3");  // the level of a main scenario is its row in the main list
    EXPECT_TRUE(Sent("ScenarioEnd", "ScenarioMain", "2"));
    RecordsTest::Ids({"2章-1", "FL-1"});
    ScenarioData::EndReading("FL-1");
    EXPECT_EQ(ScenarioData::GetNextID("FL"), "FL-2");
    EXPECT_TRUE(Sent("ScenarioEnd", "ScenarioFL", "0"));

    // The map setting of a finished scenario.
    RecordsTest::Ids({"1章-6"});
    // Starting on the road makes sure that the arrival at the flower shop comes from the
    // scenario's own setting.
    MapState::ToRoad();
    ScenarioData::EndReading("1章-6");  // 設定：場所=花屋
    EXPECT_TRUE(MapState::IsShop());
    EXPECT_EQ(MapState::目的地(), 店舗::花屋);
}

TEST_F(ScenarioTest, UnlocksAndAnAdditionalScenarioFinishTogether) {
    RecordsTest::Ids({"3章A-2"});
    // As in the game, a data-reset notice clears the transient state; the chapter change on the way
    // (its stock refill removes an entry) raises one.
    auto reset = Brinwick::Event::OnResetData.Add([] { ScenarioData::Reset(); });
    // The chapter change inside EndReading sets off the listener above, which clears this field.
    // SP-FL must still end up marked as read, so EndReading has to deal with the value before it
    // unlocks the next chapter.
    ScenarioData::additionalScenario = "SP-FL";
    ScenarioData::EndReading("3章A-2");  // 解放：エンドA章-1
    // The handler is removed so that it does not go on resetting the story state in tests that
    // follow.
    Brinwick::Event::OnResetData.Remove(reset);
    EXPECT_EQ(ScenarioData::NextMainID(), "エンドA章-1");
    EXPECT_EQ(ScenarioData::chapter(), 章::エンドA章);
    EXPECT_TRUE(ScenarioData::HasRead::Get("SP-FL"));
    EXPECT_EQ(ScenarioData::additionalScenario, std::nullopt);
    EXPECT_EQ(ScenarioData::NextScene(), "エンディング");
}

TEST_F(ScenarioTest, EndingsMoveTheMainRouteAndClearTheBag) {
    RecordsTest::Ids({"エンドA章-1", "FL-2"});
    // The bag holds an ordinary item and a pass. Both leave the bag at the ending, but バラ stays
    // known as bought and collected, while 通行証A and アトリエ lose their bought mark.
    ItemData::Has::Set("バラ", true);
    ItemData::Has::Set("通行証A", true);
    ItemData::HasBought::Set("アトリエ", true);
    ScenarioData::HasRead::Set("OT-4", true);  // read marks cleared at every ending
    ScenarioData::HasRead::Set("SP-FL", true);

    ScenarioData::EndReading("エンドA章-1");
    // Ending A alone leads to chapter 3B. Once B has been read as well, the next step is 3C, so
    // the target depends on the set of endings reached and not just on the latest one.
    EXPECT_EQ(ScenarioData::NextMainID(), "3章B-1");
    EXPECT_EQ(ScenarioData::GetNextID("FL"), "FL-2");
    EXPECT_EQ(ItemData::Has::Count(), 0);
    EXPECT_FALSE(ItemData::HasBought::Get("通行証A"));
    EXPECT_FALSE(ItemData::HasBought::Get("アトリエ"));
    EXPECT_TRUE(ItemData::HasBought::Get("バラ"));
    EXPECT_TRUE(ItemData::Collection::Get("バラ"));
    EXPECT_FALSE(ScenarioData::HasRead::Get("OT-4"));
    EXPECT_TRUE(ScenarioData::HasRead::Get("SP-FL"));
    EXPECT_TRUE(Sent("ScenarioEnd", "Ending", "エンドA"));
    EXPECT_TRUE(ScenarioData::HasReadEnding::PostEndA());

    ScenarioData::EndReading("エンドB章-1");  // both A and B: chapter 3C
    EXPECT_EQ(ScenarioData::NextMainID(), "3章C-1");
    EXPECT_FALSE(ScenarioData::HasReadEnding::PostEndA());
    ScenarioData::GameEnd("エンドA");  // reached again: one entry, now last
    // The order of this list carries meaning: PostEndA() holds while A is the last entry. Reaching
    // A again must therefore move it to the end, and a second entry would spoil Count().
    EXPECT_EQ(engine::Prefs().GetString("SC:HasReadEnding"), "エンドB,エンドA");
    EXPECT_EQ(ScenarioData::HasReadEnding::Count(), 2);
    EXPECT_TRUE(ScenarioData::HasReadEnding::PostEndA());
    EXPECT_FALSE(GameState::クリア済み());

    RecordsTest::Ids({"エンドC章-1"});  // the epilogue's ending leaves the main route alone
    Hold("CD");
    ScenarioData::GameEnd("エンドC");
    EXPECT_EQ(ScenarioData::NextMainID(), "エンドC章-1");
    EXPECT_TRUE(ItemData::Has::Get("CD"));
    EXPECT_TRUE(GameState::クリア済み());
    EXPECT_FALSE(GameState::BtSクリア済み());

    ScenarioData::HasReadEnding::Set("エンドBtS", true);
    EXPECT_TRUE(GameState::BtSクリア済み());
    EXPECT_TRUE(GameState::タブレット解放());
    // Switched off by hand so that a second unlock would be noticed: recording the same ending
    // again must not turn it back on.
    GameState::Setタブレット解放(false);
    ScenarioData::HasReadEnding::Set("エンドBtS", true);  // only the first time
    EXPECT_FALSE(GameState::タブレット解放());
}

TEST_F(ScenarioTest, GoingToTheNormalEndAndSkipping) {
    RecordsTest::Ids({"2章-1", "FL-2", "MS-1"});
    ScenarioData::GoToEnd("花屋");  // in the middle: the normal-end branch
    EXPECT_EQ(ScenarioData::GetNextID("FL"), "FL-NE-1");
    // MS-1 is the first scenario of its route, so there is nothing to break off and the id stays.
    // ゴミ山 has no route, and the call for it must pass without effect on the others.
    ScenarioData::GoToEnd("音楽屋");  // not in the middle
    EXPECT_EQ(ScenarioData::GetNextID("MS"), "MS-1");
    ScenarioData::GoToEnd("ゴミ山");  // no route
    ScenarioData::GoToNextID("MS");
    EXPECT_EQ(ScenarioData::GetNextID("MS"), "MS-2");
}

TEST_F(ScenarioTest, RestartsPerChapter) {
    // Row 0 leaves an empty id list and no money. Row 4 starts in 3C, which is otherwise reached
    // by reading endings A and B, so the restart has to record both of them as well.
    struct Case {
        int chapter;
        std::vector<std::string> ids;
        int deru;
        bool endingsAB;
    } cases[] = {
        {-1, {"BtS章-1", "FL-IF-1", "MS-IF-1", "CF-IF-1", "AL-IF-1", "BK-IF-1"}, 10000, false},
        {0, {}, 0, false},
        {1, {"1章-1"}, 0, false},
        {2, {"2章-1", "FL-1", "MS-1", "BK-1", "CF-1"}, 0, false},
        {3, {"3章A-1", "FL-1", "MS-1", "CF-1", "AL-1-1", "BK-2", "KL-END"}, 8000, false},
        {4, {"3章C-1", "FL-1", "MS-1", "CF-1", "AL-1-1", "BK-2", "KL-END"}, 8000, true},
    };
    for (const auto& c : cases) {
        engine::SetPrefs(engine::MakeMemoryPreferences());
        RecordsTest::Ids({"2章-4", "FL-3"});
        Hold("バラ");
        PlayerData::SetDeru(55);
        // Written before the restart to show what is kept: keys under Z: and T: outlast it, while
        // the bag is emptied and the money and route ids are replaced by those of the chapter.
        GameState::Setクリア済み(true);
        TimeManager::Set(TimeManager::TYPE::LastMap, 5);
        ScenarioData::Restart(c.chapter);
        EXPECT_EQ(StoredIds(), c.ids) << c.chapter;
        EXPECT_EQ(PlayerData::Deru(), c.deru) << c.chapter;
        EXPECT_FALSE(ItemData::Has::Get("バラ")) << c.chapter;
        EXPECT_TRUE(GameState::クリア済み()) << c.chapter;           // "Z:" survives
        EXPECT_EQ(TimeManager::Get(TimeManager::TYPE::LastMap), 5);  // "T:" survives
        EXPECT_EQ(ScenarioData::HasReadEnding::Get("エンドA"), c.endingsAB) << c.chapter;
        EXPECT_EQ(ScenarioData::HasReadEnding::Get("エンドB"), c.endingsAB) << c.chapter;
    }
}

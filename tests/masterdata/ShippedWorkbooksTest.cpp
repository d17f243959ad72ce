// The shipped master data, imported the way the game starts: every workbook of workbooks.json, every
// translation, and the references between sheets that the story rules follow at run time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/BrinwickSettings.h"
#include "masterdata/BrinwickGss.h"
#include "masterdata/GssDataHelper.h"
#include "masterdata/GssTable.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LanguageManager.h"
#include "masterdata/LocalizationData.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "state/AppearanceCondition.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/MoveState.h"
#include "state/Places.h"
#include "state/PlayerData.h"
#include "state/RecordSheets.h"
#include "state/ScavengeState.h"
#include "state/ShopData.h"
#include "story/ScenarioData.h"
#include "story/StoryLint.h"
#include "support/StoryPlayer.h"
#include "text/SlumText.h"

namespace {

using Row = std::vector<std::string>;

// rfind with position 0 can match at the start and nowhere else, so this is a prefix test that
// doesn't scan the rest of s.
bool StartsWith(const std::string& s, const std::string& start) {
    return s.rfind(start, 0) == 0;
}
// Loads and installs the workbooks once per test suite and shares them between its tests.
// StoryWalk derives from this fixture, so gtest runs the same two static functions again for that
// suite. A failed load installs nothing and stays in loadError; the linter test and StoryWalk's
// SetUp assert on it before they touch any game data.
struct ShippedWorkbooks : ::testing::Test {
    static GssMasterData data;
    static std::optional<GssLoadError> loadError;

    static void SetUpTestSuite() {
        LanguageManager::SetAppLangList(std::vector<std::string>{"日本語", "英語", "韓国語"});
        loadError = GssWorkbookLoader::Load(GssWorkbookLoader::DefaultDir(), data);
        if (!loadError) GssWorkbookLoader::Install(data);
    }
    static void TearDownTestSuite() {
        GssDataHelper::SetWorkbooks({});
        LocalizationData::SetInstance(nullptr);
        LanguageManager::SetAppLangList(std::nullopt);
    }

    // Every table of the installed workbooks whose name starts with `prefix`.
    static std::vector<std::string> TablesStartingWith(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& wb : GssDataHelper::Workbooks()) {
            for (const auto& name : wb->GetTableList()) {
                if (StartsWith(name, prefix)) out.push_back(name);
            }
        }
        return out;
    }

    static std::string Joined(const std::vector<std::string>& findings) {
        std::ostringstream os;
        for (const auto& f : findings) os << "\n  " << f;
        return os.str();
    }
};

GssMasterData ShippedWorkbooks::data;
std::optional<GssLoadError> ShippedWorkbooks::loadError;

}  // namespace

// The author's linter is the one place of the content checks (items, prices, sellers, rate classes,
// scenarios and their sheets, appearance conditions, translations and their tags, interface texts): the
// shipped workbooks pass it without a finding.
TEST_F(ShippedWorkbooks, PassTheLinterWithoutAFinding) {
    ASSERT_FALSE(loadError) << loadError->Text();
    ASSERT_FALSE(data.workbooks.empty()) << "workbooks.json lists no workbook";
    std::vector<std::string> findings;
    for (const auto& f : StoryLint::CheckDir(GssWorkbookLoader::DefaultDir())) findings.push_back(f.Text());
    EXPECT_TRUE(findings.empty()) << Joined(findings);
    // Installed again: the lint installed its own load of the same files.
    GssWorkbookLoader::Install(data);
}

// --- the story walked at the rules' level ---------------------------------------------------------------
// A player who does what the story asks, moment by moment, from a fresh save: every ending, the
// after-story's end and a complete encyclopaedia must be reachable with the shipped workbooks. The town's
// screens are left out; what they would call is called directly, in the order the town calls it.

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Drives the game's static state as a player would and records in read what was finished.
// StoryPlayer plays the scenes, and after each call Take moves the ids it gathered into read, so a
// test can ask Read(id) right away. Buy and Sell act at the shop where MapState stands, so a Visit
// goes before them unless the story has already brought the player there. An ASSERT in a helper
// leaves that helper, not the test that called it.
class Walk {
  public:
    std::vector<std::string> read;  // every scenario finished, in order

    // Clears what the classes hold in memory, so that later questions are answered afresh. Story
    // progress survives it: the tests call SetNextID or Restart first, then Drop, and then ask for
    // the chapter. Changes of place, money or items made directly need it too, before the next
    // scene is chosen.
    static void Drop() {
        ScenarioData::Reset();
        GameState::Reset();
        SlumText::Reset();
        ItemData::ClearCache();
        RecordSheets::ClearCache();
        MoveState::ResetSpeed();
    }
    static std::string Main() { return ScenarioData::NextMainID(); }
    static std::string Here() { return std::string(ToName(MapState::目的地())); }
    bool Read(const std::string& id) const { return std::find(read.begin(), read.end(), id) != read.end(); }

    // The town's moments, played as the story search plays them.
    void Books() {
        player.Books();
        Take();
    }
    std::string Play(std::string_view timing, std::optional<std::string> item = std::nullopt) {
        return Take(player.Play(timing, std::move(item)));
    }
    // One visit can finish several scenarios. The first of them is returned, found at the old
    // length of read; an empty string means that nothing was played.
    std::string AtShop() {
        const size_t before = read.size();
        player.AtShop();
        Take();
        return read.size() > before ? read[before] : "";
    }
    void Road() {
        player.Road();
        Take();
    }

    // The leaving scene plays while MapState still has the shop as its place; the switch to the
    // road, the reset and the road's own scenes come after it. Those scenes can bring the player
    // to another shop, so a caller can't assume that he is still on the road afterwards.
    void Leave() {
        ASSERT_TRUE(GameState::機能有効("出る")) << "cannot leave " << Here() << " at " << Main();
        Play("退店時");
        MapState::ToRoad();
        Drop();
        Road();
    }

    // Rides to the shop and arrives; `front` runs when the shop front comes in, before the visit scene.
    std::string Visit(店舗 shop, const std::function<void()>& front = {}) {
        if (MapState::IsShop()) Leave();
        EXPECT_TRUE(MapState::isEnable(ToName(shop)))
            << "the map refuses " << ToName(shop) << " at " << Main();
        if (MapState::目的地() != shop) MapState::SetLast(MapState::目的地());
        MapState::GoShop(shop, 0);
        Road();  // riding there
        // A scene on the way can itself bring the player to the shop. The arrival steps are then
        // skipped: front does not run, no visit scene is asked for here, and the result is empty.
        if (MapState::IsShop() && MapState::目的地() == shop) return "";
        GameState::送信機会話終了();
        MapState::Arrive(shop);
        if (front) front();
        Drop();
        return AtShop();
    }

    // Puts money into the purse directly, without a sale. On the road the new sum may be what the
    // story waits for, so the road's scenes are tried at once; in a shop nothing is played here.
    void Earn(int deru) {
        PlayerData::SetDeru(PlayerData::Deru() + deru);
        Drop();
        if (!MapState::IsShop()) Road();
    }
    void EarnTo(int deru) {
        if (PlayerData::Deru() < deru) Earn(deru - PlayerData::Deru());
    }

    void Buy(const std::string& item) {
        const 店舗 shop = MapState::目的地();
        const auto offered = ItemData::ItemList(shop);
        ASSERT_TRUE(std::find(offered.begin(), offered.end(), item) != offered.end())
            << item << " is not on offer at " << ToName(shop) << " at " << Main();
        ASSERT_FALSE(ItemData::IsSoldOut(item)) << item;
        if (ItemData::Has::IsOverMax()) {  // make room where the shop's goods sell, and come back
            Visit(shop == 店舗::カフェ ? 店舗::本屋 : 店舗::カフェ);
            SellAll();
            Visit(shop);
        }
        ASSERT_FALSE(ItemData::Has::IsOverMax()) << "bag full buying " << item;
        EarnTo(ItemData::Price(item));
        // For goods that can't be bought, the refusal scene named after the item plays and Buy
        // ends without a transaction. A Buy that reports no failure is therefore no proof that the
        // item is in the bag.
        if (ItemData::NoBuyItem(item)) {
            Play("購入不可_" + item);
            return;
        }
        // The purchase scene plays before the transaction, with bag and purse still unchanged.
        // After the reset the moment 条件達成時 is played with the item owned, for scenes whose
        // conditions the purchase has just met. Sell keeps the same order.
        Play("購入", item);
        ItemData::Transaction(true, item);
        Drop();
        Play("条件達成時");
    }

    void Sell(const std::string& item) {
        const 店舗 shop = MapState::目的地();
        ASSERT_TRUE(ItemData::Has::Get(item)) << item;
        ASSERT_NE(ItemData::Seller(item), shop) << item;
        ASSERT_FALSE(ItemData::NoSellItem(item, shop)) << ToName(shop) << " will not buy " << item;
        Play("売却", item);
        ItemData::Transaction(false, item);
        Drop();
        Play("条件達成時");
    }

    // Sells whatever the shop takes, to keep the bag light.
    void SellAll() {
        for (const auto& item : ItemData::Has::List()) {
            const 店舗 shop = MapState::目的地();
            // The conditions that Sell asserts are tested here first, so an item that fails one is
            // kept and raises no failure. The two passes are left out by name, so that clearing
            // the bag can't lose them. The shop is read again for each item, because a sale plays
            // scenes.
            if (ItemData::InItemBox(item) && ItemData::Seller(item) != shop &&
                !ItemData::NoSellItem(item, shop) && item != "通行証A" && item != "通行証B") {
                Sell(item);
            }
        }
    }

    std::optional<std::string> Scavenge() {
        EXPECT_EQ(MapState::目的地(), 店舗::ゴミ山);
        // While the boy is alone the dig is no draw: a fixed scene is opened, its id has to be
        // taken before EndReading closes it, and 充電器 goes straight into the bag. Books then lets
        // the story go on.
        if (GameState::少年ひとり()) {
            const auto sheet = ScenarioData::SetNextScenario("スカベンジ開始");
            EXPECT_TRUE(sheet) << "no scavenge scene for the boy alone at " << Main();
            if (sheet) read.push_back(*ScenarioData::ReadingId());
            ScenarioData::EndReading();
            ItemData::Has::Set("充電器", true);
            Drop();
            Books();
            return "充電器";
        }
        if (ScavengeState::Stock() <= 0) ScavengeState::ResetStock();  // the mountain rests meanwhile
        EXPECT_TRUE(ScavengeState::IsEnable())
            << ScavengeState::DisableReason().value_or("") << " at " << Main();
        const auto item = player.Dug();
        Take();
        return item;
    }

  private:
    template <typename T>
    T Take(T value) {
        for (auto& id : player.TakeRead()) read.push_back(std::move(id));
        return value;
    }
    void Take() {
        for (auto& id : player.TakeRead()) read.push_back(std::move(id));
    }
    StoryPlayer player;
};

// Gives each test a fresh game: preferences in memory, a fake clock and a fixed random seed, so
// that the draws repeat from run to run. Drop comes last, so nothing held from the previous test
// or its preferences is left when the walk begins.
struct StoryWalk : ShippedWorkbooks {
    void SetUp() override {
        ASSERT_FALSE(loadError) << loadError->Text();
        engine::SetPrefs(engine::MakeMemoryPreferences());
        engine::SetClock(std::make_unique<engine::FakeClock>());
        engine::Random().Seed(2024);
        BrinwickSettings::Set言語("日本語");
        Walk::Drop();
    }
    Walk w;

    // The shops' requests, as far as the chapter allows; each step does what the route's next scenario asks.
    void Errands() {
        // One errand per route and round, until a whole round moves no route any more.
        for (int round = 0; round < 40; ++round) {
            // Progress is measured on the ids of the next scenarios. If a whole round leaves them
            // as they were, no errand can move a route for now and the loop ends; otherwise 40
            // rounds bound it.
            const auto before = ScenarioData::NextIDs();
            for (int i = 0; i < 6; ++i) Errand(i);
            if (ScenarioData::NextIDs() == before) return;
        }
    }
    // The next step of one route (0 flower shop … 4 café, 5 all of them in turn).
    bool Errand(int only) {
        const 章 ch = ScenarioData::chapter();
        // Gate for steps that wait for the third chapter in any of its three forms. Before it,
        // FL-5, MS-5, BK-5, CF-5 and the AL steps match no branch, so an errand for that one route
        // does nothing and returns false.
        const bool three = ch == 章::三章A || ch == 章::三章B || ch == 章::三章C;
        auto next = [](const char* route) { return ScenarioData::GetNextID(route); };
        auto visitFor = [&](const char* route, 店舗 shop) {
            const std::string before = next(route);
            w.Visit(shop);
            return next(route) != before;
        };
        // Gives the route's next id if this call is meant for it, and an empty string otherwise.
        // The empty string equals none of the ids below, so one chain of branches serves a single
        // route. With 5 all the ids are filled in and the first matching branch wins.
        const auto pick = [&](const char* route, int index) {
            return only == index || only == 5 ? next(route) : std::string();
        };
        const std::string fl = pick("FL", 0), ms = pick("MS", 1), al = pick("AL", 2), bk = pick("BK", 3),
                          cf = pick("CF", 4);
        if (fl == "FL-2") {
            w.Visit(店舗::花屋);
            for (const char* item : {"花束", "ひまわり", "バラ"}) {
                if (next("FL") == "FL-2" && !ItemData::Has::Get(item)) w.Buy(item);
            }
            w.Visit(店舗::カフェ);
            w.SellAll();
            return true;
        }
        if (fl == "FL-3" || (fl == "FL-5" && three))
            return visitFor("FL", fl == "FL-3" ? 店舗::花屋 : 店舗::カフェ);
        if (fl == "FL-4") {
            w.Visit(店舗::花屋);
            // The item is bought at one shop and sold at another, because Sell doesn't allow goods
            // to go back to their seller. MS-4, BK-2, BK-6 and CF-4 follow the same pattern.
            if (!ItemData::Has::Get("花束")) w.Buy("花束");
            w.Visit(店舗::カフェ);
            w.Sell("花束");
            return true;
        }
        if (fl == "FL-6") {
            w.Visit(店舗::花屋);
            for (const char* item : {"クローバー", "フラワーボックス"}) {
                if (!ItemData::Has::Get(item)) w.Buy(item);
            }
            return true;
        }
        if (ms == "MS-2" && ch != 章::一章) {
            w.Visit(店舗::ゴミ山);
            // What a dig yields is drawn, so the loop goes on until both items are in the bag. The
            // limit of 12 ends the errand when the luck is bad.
            for (int i = 0; i < 12 && !(ItemData::Has::Get("歯車") && ItemData::Has::Get("ボトル")); ++i) {
                const auto got = w.Scavenge();
                if (got && *got != "歯車" && *got != "ボトル" && ItemData::InItemBox(*got)) {
                    // keep digging; sell the rest later
                }
                if (ItemData::Has::Count() >= 7) {
                    w.Visit(店舗::なんでも屋);
                    w.SellAll();
                    w.Visit(店舗::ゴミ山);
                }
            }
            w.Visit(店舗::音楽屋);
            return true;
        }
        if (ms == "MS-3" || (ms == "MS-5" && three)) return visitFor("MS", 店舗::音楽屋);
        if (ms == "MS-4") {
            w.Visit(店舗::音楽屋);
            if (!ItemData::Has::Get("ムジコ")) w.Buy("ムジコ");
            w.Visit(店舗::本屋);
            w.Sell("ムジコ");
            return true;
        }
        if (ms == "MS-6") {
            w.Visit(店舗::音楽屋);
            for (const char* item : {"秒", "ムジコ", "カムパネ", "おんがく", "ラッパ"}) {
                if (next("MS") == "MS-6" && !ItemData::Has::Get(item)) w.Buy(item);
            }
            w.Visit(店舗::カフェ);
            w.SellAll();
            return true;
        }
        if (three && (al == "AL-1-1" || al == "AL-3" || al == "AL-4" || al == "AL-6" || al == "AL-7")) {
            // The item that the step needs. It is empty for AL-3 and AL-6, where digging goes on
            // until the route itself moves. *want reads the first character, so it is false for
            // those two, and the closing visit to the general store is skipped as well.
            const char* want = al == "AL-1-1" ? "アーム"
                               : al == "AL-4" ? "うさぎロボ"
                               : al == "AL-7" ? "キツネロボ"
                                              : "";
            w.Visit(店舗::ゴミ山);
            for (int i = 0; i < 12 && next("AL") == al && !(*want && ItemData::Has::Get(want)); ++i) {
                w.Scavenge();
                if (ItemData::Has::Count() >= 7) {
                    w.Visit(店舗::本屋);
                    w.SellAll();
                    w.Visit(店舗::ゴミ山);
                }
            }
            if (*want) w.Visit(店舗::なんでも屋);
            return true;
        }
        if (three && (al == "AL-2" || al == "AL-5")) return visitFor("AL", 店舗::なんでも屋);
        if (bk == "BK-1" || bk == "BK-3" || (bk == "BK-5" && three)) return visitFor("BK", 店舗::本屋);
        if (bk == "BK-2") {
            w.Visit(店舗::本屋);
            if (!ItemData::Has::Get("ロボ公")) w.Buy("ロボ公");
            w.Visit(店舗::花屋);
            w.Sell("ロボ公");
            return true;
        }
        if (bk == "BK-4") {
            w.Visit(店舗::カフェ);
            if (!ItemData::Has::Get("タマゴ")) w.Buy("タマゴ");
            w.Visit(店舗::本屋);
            if (!ItemData::Has::Get("じいさん")) w.Buy("じいさん");
            return true;
        }
        if (bk == "BK-6") {
            w.Visit(店舗::本屋);
            if (!ItemData::Has::Get("脳")) w.Buy("脳");
            w.Visit(店舗::なんでも屋);
            w.Sell("脳");
            return true;
        }
        if (cf == "CF-2") {
            w.EarnTo(500);
            return visitFor("CF", 店舗::カフェ);
        }
        if (cf == "CF-3" || (cf == "CF-5" && three)) return visitFor("CF", 店舗::カフェ);
        if (cf == "CF-4") {
            w.Visit(店舗::カフェ);
            if (!ItemData::Has::Get("カレー")) w.Buy("カレー");
            w.Visit(店舗::音楽屋);
            w.Sell("カレー");
            return true;
        }
        if (cf == "CF-6") {
            w.Visit(店舗::カフェ);
            for (const char* item : {"誕生日", "カレー", "タマゴ", "ブレンド"}) {
                if (next("CF") == "CF-6" && !ItemData::Has::Get(item)) w.Buy(item);
            }
            w.Visit(店舗::なんでも屋);
            w.SellAll();
            return true;
        }
        return false;
    }

    // Every encyclopaedia item that a shop offers now or the mountain yields, bought or dug once.
    void Collect() {
        // One pass in the order of the item table. Items that don't count for the encyclopaedia,
        // are already in it or have 特殊 as their source are skipped. The collection is separate
        // from the bag: an item sold later still counts, so the bag can be cleared along the way.
        for (const auto& item : ItemData::ItemArray()) {
            if (!ItemData::Collection::forCollection(item) || ItemData::Collection::Get(item)) continue;
            const 店舗 seller = ItemData::Seller(item);
            const std::string cond = ItemData::Value(item, "購入/入手場所").value_or("");
            if (cond == "特殊") continue;
            if (seller == 店舗::ゴミ山) {
                w.Visit(店舗::ゴミ山);
                // At most 20 digs per item. If it hasn't come up by then, the pass moves on
                // without a failure here, and the item is named by Missing in the check of the
                // whole collection.
                for (int i = 0; i < 20 && !ItemData::Collection::Get(item); ++i) {
                    w.Scavenge();
                    if (ItemData::Has::Count() >= 6) {
                        w.Visit(店舗::なんでも屋);
                        w.SellAll();
                        w.Visit(店舗::ゴミ山);
                    }
                }
                continue;
            }
            const auto offered = ItemData::ItemList(seller);
            if (std::find(offered.begin(), offered.end(), item) == offered.end()) continue;
            if (ItemData::Has::Count() >= 6) {
                w.Visit(seller == 店舗::カフェ ? 店舗::本屋 : 店舗::カフェ);
                w.SellAll();
            }
            w.Visit(seller);
            w.Buy(item);
        }
    }

    std::vector<std::string> Missing() const {
        std::vector<std::string> out;
        for (const auto& item : ItemData::ItemArray()) {
            if (ItemData::Collection::forCollection(item) && !ItemData::Collection::Get(item))
                out.push_back(item);
        }
        return out;
    }
};

}  // namespace

TEST_F(StoryWalk, EveryEndingTheAfterStoryAndTheWholeEncyclopaediaCanBeReached) {
    // 一章: the tutorials, the first requests, a thousand Deru.
    w.Books();
    w.Road();
    ASSERT_TRUE(w.Read("1章-2")) << "read: " << Joined(w.read);
    // The player is on the road, so Earn plays the road's scenes at once. They end at the flower
    // shop, which is why Buy needs no Visit before it.
    w.Earn(30);
    ASSERT_EQ(w.Here(), "花屋");
    ASSERT_TRUE(w.Read("1章-4"));
    w.Buy("バラ");
    ASSERT_TRUE(w.Read("1章-5") && w.Read("1章-6")) << Joined(w.read);
    // The road scenes after leaving end at a shop that takes the rose, so Sell follows without a
    // Visit; its own checks make sure that this shop is not the rose's seller.
    w.Leave();
    ASSERT_TRUE(w.Read("1章-8")) << Joined(w.read);
    w.Sell("バラ");
    ASSERT_TRUE(w.Read("1章-9"));
    w.Leave();
    ASSERT_TRUE(w.Read("1章-10"));
    w.Earn(100);
    EXPECT_TRUE(w.Read("OT-1"));
    w.Visit(店舗::本屋);
    EXPECT_TRUE(w.Read("OT-5"));
    Errands();
    w.Visit(店舗::音楽屋);
    w.Leave();
    w.EarnTo(1000);
    ASSERT_EQ(Walk::Main(), "2章-2") << Joined(w.read);
    ASSERT_EQ(ScenarioData::chapter(), 章::二章);

    // 二章: the general store, Kolibe's job, the birthday, the boy alone, her memory.
    w.Visit(店舗::ゴミ山);
    ASSERT_TRUE(w.Read("2章-2"));
    // Leaving is switched off at this point, and a Visit elsewhere would fail in Leave. The dig
    // has to come first.
    EXPECT_FALSE(GameState::機能有効("出る"));
    EXPECT_EQ(w.Scavenge(), "耳ロボ");
    ASSERT_TRUE(w.Read("2章-2-2"));
    w.Visit(店舗::なんでも屋);
    ASSERT_TRUE(w.Read("2章-3") && w.Read("AL-1")) << Joined(w.read);
    w.Leave();
    ASSERT_TRUE(w.Read("KL-1"));
    ASSERT_TRUE(GameState::コリベミッション中());
    w.Visit(店舗::カフェ);
    ASSERT_TRUE(w.Read("KL-2"));
    w.Visit(店舗::なんでも屋);
    ASSERT_TRUE(w.Read("KL-3"));
    w.Leave();
    ASSERT_TRUE(w.Read("KL-3-2"));
    w.Visit(店舗::花屋);
    w.Sell("コリ");
    ASSERT_TRUE(w.Read("KL-4"));
    w.Visit(店舗::音楽屋);
    w.Sell("コリ");
    ASSERT_TRUE(w.Read("KL-5"));
    Errands();
    w.Visit(店舗::カフェ);
    w.Leave();
    w.EarnTo(3000);
    w.Visit(店舗::なんでも屋);
    ASSERT_TRUE(w.Read("KL-6")) << Joined(w.read);
    w.Visit(店舗::カフェ);
    ASSERT_TRUE(w.Read("OT-6")) << "leaving after Kolibe's savings, Al explains the person's pass"
                                << Joined(w.read);
    w.Buy("誕生日");
    ASSERT_TRUE(w.Read("KL-7"));
    w.Visit(店舗::ゴミ山);
    ASSERT_TRUE(w.Read("KL-8") && w.Read("2章-4")) << Joined(w.read);
    ASSERT_TRUE(GameState::少年ひとり());
    w.Visit(店舗::自転車屋);
    ASSERT_TRUE(w.Read("2章-5"));
    w.Visit(店舗::ゴミ山);
    EXPECT_FALSE(GameState::機能有効("出る"));
    w.Scavenge();
    ASSERT_TRUE(w.Read("2章-6") && w.Read("2章-7")) << Joined(w.read);
    ASSERT_TRUE(GameState::コリベ記憶なし());
    w.AtShop();
    ASSERT_TRUE(w.Read("2章-8"));
    EXPECT_FALSE(MapState::isEnable("なんでも屋"));
    for (店舗 shop : {店舗::花屋, 店舗::音楽屋, 店舗::本屋}) w.Visit(shop);
    ASSERT_TRUE(w.Read("SP-FL") && w.Read("SP-MS") && w.Read("SP-BK") && w.Read("2章-9")) << Joined(w.read);
    ASSERT_TRUE(w.Read("2章-10") && w.Read("2章-11")) << Joined(w.read);
    ASSERT_EQ(ScenarioData::chapter(), 章::三章A);

    // 三章A → エンドA.
    w.Leave();
    ASSERT_TRUE(w.Read("3章A-2"));
    Errands();
    w.Visit(店舗::音楽屋);
    w.Leave();
    w.EarnTo(20000);
    ASSERT_TRUE(w.Read("3章A-3")) << Joined(w.read);
    w.Visit(店舗::なんでも屋);
    // Makes room before the pass is bought. With a full bag Buy would ride to another shop and
    // back, which can play scenes in between.
    w.SellAll();
    w.Buy("通行証B");
    ASSERT_TRUE(w.Read("3章A-4") && w.Read("エンドA章-1")) << Joined(w.read);
    // The ending is no stop: once エンドA章-1 has been read the chapter is already 三章B, with no
    // Restart in between, so the walk goes straight on. エンドB leads on to 三章C in the same way.
    ASSERT_TRUE(ScenarioData::HasReadEnding::Get("エンドA"));

    // 三章B → エンドB.
    ASSERT_EQ(ScenarioData::chapter(), 章::三章B);
    EXPECT_EQ(PlayerData::Deru(), 300000);
    w.Visit(店舗::なんでも屋);
    ASSERT_TRUE(w.Read("3章B-2"));
    w.Leave();
    w.EarnTo(330000);
    ASSERT_TRUE(w.Read("3章B-3"));
    Errands();
    w.Visit(店舗::なんでも屋);
    w.SellAll();
    w.Buy("アトリエ");
    ASSERT_TRUE(w.Read("3章B-4") && w.Read("エンドB章-1")) << Joined(w.read);

    // 三章C: every request finished, every item collected, both passes → the epilogue.
    ASSERT_EQ(ScenarioData::chapter(), 章::三章C);
    w.Visit(店舗::自転車屋);
    ASSERT_TRUE(w.Read("3章C-2"));
    w.Visit(店舗::なんでも屋);
    ASSERT_TRUE(w.Read("3章C-3"));
    w.Leave();
    w.EarnTo(275000);
    ASSERT_TRUE(w.Read("3章C-4")) << Joined(w.read);
    // Requests that earlier chapters held back can end now, so the errands run once more before
    // the completion check. KL is in that check although no errand serves it: its steps were
    // played one by one in 二章.
    Errands();
    for (const char* route : {"FL", "MS", "AL", "BK", "CF", "KL"}) {
        EXPECT_TRUE(ShopData::MissionCompleted(route))
            << route << " stops at " << ScenarioData::GetNextID(route);
    }
    Collect();
    w.Visit(店舗::なんでも屋);
    w.SellAll();
    w.Buy("通行証A");
    w.Buy("通行証B");
    ASSERT_TRUE(w.Read("3章C-5")) << Joined(w.read);
    ASSERT_TRUE(GameState::isEpilogue());
    for (店舗 shop : {店舗::花屋, 店舗::音楽屋, 店舗::なんでも屋, 店舗::本屋, 店舗::カフェ, 店舗::自転車屋})
        w.Visit(shop);
    for (const char* id : {"EP-FL", "EP-MS", "EP-AL", "EP-BK", "EP-CF", "SP-CY-EP"})
        EXPECT_TRUE(w.Read(id)) << id;
    // The bicycle shop was the last of the six goodbyes and is closed once its own has been read.
    // The gate is visited after them because its scenario waits for that goodbye.
    EXPECT_FALSE(MapState::isEnable("自転車屋"));
    w.Visit(店舗::門);
    ASSERT_TRUE(w.Read("エンドC章-1") && w.Read("エンドC章-2")) << Joined(w.read);
    EXPECT_TRUE(GameState::クリア済み());
    EXPECT_TRUE(GameState::HasEnded());
    EXPECT_TRUE(ItemData::Collection::IsCompleted()) << "missing: " << Joined(Missing());

    // The after-story, from the title.
    ScenarioData::Restart(-1);
    // Restart sets the story's position, and Drop then clears what is still held from the finished
    // run. The preferences are not replaced, so the after-story builds on what that run has saved.
    Walk::Drop();
    ASSERT_TRUE(GameState::その後());
    w.Books();
    w.Road();
    ASSERT_TRUE(w.Read("BtS章-1") && w.Read("BtS章-2")) << Joined(w.read);
    for (店舗 shop : {店舗::花屋, 店舗::音楽屋, 店舗::なんでも屋, 店舗::本屋, 店舗::カフェ}) w.Visit(shop);
    for (const char* id : {"FL-IF-1", "MS-IF-1", "AL-IF-1", "BK-IF-1", "CF-IF-1"})
        EXPECT_TRUE(w.Read(id)) << id;
    w.Visit(店舗::本屋);
    w.Buy("KOLIBE");
    w.Visit(店舗::花屋);
    ASSERT_TRUE(w.Read("FL-IF-2")) << Joined(w.read);
    w.Visit(店舗::なんでも屋);
    w.Sell("KOLIBE");
    ASSERT_TRUE(w.Read("AL-IF-2"));
    ItemData::Has::Set("送信機", true);  // the trash drone's fever drops it once
    w.Visit(店舗::カフェ);
    w.Visit(店舗::音楽屋);
    ASSERT_TRUE(w.Read("MS-IF-3")) << Joined(w.read);
    w.Visit(店舗::ゴミ山);
    EXPECT_EQ(w.Scavenge(), "大カップ");
    w.Visit(店舗::カフェ);
    ASSERT_TRUE(w.Read("CF-IF-2"));
    w.Visit(店舗::本屋);
    ASSERT_TRUE(w.Read("BK-IF-1") && w.Read("BK-IF-2") && w.Read("BtS章-3")) << Joined(w.read);
    EXPECT_TRUE(GameState::BtSクリア済み());
    EXPECT_TRUE(GameState::HasEnded());
}

// The chapter items are offered in their chapters only, from the town's first moment there.
TEST_F(StoryWalk, ChapterItemsAreOfferedOnlyInTheirChapters) {
    // The main scenario that is next once the chapter's opening has been read.
    const std::vector<std::pair<章, std::string>> moments = {
        {章::一章, "1章-10"},  {章::二章, "2章-3"},   {章::三章A, "3章A-2"},
        {章::三章B, "3章B-2"}, {章::三章C, "3章C-2"}, {章::エンドC章, "エンドC章-1"},
    };
    // A chapter missing from a set is as much a claim as one that is listed. 通行証B has 三章A and 三章C,
    // so the test also fails if it is on offer in 三章B.
    const std::map<std::string, std::set<章>> offered = {
        {"ステッパー", {章::三章A, 章::三章B, 章::三章C}},
        {"ラジオ", {章::三章A, 章::三章B, 章::三章C}},
        {"通行証A", {章::二章, 章::三章C}},
        {"通行証B", {章::三章A, 章::三章C}},
        {"アトリエ", {章::三章B}},
    };
    for (const auto& [chapter, id] : moments) {
        // Jumps to the moment by naming the next main scenario, without playing what leads there.
        // Drop has to come before the chapter and the offers are read, as both could still be held
        // from the previous moment.
        ScenarioData::SetNextID(id);
        Walk::Drop();
        ASSERT_EQ(ScenarioData::chapter(), chapter) << id;
        for (const auto& [item, chapters] : offered) {
            const auto list = ItemData::ItemList(ItemData::Seller(item));
            const bool on = std::find(list.begin(), list.end(), item) != list.end();
            EXPECT_EQ(on, chapters.count(chapter) > 0)
                << item << (on ? " is" : " is not") << " on offer in " << ToName(chapter);
        }
    }
}

// Starts from a save marked as cleared and goes straight to 三章C, which Restart(4) leads to. No
// Errands runs here, so the requests stay unfinished and the epilogue has to work with the short
// NE goodbyes in place of the EP ones.
TEST_F(StoryWalk, ARewriteFromTheGrownBoysChapterEndsWithHalfFinishedGoodbyes) {
    GameState::Setクリア済み(true);
    ScenarioData::Restart(4);
    Walk::Drop();
    w.Books();
    ASSERT_TRUE(w.Read("3章C-1")) << Joined(w.read);
    ASSERT_EQ(ScenarioData::chapter(), 章::三章C);
    EXPECT_TRUE(GameState::IsGrownBoy());
    w.Visit(店舗::自転車屋);
    ASSERT_TRUE(w.Read("3章C-2"));
    w.Visit(店舗::花屋);  // the flower shop's route begins, so it stops half-way
    ASSERT_TRUE(w.Read("FL-1"));
    w.Visit(店舗::なんでも屋);
    ASSERT_TRUE(w.Read("3章C-3"));
    w.Leave();
    w.EarnTo(275000);
    ASSERT_TRUE(w.Read("3章C-4")) << Joined(w.read);
    w.Visit(店舗::なんでも屋);
    w.Buy("通行証A");
    w.Buy("通行証B");
    ASSERT_TRUE(w.Read("3章C-5")) << Joined(w.read);
    ASSERT_TRUE(GameState::isEpilogue());
    // A route in the middle of a request switches to its short goodbye when the shop front comes in.
    for (店舗 shop : {店舗::花屋, 店舗::本屋}) {
        // GoToEnd has to change the route before the visit scene is chosen. As front it runs
        // inside Visit after the arrival, ahead of the reset and AtShop, so this same visit can
        // play the short goodbye.
        w.Visit(shop, [shop] { ScenarioData::GoToEnd(ToName(shop)); });
    }
    w.Visit(店舗::音楽屋);
    EXPECT_TRUE(w.Read("FL-NE-1") && w.Read("BK-NE-1")) << Joined(w.read);
    w.Visit(店舗::花屋);
    EXPECT_EQ(std::count(w.read.begin(), w.read.end(), "FL-NE-1"), 1) << "the short goodbye plays once";
    w.Visit(店舗::門);
    // Coming to the gate too early does no harm to the ending: the ride is allowed, the scenario
    // stays unread, and the same visit works once SP-CY-EP has been played.
    EXPECT_FALSE(w.Read("エンドC章-1")) << "the gate waits for the bicycle shop's goodbye";
    w.Visit(店舗::自転車屋);
    w.Visit(店舗::門);
    ASSERT_TRUE(w.Read("SP-CY-EP") && w.Read("エンドC章-1") && w.Read("エンドC章-2")) << Joined(w.read);
    EXPECT_TRUE(GameState::HasEnded());
}

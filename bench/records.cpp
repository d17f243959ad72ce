// A rebuild of the town asks the records many questions at once. The burst below is what a rebuild
// asks, on a generated story about twice the size of the shipped one (every chapter, shop and heroine
// route with its lists, a long condition list, the item catalogue with every kind of appearance
// condition, and conversation sheets for every scenario), in the middle of chapter two.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/BrinwickSettings.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LanguageManager.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/Places.h"
#include "state/RecordSheets.h"
#include "state/SaveData.h"
#include "story/ScenarioData.h"
#include "text/SlumText.h"

namespace {

namespace fs = std::filesystem;

// Creates missing parent folders first, because opening an output stream does not. An existing
// file is overwritten.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Builds a workbook's settings.json. The sheet names must match the .tsv file names, and the
// numbers must match the title lines and columns of the sheets written beside it.
std::string Settings(const std::string& sheets, int titleLines, int splitRows, int splitColumn) {
    return "{\"TITLE_LINES\": " + std::to_string(titleLines) +
           ", \"SPLIT_ROWS\": " + std::to_string(splitRows) +
           ", \"SPLIT_COLUMN\": " + std::to_string(splitColumn) + ", \"SHEET_LIST\": \"" + sheets + "\"}\n";
}

// The scenarios that share one conversation sheet. The category becomes the sheet's file name.
struct Section {
    std::string name;
    std::vector<std::string> ids;
    std::string category;
};

// Paired by index with kRoutes: the scenarios FL-1, FL-2 and so on belong to 花屋. Keep both arrays
// in the same order and of the same length.
constexpr const char* kShops[] = {"花屋", "音楽屋", "なんでも屋", "本屋", "カフェ"};
constexpr const char* kRoutes[] = {"FL", "MS", "AL", "BK", "CF"};
// The benchmark compares this with the number of items loaded. The conditions and MidGame name
// items by number, so it must stay above the highest one used, 品45.
constexpr int kItems = 80;

std::string Item(int i) {
    return "品" + std::to_string(i);
}

// One list line: section cell, id, category, title, the "仕様" cell.
std::string ListLine(const std::string& section, const std::string& id, const std::string& category,
                     const std::string& title, const std::string& attrs) {
    return section + "\t" + id + "\t" + category + "\t" + title + "\t" + attrs + "\n";
}

// Writes the five workbooks into a fixed temporary folder and returns its path; the caller deletes
// it. The folder is emptied first, so files from an interrupted run cannot mix with the new ones.
fs::path GenerateStory() {
    const fs::path dir = fs::temp_directory_path() / "slumride-bench-records";
    fs::remove_all(dir);
    Write(dir / "workbooks.json", R"({ "workbooks": ["Items", "Numbers", "Lists", "ListsFlat", "Talk"] })");

    // --- lists: chapters with goal rows, shop routes, the heroine, the condition list
    std::string list = "-\t\t\t\t\n区分\tID\tカテゴリ\tタイトル\t仕様\n";
    std::vector<std::string> mainIds;
    std::vector<Section> talk;  // conversation sections per category
    // Files a scenario under its category, opening a new section when the category is first seen.
    // Chapters, routes and conditions all add to the same sections, so one sheet mixes IDs from
    // several lists.
    auto addTalk = [&](const std::string& category, const std::string& id) {
        for (auto& s : talk)
            if (s.category == category) {
                s.ids.push_back(id);
                return;
            }
        talk.push_back({category, {id}, category});
    };
    const std::pair<const char*, const char*> chapters[] = {
        {"一章", "1章"}, {"二章", "2章"}, {"三章A", "3章A"}, {"三章B", "3章B"}, {"三章C", "3章C"}};
    for (auto [name, prefix] : chapters) {
        for (int i = 1; i <= 24; ++i) {
            const std::string id = std::string(prefix) + "-" + std::to_string(i);
            // Goal rows come at 1, 5, 9 and so on, before the scenario of that number. Number 1 is
            // among them, so the chapter name always stands on a goal row, the first row of its
            // section. They have no ID and are left out of mainIds.
            if (i % 4 == 1) list += ListLine(i == 1 ? name : "", "", "目標", "g." + id, "");  // a goal row
            // The test for 6 must come before the test for 3, which would also match: 12 is 絵本, 9
            // is ロード, and 7 falls through to kShops[2].
            const std::string category = i % 6 == 0 ? "絵本" : i % 3 == 0 ? "ロード" : kShops[i % 5];
            std::string attrs = i % 5 == 0 ? "契機：購入" : i % 7 == 0 ? "条件：" + Item(i) + "所持" : "";
            if (i % 8 == 0) attrs += std::string(attrs.empty() ? "" : "<br>") + "マップ：選択制限";
            list += ListLine("", id, category, id, attrs);
            mainIds.push_back(id);
            addTalk(category, id);
        }
        // An empty row closes the section before the next name begins.
        list += "\t\t\t\t\n";
    }
    for (auto name : {"エンドA章", "エンドB章", "エンドC章"}) {
        const std::string id = std::string(name) + "-1";
        // Drops the trailing 章 from the name, so "エンドA章" gives "ENDING：エンドA". The length is taken
        // in bytes from the string itself, since the character takes several in UTF-8.
        list += ListLine(name, id, "エンディング", id,
                         std::string("ENDING：") + std::string(name).substr(0, std::string(name).size() -
                                                                                   std::string("章").size()));
        list += "\t\t\t\t\n";
        // Endings join the main list but get no conversation section, unlike the numbered
        // scenarios.
        mainIds.push_back(id);
    }
    for (int r = 0; r < 5; ++r) {
        for (int i = 1; i <= 16; ++i) {
            const std::string id = std::string(kRoutes[r]) + "-" + std::to_string(i);
            // The level rises every four scenarios: number 6 gives 1 + 6/4 = 2 and 6 % 4 = 2, so
            // "2-2".
            const std::string lv = std::to_string(1 + i / 4) + "-" + std::to_string(i % 4);
            std::string attrs = "ミッションLV：" + lv;
            // Both conditions can apply: number 15 needs 品45 held and sales of 7500デル, each in its
            // own <br> part.
            if (i % 3 == 0) attrs += "<br>条件：" + Item(i * 3) + "所持";
            if (i % 5 == 0) attrs += "<br>条件：売上" + std::to_string(i * 500) + "デル";
            list += ListLine(i == 1 ? kShops[r] : "", id, kShops[r], id, attrs);
            addTalk(kShops[r], id);
        }
        // One more entry per route at level 0, without a title or a conversation section.
        list += ListLine("", std::string(kRoutes[r]) + "-NE-1", kShops[r], "", "ミッションLV：0");
        list += "\t\t\t\t\n";
    }
    for (int i = 1; i <= 16; ++i) {
        const std::string id = "KL-" + std::to_string(i);
        list += ListLine(i == 1 ? "コリベ" : "", id, "ロード", id,
                         "ミッションLV：" + std::to_string(1 + i / 4) + "-" + std::to_string(i % 4));
        addTalk("ロード", id);
    }
    list += "\t\t\t\t\n";
    const char* conditions[] = {"1000D所持", "品3所持",   "品4なし",        "品5売却",
                                "2章-3既読", "FL-4未読",  "MS-2解放",       "売上3000デル",
                                "花屋到着",  "エンド1種", "コリベ記憶なし", "品7所持/品8所持"};
    for (int i = 1; i <= 60; ++i) {
        const std::string id = "OT-" + std::to_string(i);
        // The twelve conditions are used in turn, five times each over 60 rows. Row 12 wraps round
        // to the first, "1000D所持".
        std::string attrs = std::string("条件：") + conditions[i % 12];
        // The extra parts combine: row 36 has a condition, a chapter and the 回数無制限 part.
        if (i % 4 == 0) attrs += "<br>章：二章";
        if (i % 9 == 0) attrs += "<br>仕様：回数無制限";
        const std::string category = i % 5 == 0 ? "ロード" : kShops[i % 5];
        list += ListLine(i == 1 ? "条件" : "", id, category, id, attrs);
        addTalk(category, id);
    }
    list += "\t\t\t\t\n";
    Write(dir / "Lists/リスト.tsv", list);
    std::string bts = "-\t\t\t\t\n区分\tID\tカテゴリ\tタイトル\t仕様\n";
    for (int i = 1; i <= 10; ++i)
        bts += ListLine(i == 1 ? "BtS章" : "", "BtS章-" + std::to_string(i), "ロード", "", "");
    bts += "\t\t\t\t\n";
    for (int r = 0; r < 5; ++r) {
        for (int i = 1; i <= 6; ++i)
            bts += ListLine(i == 1 ? kShops[r] : "", std::string(kRoutes[r]) + "-IF-" + std::to_string(i),
                            kShops[r], "", "");
        bts += "\t\t\t\t\n";
    }
    Write(dir / "Lists/リスト_BtS.tsv", bts);
    // Five columns, to match the five cells ListLine writes.
    Write(dir / "Lists/settings.json", Settings("リスト,リスト_BtS", 2, 5, 0));

    // The same main IDs once more as a plain list of three columns, without section cells. Its
    // settings pass -1 as the split column where the sectioned lists pass 0.
    std::string flat = "メインシナリオ\t\t\nID\tタイトル\tメモ\n";
    for (const auto& id : mainIds) flat += id + "\t\t\n";
    Write(dir / "ListsFlat/リスト.tsv", flat);
    Write(dir / "ListsFlat/リスト_BtS.tsv", "メインシナリオ\t\t\nID\tタイトル\tメモ\nBtS章-1\t\t\n");
    Write(dir / "ListsFlat/settings.json", Settings("リスト,リスト_BtS", 2, 3, -1));

    // --- conversation sheets: one section per scenario, with its state line
    for (const auto& s : talk) {
        std::string sheet = "ID\t\t\t\nID\t話者\tテキスト\t仕様\n";
        // Three rows per scenario: the ID with its state cell, one spoken line, and an empty row
        // that ends the section.
        for (const auto& id : s.ids) sheet += id + "\t\t\t店員：なし<br>少年：立ち\n\t少年\tやあ\t\n\t\t\t\n";
        Write(dir / ("Talk/" + s.category + ".tsv"), sheet);
    }
    std::string talkSheets;
    for (const auto& s : talk) talkSheets += (talkSheets.empty() ? "" : ",") + s.category;
    Write(dir / "Talk/settings.json", Settings(talkSheets, 2, 4, 0));

    // --- items: every kind of appearance condition, sold at every place
    std::string items =
        "購入\t\t\t\t\t売却\t\t\t\t\n略称\t正式名称\t価格\t入手場所\t登場条件\t花屋\t音楽屋\tなんでも屋\t本屋"
        "\tカフェ\n";
    // The conditions repeat every 8 items and the places every 7. As 7 and 8 share no factor, the
    // first 56 items already cover every pairing of the two.
    const char* appear[] = {"ランダム",      "FL2-1",          "AL3-0",         "1章-3既読/1章-5未読",
                            "二章&CF-2既読", "2章-5未読/二章", "BtS章&FL-IF-2", ""};
    const char* places[] = {"花屋", "音楽屋", "なんでも屋", "本屋", "カフェ", "ゴミ山", "特殊"};
    for (int i = 0; i < kItems; ++i) {
        // Short and full name are the same, prices run from 10 to 800, and the last five cells
        // hold a letter for each shop. Those letters are the keys under 売却レート in the numbers
        // sheet; "-" has no entry there.
        items += Item(i) + "\t" + Item(i) + "\t" + std::to_string(10 * (i + 1)) + "\t" + places[i % 7] +
                 "\t" + appear[i % 8] + "\tA\tB\tC\t-\tD\n";
    }
    Write(dir / "Items/商品データ.tsv", items);
    Write(dir / "Items/settings.json", Settings("商品データ", 2, 0, -1));

    // The kind stands only on the first row of its group, and an empty row separates the two
    // groups.
    std::string numbers =
        "種類\tKey\tValue\n売却レート\tA\t1.5\n\tB\t0.5\n\tC\t1\n\tD\t0."
        "1\n\t\t\n距離\t花屋\t10\n\t音楽屋\t25\n"
        "\tなんでも屋\t40\n\t本屋\t55\n\tカフェ\t70\n\t自転車屋\t80\n\t門\t90\n\tゴミ山\t100\n";
    Write(dir / "Numbers/数値データ.tsv", numbers);
    Write(dir / "Numbers/settings.json", Settings("数値データ", 1, 0, 0));
    return dir;
}

// Generates, loads and installs the story once per process. Get must run before MidGame or any
// query, since those work on the installed data.
struct Story {
    static const Story& Get() {
        static Story story;
        return story;
    }
    Story() {
        // Drops log output, so that messages are neither printed among the results nor paid for in
        // the timed loops.
        engine::SetLogSink([](engine::LogLevel, std::string_view) {});
        LanguageManager::SetAppLangList(std::vector<std::string>{"日本語", "英語", "韓国語"});
        const fs::path dir = GenerateStory();
        GssMasterData data;
        if (auto error = GssWorkbookLoader::Load(dir.string(), data)) {
            // Nothing is installed after a failed load; the text is kept for the benchmark to
            // report.
            loadError = error->Text();
            return;
        }
        GssWorkbookLoader::Install(data);
        // The files are only needed while loading, so they go as soon as the data is installed.
        fs::remove_all(dir);
    }
    std::string loadError;
};

// The middle of chapter two: every shop route started, items held and sold, some money.
void MidGame() {
    // The empty store comes first, so the saves below are the entire game state. The fake clock
    // and the fixed seed keep time and chance the same in every run.
    engine::SetPrefs(engine::MakeMemoryPreferences());
    engine::SetClock(std::make_unique<engine::FakeClock>());
    engine::Random().Seed(1);
    BrinwickSettings::Set言語("日本語");
    SaveData::Save<SaveData::StringList>("SC:IDs", {"2章-7", "FL-5", "MS-3", "AL-6", "KL-4", "BK-2", "CF-9"});
    // Items 0, 5, 10 up to 30 are held; 品5 is also marked as sold at 花屋.
    for (int i = 0; i < 7; ++i) SaveData::Save<bool>("IT:Has", Item(i * 5), true);
    SaveData::Save<bool>("IT:Sold花屋", Item(5), true);
    SaveData::Save<int>("Deru", 2500);
    SaveData::Save<int>("SH:Sales", "花屋", 1200);
    MapState::Arrive(店舗::花屋);
    MapState::SetLast(店舗::音楽屋);
    // These come after the saves, so that no answer cached from an earlier state outlives the
    // change.
    ScenarioData::Reset();
    RecordSheets::ClearCache();
    ItemData::ClearCache();
    GameState::Reset();
}

void BM_RebuildBurst(benchmark::State& state) {
    const Story& story = Story::Get();
    if (!story.loadError.empty()) {
        state.SkipWithError(story.loadError.c_str());
        return;
    }
    MidGame();
    // Without this check, a story that loaded but produced no items or scenarios would give a very
    // fast and meaningless result.
    if (ItemData::ItemArray().size() != kItems || ScenarioData::ReadableScenarios().empty()) {
        state.SkipWithError("the generated story did not load");
        return;
    }
    int readable = 0;
    // Only GameState is reset between passes. The other classes were cleared once in MidGame, and
    // the check above has already queried two of them, so the loop does not time a first call on
    // cleared caches.
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScenarioData::NextScene());
        benchmark::DoNotOptimize(ScenarioData::HasNextScenario(std::string_view("訪問時")));
        benchmark::DoNotOptimize(ScenarioData::HasNextScenario(std::string_view("購入")));
        benchmark::DoNotOptimize(ScenarioData::HasNextScenario(std::string_view("条件達成時")));
        benchmark::DoNotOptimize(ScenarioData::SceneState());
        GameState::Reset();  // forgets the goal and the map's restriction text
        benchmark::DoNotOptimize(MapState::State());
        benchmark::DoNotOptimize(GameState::Goal());
        for (int s = 0; s < 店舗Count; ++s)
            benchmark::DoNotOptimize(ItemData::ItemList(static_cast<店舗>(s)));
        readable = static_cast<int>(ScenarioData::ReadableScenarios().size());
    }
    state.counters["readable"] = readable;
}
BENCHMARK(BM_RebuildBurst)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The pieces of the burst, to see where its time goes.
void BM_ReadableScenarios(benchmark::State& state) {
    // Installs the story if no other benchmark has done so, which lets this one run alone under a
    // filter.
    Story::Get();
    MidGame();
    for (auto _ : state) benchmark::DoNotOptimize(ScenarioData::ReadableScenarios());
}
BENCHMARK(BM_ReadableScenarios)->Unit(benchmark::kMicrosecond);

void BM_ItemListsOfEveryShop(benchmark::State& state) {
    Story::Get();
    MidGame();
    // One iteration asks for the lists of all shops, so the reported time is the sum and not the
    // cost of one list.
    for (auto _ : state)
        for (int s = 0; s < 店舗Count; ++s)
            benchmark::DoNotOptimize(ItemData::ItemList(static_cast<店舗>(s)));
}
BENCHMARK(BM_ItemListsOfEveryShop)->Unit(benchmark::kMicrosecond);

}  // namespace

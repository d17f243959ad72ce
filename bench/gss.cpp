// Master-data speed: lookups on a 2,000-row sheet (indexed table vs a re-split linear scan), the import
// of a large synthetic workbook, and the start-up load of every shipped workbook.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "masterdata/GssLinearScan.h"
#include "masterdata/GssObject.h"
#include "masterdata/GssWorkbookLoader.h"
#include "slumride_paths.h"

namespace {

constexpr int kRows = 2000;

// Each row is one tab-joined line with its cells in the order of the titles. Row 5 has the key
// "item5" and the price 105, and keys[i] always belongs to data[i].
struct Sheet {
    std::vector<std::string> titles = {"Key", "購入/正式名称", "購入/略称", "購入/価格", "売却/花屋", "メモ"};
    std::vector<std::string> data;
    std::vector<std::string> keys;
    Sheet() {
        for (int i = 0; i < kRows; ++i) {
            keys.push_back("item" + std::to_string(i));
            data.push_back(keys.back() + "\t商品の正式な名前 " + std::to_string(i) + "\t略称" +
                           std::to_string(i) + "\t" + std::to_string(100 + i) +
                           "\t1.5\t備考の文章がここに入ります");
        }
    }
};

// Built on first use and shared, so both lookup benchmarks search identical rows and neither times
// the building.
const Sheet& TheSheet() {
    static const Sheet s;
    return s;
}

// The fixed seed gives both lookup benchmarks the same sequence of rows. The size is a power of
// two so that callers can wrap with "& 1023": lookup 1024 starts again at probe 0.
std::vector<int> Probes() {
    std::mt19937 rng(3);
    std::vector<int> out(1024);
    for (auto& p : out) p = static_cast<int>(rng() % kRows);
    return out;
}

void BM_GetData_Indexed(benchmark::State& state) {
    const Sheet& s = TheSheet();
    // The table is built before the loop, so only the lookups are timed, not the indexing.
    const GssTable t = GssTable::FromData("商品データ", s.titles, s.data);
    const auto probes = Probes();
    std::size_t i = 0;
    for (auto _ : state) {
        auto v = t.GetData(s.keys[probes[i++ & 1023]], "購入/価格", "Key");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_GetData_Indexed);

void BM_GetData_LinearResplit(benchmark::State& state) {
    const Sheet& s = TheSheet();
    const auto probes = Probes();
    std::size_t i = 0;
    for (auto _ : state) {
        auto v = gss_linear::GetData(s.titles, s.data, s.keys[probes[i++ & 1023]], "購入/価格", "Key");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_GetData_LinearResplit);

void BM_GetRangeFull_Indexed(benchmark::State& state) {
    std::vector<std::string> data;
    std::vector<std::string> keys;
    // Four lines per section make 500 sections. Only the first line carries the ID, and the empty
    // fourth line separates it from the next section.
    for (int i = 0; i < kRows; i += 4) {
        keys.push_back("1章-" + std::to_string(i));
        data.push_back(keys.back() + "\t少年\tやあ");
        data.push_back("\tコリベ\tこんにちは");
        data.push_back("\t少年\tいい天気だね");
        data.push_back("\t\t");
    }
    const GssTable t = GssTable::FromData("会話", {"ID", "話者", "テキスト"}, data);
    std::size_t i = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 500, so the steps visit every key before repeating, in
        // scattered order: 0, 419, 338 and so on.
        auto v = t.GetRangeFull(keys[(i++ * 7919) % keys.size()], "テキスト", "ID");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_GetRangeFull_Indexed);

// A conversation workbook: 40,000 rows in two blocks of 4 columns, a section every 8 rows, one
// translatable column, Japanese quotes.
std::string LargeDownload() {
    // Both title lines have nine cells: the sheet name, then two blocks of four columns. Each row
    // below must keep that count, including the blank ones.
    std::string out = "会話\tID\t\t\t\tメモ\t\t\t\n会話\tID\t話者\tテキスト\t仕様\tID\t内容\t\t\n";
    for (int i = 0; i < 40000; ++i) {
        out += "会話\t";
        // Rows 0, 8, 16 and so on open a section, so row 16 gets "1章-2". Every eighth row is blank
        // apart from the sheet name.
        out += (i % 8 == 0) ? "1章-" + std::to_string(i / 8) : std::string();
        out += i % 8 == 7 ? "\t\t\t\t\t\t\t\n"
                          : "\t少年\t「今日はいい天気だね」<br>そうだね\tTalk：" + std::to_string(i) +
                                "\t\tメモ\t\t\n";
    }
    return out;
}

void BM_ImportLargeWorkbook(benchmark::State& state) {
    const std::string text = LargeDownload();
    for (auto _ : state) {
        // A new object for each pass keeps one import from building on the tables of the last. The
        // title and split settings have to match the layout LargeDownload writes.
        GssObject w("Story");
        w.SHEET_LIST = "会話";
        w.TITLE_LINES = 2;
        w.SPLIT_ROWS = 4;
        w.SPLIT_COLUMN = 0;
        w.TO_TRANSLATE = {"テキスト"};
        w.TAG = "jp";
        auto r = w.SetGss(text);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ImportLargeWorkbook)->Unit(benchmark::kMillisecond);

// What start-up does: read, assemble, import and build the localization of every shipped workbook.
// SLUMRIDE_MASTERDATA_DIR measures another folder (a branch's workbooks before they land).
void BM_LoadShippedWorkbooks(benchmark::State& state) {
    const char* other = std::getenv("SLUMRIDE_MASTERDATA_DIR");
    // A variable that is set but empty counts as not set.
    const std::string dir = other && *other ? other : GssWorkbookLoader::DefaultDir();
    std::size_t tables = 0;
    for (auto _ : state) {
        GssMasterData data;
        auto err = GssWorkbookLoader::Load(dir, data);
        if (err) state.SkipWithError(err->Text().c_str());
        // Reset in each pass, so the counter shows the tables of one load and not the sum over all
        // passes.
        tables = 0;
        for (const auto& w : data.workbooks) tables += w->SheetDic().Count();
        benchmark::DoNotOptimize(data);
    }
    state.counters["tables"] = static_cast<double>(tables);
}
BENCHMARK(BM_LoadShippedWorkbooks)->Unit(benchmark::kMillisecond);

// The records' test fixture: nine small workbooks of every layout the game reads.
void BM_LoadFixtureWorkbooks(benchmark::State& state) {
    // The path starts from the asset folder, so the benchmark does not depend on the directory it
    // is run from.
    const std::string dir = SLUMRIDE_ASSET_DIR "/../tests/fixtures/records/masterdata";
    for (auto _ : state) {
        GssMasterData data;
        auto err = GssWorkbookLoader::Load(dir, data);
        if (err) state.SkipWithError(err->Text().c_str());
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_LoadFixtureWorkbooks)->Unit(benchmark::kMillisecond);

}  // namespace

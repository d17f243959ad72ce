// Cost of the SQLite preferences store: reads and writes from memory, and flushes of dirty keys.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/SqlitePreferences.h"

namespace {

struct TempStore {
    TempStore() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "slumride-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
        prefs = engine::MakeSqlitePreferences(dir / "prefs.sqlite");
        for (int i = 0; i < 1000; ++i) prefs->SetInt(Key(i), i);
        prefs->Save();
    }
    ~TempStore() {
        prefs.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static std::string Key(int i) { return "T:timer" + std::to_string(i); }
    std::filesystem::path dir;
    std::unique_ptr<engine::Preferences> prefs;
};

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(TempStore::Key(i));
    return keys;
}

// The game writes a few dozen keys every physics step; most are already dirty between flushes.
void BM_SetInt(benchmark::State& state) {
    TempStore s;
    auto keys = Keys(40);
    int i = 0;
    for (auto _ : state) {
        s.prefs->SetInt(keys[i % 40], i);
        ++i;
    }
}
BENCHMARK(BM_SetInt);

// Includes the first write after a flush, which puts the key on the dirty list.
void BM_SetIntAfterFlush(benchmark::State& state) {
    TempStore s;
    auto keys = Keys(40);
    for (auto _ : state) {
        for (auto& k : keys) s.prefs->SetInt(k, 1);
        state.PauseTiming();
        s.prefs->Save();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_SetIntAfterFlush);

void BM_SetString(benchmark::State& state) {
    TempStore s;
    auto keys = Keys(40);
    const std::string value = "IT:花束/レコード/自転車のベル";
    int i = 0;
    for (auto _ : state) s.prefs->SetString(keys[i++ % 40], value);
}
BENCHMARK(BM_SetString);

void BM_GetInt(benchmark::State& state) {
    TempStore s;
    auto keys = Keys(1000);
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s.prefs->GetInt(keys[i++ % 1000]));
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
    TempStore s;
    s.prefs->SetString("IT:bag", "花束/レコード/自転車のベル");
    for (auto _ : state) benchmark::DoNotOptimize(s.prefs->GetString("IT:bag"));
}
BENCHMARK(BM_GetString);

// One write-behind flush: N dirty keys in one transaction.
void BM_Flush(benchmark::State& state) {
    TempStore s;
    const int n = static_cast<int>(state.range(0));
    auto keys = Keys(n);
    int v = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++v;
        for (auto& k : keys) s.prefs->SetInt(k, v);
        state.ResumeTiming();
        s.prefs->Save();
    }
}
BENCHMARK(BM_Flush)->Arg(40)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

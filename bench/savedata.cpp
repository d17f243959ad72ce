// The save store on the paths that run every physics step (the timers' game-clock step) and on the
// full export (cloud upload, analytics rows), with an index of the size the game reaches.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/SpeedManager.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/prefs/SqlitePreferences.h"
#include "state/SaveData.h"
#include "state/TimeManager.h"

namespace {

// A save like a game in progress: money, flags, maps, lists, timers; `keys` indexed keys in all.
engine::FakeClock* FillStore(int keys, std::unique_ptr<engine::Preferences> prefs) {
    engine::SetPrefs(std::move(prefs));
    auto clock = std::make_unique<engine::FakeClock>();
    auto* c = clock.get();
    engine::SetClock(std::move(clock));
    SpeedManager::Init();
    TimeManager::OnCreate();
    TimeManager::OnFixedStep(0.02);  // T:TotalR, T:TotalG
    SaveData::Save("Deru", 12'345);
    SaveData::Save("IT:Has", "バラ", true);
    SaveData::Save("SH:Sales", "花屋", 1200);
    SaveData::Save("M:Current", 41.5f);
    SaveData::Save("SC:IDs", SaveData::StringList{"1章-3", "FL-2", "MS-1"});
    for (int i = static_cast<int>(SaveData::KeyList().size()); i < keys; ++i)
        SaveData::Save("IT:Sold" + std::to_string(i), "品物" + std::to_string(i), true);
    return c;
}

void GameClockStep(benchmark::State& state, std::unique_ptr<engine::Preferences> prefs) {
    auto* clock = FillStore(static_cast<int>(state.range(0)), std::move(prefs));
    if (SaveData::KeyList().size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("index size");
    for (auto _ : state) {
        clock->Advance(0.02);
        TimeManager::Rebase(0.02);
    }
    state.counters["keys"] = static_cast<double>(SaveData::KeyList().size());
}

void BM_GameClockStep(benchmark::State& state) { GameClockStep(state, engine::MakeMemoryPreferences()); }

void BM_GameClockStepSqlite(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "slumride-bench-savedata" / "prefs.sqlite";
    std::filesystem::remove_all(file.parent_path());
    GameClockStep(state, engine::MakeSqlitePreferences(file));
    engine::SetPrefs(nullptr);
    std::filesystem::remove_all(file.parent_path());
}

void BM_ExportLines(benchmark::State& state) {
    FillStore(static_cast<int>(state.range(0)), engine::MakeMemoryPreferences());
    for (auto _ : state) benchmark::DoNotOptimize(SaveData::ToString("\t"));
}

void BM_ExportMap(benchmark::State& state) {
    FillStore(static_cast<int>(state.range(0)), engine::MakeMemoryPreferences());
    for (auto _ : state) benchmark::DoNotOptimize(SaveData::ToDictionary());
}

void BM_ImportLines(benchmark::State& state) {
    FillStore(static_cast<int>(state.range(0)), engine::MakeMemoryPreferences());
    const std::string lines = SaveData::ToString("\t");
    for (auto _ : state) benchmark::DoNotOptimize(SaveData::FromStringArray(lines, "\t"));
}

}  // namespace

// Medians over repetitions: the goals are a step under 5 us with 40 keys (not growing with the index)
// and a full export of 40 keys under 100 us.
BENCHMARK(BM_GameClockStep)->Arg(40)->Arg(400)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_GameClockStepSqlite)->Arg(40)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportLines)->Arg(40)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportMap)->Arg(40)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportLines)->Arg(40)->Repetitions(7)->ReportAggregatesOnly(true);

// The town's speed: one frame while riding (every layer scrolling, the boy pedalling, header, map and
// drones up) on the headless device and on the software renderer, and loading the town with its first
// rebuild from a save in the middle of the story.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppCommon.h"
#include "app/BrinwickSettings.h"
#include "game/SlumUtil.h"
#include "game_registry.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Scene.h"
#include "platform/art/BakedArt.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/UiSystem.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/MoveState.h"
#include "state/RecordSheets.h"
#include "state/SaveData.h"
#include "story/ScenarioData.h"
#include "support/OffscreenDevice.h"
#include "text/SlumText.h"
#include "town/TownScene.h"

namespace {

void LoadMasterDataOnce() {
    static bool loaded = false;
    if (!loaded) loaded = !SlumUtil::Load().has_value();
}

// Saves in chapter one: on the first ride (which never arrives by time: the cans are the lesson) and
// riding to the flower shop later, with nothing of the story due on the road.
struct Town {
    engine::HeadlessDriver driver;
    std::unique_ptr<engine::RenderDevice> device;
    std::unique_ptr<engine::ui::ScopedUi> ui;
    bool art = false;

    explicit Town(std::unique_ptr<engine::RenderDevice> d) : device(std::move(d)) {
        LoadMasterDataOnce();
        ui = std::make_unique<engine::ui::ScopedUi>(*device);
        std::string err;
        if (!device->IsHeadless()) art = engine::art::OpenBakedArt(*device, err);
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        engine::SetAudio(engine::AudioSystem::MakeSilent());
        BrinwickSettings::Set言語("日本語");
        AppCommon::Initialize();
        driver.Step(8);
    }
    ~Town() {
        ui.reset();
        if (art) engine::art::CloseBakedArt();
    }
    static void MidStorySave(bool firstRide = false) {
        if (firstRide)
            SaveData::Save<SaveData::StringList>("SC:IDs", {"1章-3"});
        else
            SaveData::Save<SaveData::StringList>("SC:IDs", {"1章-11", "FL-1", "MS-1", "CF-1"});
        ScenarioData::Reset();
        GameState::Reset();
        SlumText::Reset();
        ItemData::ClearCache();
        RecordSheets::ClearCache();
        MapState::Reset();
        if (firstRide)
            MapState::GoShop(店舗::自転車屋, 0);
        else
            MapState::GoShop(店舗::花屋, 6);
        MoveState::ResetSpeed();
        MoveState::SetDirection();
    }
    bool Open() {
        driver.LoadScene("スラム");
        return driver.StepUntil([] { return TownScene::Instance() && TownScene::Instance()->started(); }, 10);
    }
};

void RidingFrame(benchmark::State& state, std::unique_ptr<engine::RenderDevice> device) {
    if (!device) {
        state.SkipWithError("no device");
        return;
    }
    Town town(std::move(device));
    Town::MidStorySave(true);
    if (!town.Open()) {
        state.SkipWithError("the town did not start");
        return;
    }
    town.driver.Advance(8);  // full speed, the running UI and the drones up
    for (auto _ : state) town.driver.Step(1);
    state.counters["runSpeed"] = TownScene::Instance()->runSpeed();
}

void BM_TownRidingFrame(benchmark::State& state) {
    RidingFrame(state, engine::MakeHeadlessRenderDevice());
}
BENCHMARK(BM_TownRidingFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_TownRidingFrameSoftware(benchmark::State& state) {
    std::string err;
    RidingFrame(state, testsupport::MakeOffscreenDevice(err, {1280, 720}));
}
BENCHMARK(BM_TownRidingFrameSoftware)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_TownLoadAndRestart(benchmark::State& state) {
    Town town(engine::MakeHeadlessRenderDevice());
    for (auto _ : state) {
        state.PauseTiming();
        Town::MidStorySave();
        state.ResumeTiming();
        if (!town.Open()) state.SkipWithError("the town did not start");
    }
}
BENCHMARK(BM_TownLoadAndRestart)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

// The town's busiest moments for the shops, the bag and fever mode, on the headless device:
//   - one frame of fever mode at its busiest (every can and robot of the rain on screen: physics,
//     drops, counters, layout and drawing); goal under 3 ms CPU, median;
//   - opening the buy menu of the shop with the most goods, and the bag with eight items, each with the
//     layout that follows in the frame; goal under 5 ms;
//   - the fever frame again in the real town drawn by the software renderer at 1280×720 (every layer of the
//     town behind the rain, the header, the overlay): the figure a player without a graphics card sees.
//
//   build/default/bench/bench_town2
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/AppCommon.h"
#include "app/BrinwickSettings.h"
#include "app/SpeedManager.h"
#include "game/SlumUtil.h"
#include "game_registry.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/art/BakedArt.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "state/GameState.h"
#include "state/DroneTimers.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/MoveState.h"
#include "state/RecordSheets.h"
#include "state/SaveData.h"
#include "state/TimeManager.h"
#include "story/BuyRules.h"
#include "story/ScenarioData.h"
#include "support/OffscreenDevice.h"
#include "support/RecordCaches.h"
#include "text/SlumText.h"
#include "town/DropItem.h"
#include "town/DropItemGenerator.h"
#include "town/FeverMode.h"
#include "town/ItemBox.h"
#include "town/ShopBuyMenu.h"
#include "town/TownScene.h"

using namespace engine;

namespace {

void DropCaches() { testsupport::DropRecordCaches(); }

// The master data, the components, a canvas with the game clocks.
struct Bench {
    explicit Bench(RenderDevice& device) : ui(device) {
        static bool loaded = false;
        if (!loaded && !SlumUtil::Load()) loaded = true;
        SetAudio(AudioSystem::MakeSilent());
        RegisterEngineComponents();
        RegisterGameComponents();
        SpeedManager::Init();
        DropCaches();
        canvas = GameObject::Create("Town");
        canvas->AddComponent<ui::Canvas>();
        canvas->AddComponent<ui::GraphicRaycaster>();
        canvas->AddComponent<TimeManager>();
    }
    ~Bench() { SetAudio(nullptr); }
    HeadlessDriver driver;
    ui::ScopedUi ui;
    GameObject* canvas = nullptr;
};

void FeverFrames(benchmark::State& state, RenderDevice& device) {
    Bench b(device);
    Physics2D::SetGravity({0, -981});
    GameObject* floor = GameObject::Create("Road", b.canvas);
    floor->transform().anchoredPosition = {0, -405};
    floor->AddComponent<BoxCollider2D>()->size = {6000, 40};
    GameObject* drops = InstantiatePrefab("FeverDrops", b.canvas);
    auto* mode = InstantiatePrefab("FeverMode", b.canvas)->GetComponent<FeverMode>();
    mode->_dropItems = drops->GetComponent<DropItemGenerator>();
    mode->gameObject().SetActive(true);
    mode->Show(0);
    b.driver.Advance(6);  // the rain fills the screen
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 600 == 0) {
            state.PauseTiming();
            TimeManager::Restart(TimeManager::TYPE::EndFever_G, 20LL * 10'000'000);
            // A pick-up now and then keeps the counters counting.
            for (auto* d : b.canvas->GetComponentsInChildren<DropItem>())
                if (!d->picked()) {
                    d->OnClick(&d->gameObject());
                    break;
                }
            state.ResumeTiming();
        }
        b.driver.Step();
        ui::UiSystem::Render();
        state.PauseTiming();
        device.Present();
        state.ResumeTiming();
    }
    state.counters["drops"] = static_cast<double>(b.canvas->GetComponentsInChildren<DropItem>().size());
    state.counters["bodies"] = Physics2D::bodyCount();
}

void BM_FeverFrameHeadless(benchmark::State& state) {
    auto device = MakeHeadlessRenderDevice();
    FeverFrames(state, *device);
}

// The real town in fever mode at its busiest, on the software renderer: the drones' ride in chapter two,
// the fever drone's run begun and the rain given six seconds to fill the screen.
void BM_FeverFrameSoftware(benchmark::State& state) {
    std::string err;
    auto device = testsupport::MakeOffscreenDevice(err, {1280, 720});
    if (!device) {
        state.SkipWithError(("no software renderer: " + err).c_str());
        return;
    }
    Bench b(*device);
    if (!art::OpenBakedArt(*device, err)) {
        state.SkipWithError(("no baked art: " + err).c_str());
        return;
    }
    struct CloseArt {
        ~CloseArt() { art::CloseBakedArt(); }
    } closeArt;
    HeadlessDriver& driver = b.driver;
    BrinwickSettings::Set言語("日本語");
    AppCommon::Initialize();
    driver.Step(8);
    SaveData::Save<SaveData::StringList>("SC:IDs", {"2章-3"});
    DropCaches();
    for (int guard = 0; guard < 16 && ScenarioData::NextScene() != "スラム"; ++guard) {
        ScenarioData::SetEhon();
        if (!ScenarioData::reading) break;
        ScenarioData::EndReading();
    }
    DroneTimers::FeverReset();
    MapState::GoShop(店舗::カフェ, MoveState::Address(店舗::自転車屋));
    DropCaches();
    driver.LoadScene("スラム");
    if (!driver.StepUntil([] { return TownScene::Instance() && TownScene::Instance()->started(); }, 10)) {
        state.SkipWithError("the town did not start");
        return;
    }
    driver.Advance(3);
    TownScene::Instance()->StartFeverMode();
    if (!driver.StepUntil([] { return TownScene::Instance()->isFeverMode(); }, 5)) {
        state.SkipWithError("no fever");
        return;
    }
    driver.Advance(6);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 300 == 0) {
            state.PauseTiming();
            TimeManager::Restart(TimeManager::TYPE::EndFever_G, 20LL * 10'000'000);
            state.ResumeTiming();
        }
        driver.Step();
    }
    state.counters["drops"] = static_cast<double>(TownScene::Instance()->gameObject().GetComponentsInChildren<DropItem>().size());
}

void BM_OpenLargestBuyMenu(benchmark::State& state) {
    auto device = MakeHeadlessRenderDevice();
    Bench b(*device);
    // The longest list of goods any shop shows at some point of the story.
    std::string bestId;
    店舗 largest = 店舗::花屋;
    std::size_t most = 0;
    for (const char* id : {"1章-12", "2章-5", "2章-11", "3章A-2", "3章B-2", "3章C-2"}) {
        SaveData::Save<SaveData::StringList>("SC:IDs", {id});
        DropCaches();
        for (int i = 0; i < 店舗Count; ++i)
            if (BuyRules::Rows(static_cast<店舗>(i)).size() > most) {
                most = BuyRules::Rows(static_cast<店舗>(i)).size();
                largest = static_cast<店舗>(i);
                bestId = id;
            }
    }
    SaveData::Save<SaveData::StringList>("SC:IDs", {bestId});
    DropCaches();
    MapState::Arrive(largest);
    auto* menu = InstantiatePrefab("BuyMenu", b.canvas)->GetComponent<ShopBuyMenu>();
    menu->gameObject().SetActive(true);
    menu->Show(0);
    b.driver.Step(2);
    for (auto _ : state) {
        menu->Remake();
        b.driver.Step();  // the old rows go, the layout runs
    }
    state.counters["rows"] = static_cast<double>(BuyRules::Rows(largest).size());
}

void BM_OpenBagWithEightItems(benchmark::State& state) {
    auto device = MakeHeadlessRenderDevice();
    Bench b(*device);
    SaveData::Save<SaveData::StringList>("SC:IDs", {"3章A-2"});
    DropCaches();
    for (const auto& item : ItemData::ItemArray()) {
        if (ItemData::Has::Count() >= ItemData::Has::Max) break;
        if (ItemData::InItemBox(item)) ItemData::Has::Set(item, true);
    }
    MapState::Arrive(店舗::音楽屋);
    auto* bag = InstantiatePrefab("ItemBox", b.canvas)->GetComponent<ItemBox>();
    bag->gameObject().SetActive(true);
    bag->Show(0);
    b.driver.Step(2);
    for (auto _ : state) {
        bag->_listData.clear();  // as if the bag had changed: the rows are built again
        bag->Remake();
        b.driver.Step();  // the heap's layout at the end of the frame
    }
    state.counters["items"] = ItemData::Has::Count();
}

}  // namespace

BENCHMARK(BM_FeverFrameHeadless)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FeverFrameSoftware)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenLargestBuyMenu)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenBagWithEightItems)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

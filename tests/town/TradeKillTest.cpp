// A trade is all or nothing on disk: a child process plays buying and selling through the town's
// controller and talks with the game's SQLite store, and is killed with SIGKILL at random moments; after
// each kill the store holds the money, bag and shop sales of a whole number of finished trades.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "app/AppCommon.h"
#include "app/BrinwickSettings.h"
#include "game/SlumUtil.h"
#include "game_registry.h"
#include "platform/HeadlessDriver.h"
#include "platform/Preferences.h"
#include "platform/audio/AudioSystem.h"
#include "platform/prefs/SqlitePreferences.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/UiSystem.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/PlayerData.h"
#include "state/RecordSheets.h"
#include "state/SaveData.h"
#include "state/ShopData.h"
#include "story/ScenarioData.h"
#include "text/SlumText.h"
#include "town/TalkSet.h"
#include "town/TownScene.h"

namespace {

constexpr const char* kItem = "バラ";
constexpr 店舗 kSeller = 店舗::花屋;
constexpr 店舗 kBuyer = 店舗::音楽屋;
constexpr int kStart = 100000;

struct Shared {
    std::atomic<int> trades;  // finished talks in this life
};

void DropCaches() {
    ScenarioData::Reset();
    GameState::Reset();
    SlumText::Reset();
    ItemData::ClearCache();
    RecordSheets::ClearCache();
}

// Runs the talk the controller started to its end, tapping as a player: the next button, the result's close.
void ReadTalk(engine::HeadlessDriver& driver) {
    for (int i = 0; i < 3000; ++i) {
        auto* talk = TownScene::Instance()->talk();
        for (const char* result : {"スラム/UI/Overlay/GetResult", "スラム/UI/Overlay/SellResult"})
            if (auto* g = engine::HeadlessDriver::Find(result); g && g->activeInHierarchy()) {
                driver.Advance(0.6);
                driver.Tap(std::string(result) + "/Frame/とじるボタン");
            }
        if (!talk->playing() && talk->queue().empty() && i > 30) return;
        if (talk->nextInteractable()) driver.Tap("スラム/UI/Talk/TapScreen");
        else driver.Step();
    }
}

[[noreturn]] void ChildLoop(const std::filesystem::path& file, Shared* shared) {
    engine::HeadlessDriver::Options o;
    o.memoryPreferences = false;
    engine::HeadlessDriver driver(o);
    engine::SetPrefs(engine::MakeSqlitePreferences(file, {.flushIntervalSeconds = 0.05}));
    auto device = engine::MakeHeadlessRenderDevice();
    engine::ui::ScopedUi ui(*device);
    engine::SetAudio(engine::AudioSystem::MakeSilent());
    engine::RegisterEngineComponents();
    RegisterGameComponents();
    DropCaches();
    AppCommon::Initialize();
    driver.Step(8);
    driver.LoadScene("スラム");
    driver.StepUntil([] { return TownScene::Instance() && TownScene::Instance()->started(); }, 10);
    driver.Advance(2);
    for (int turn = 0; turn < 100000; ++turn) {
        TownScene* town = TownScene::Instance();
        if (!ItemData::Has::Get(kItem)) {
            MapState::Arrive(kSeller);
            town->OnBought(kItem, ItemData::Price(kItem));
        } else {
            MapState::Arrive(kBuyer);
            town->OnSold(kItem);
        }
        ReadTalk(driver);
        shared->trades.fetch_add(1);
    }
    _exit(0);
}

TEST(TradeKillTest, KilledAnywhereInATradeTheStoreHoldsWholeTradesOnly) {
    if (auto err = SlumUtil::Load()) FAIL() << err->Text();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("slumride-trade-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "prefs.sqlite";
    {
        engine::SetPrefs(engine::MakeSqlitePreferences(file));
        SaveData::Save<SaveData::StringList>("SC:IDs", {"2章-5"});
        PlayerData::SetDeru(kStart);
        engine::Prefs().Save();
    }
    DropCaches();
    const int p = ItemData::Price(kItem);
    const int q = ItemData::Price(kItem, kBuyer);
    ASSERT_GT(p, 0);
    ASSERT_GT(q, 0);

    void* mem = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    auto* shared = new (mem) Shared{};
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> wait(50, 400);
    int seen = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        shared->trades.store(0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) ChildLoop(file, shared);
        // Once it trades, kill it a random while later: inside a talk, between the commit and its flush, anywhere.
        for (int i = 0; i < 8000 && shared->trades.load() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(wait(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        engine::SetPrefs(engine::MakeSqlitePreferences(file));
        DropCaches();
        const int sales = ShopData::GetSales(kSeller);
        ASSERT_EQ(sales % p, 0) << "the seller's sales are whole purchases";
        const int bought = sales / p;
        const bool holds = ItemData::Has::Get(kItem);
        const int sold = bought - (holds ? 1 : 0);
        ASSERT_GE(sold, 0);
        EXPECT_EQ(PlayerData::Deru(), kStart - bought * p + sold * q)
            << "money, bag and sales of " << bought << " purchases and " << sold << " sales";
        EXPECT_GE(bought + sold, seen) << "the store never goes back";
        seen = bought + sold;
    }
    EXPECT_GT(seen, 0) << "trades were made and kept";
    munmap(mem, sizeof(Shared));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace

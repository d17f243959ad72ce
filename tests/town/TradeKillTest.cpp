// A trade is all or nothing on disk: a child process of this program plays buying and selling through
// the town's controller and talks with the game's SQLite store, and is killed with SIGKILL at random
// moments; after each kill the store holds the money, bag and shop sales of a whole number of trades.
#include <gtest/gtest.h>

#include <signal.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "RunSelf.h"
#include "support/RecordCaches.h"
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

// A single item keeps the bookkeeping simple: it is either in the bag or not, so purchases and
// sales must alternate and their numbers can be worked out from the store alone.
constexpr const char* kItem = "バラ";
constexpr 店舗 kSeller = 店舗::花屋;
constexpr 店舗 kBuyer = 店舗::音楽屋;
constexpr int kStart = 100000;

void DropCaches() { testsupport::DropRecordCaches(); }

// Runs the talk the controller started to its end, tapping as a player: the next button, the result's close.
void ReadTalk(engine::HeadlessDriver& driver) {
    // A talk is over when nothing plays and nothing is queued. The first 30 turns do not count as
    // an end, since a talk that has not begun yet would look the same.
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

// Trades against the given file until killed, writing one byte to reportFd after each trade whose
// talk was read to its end.
void ChildLoop(const std::filesystem::path& file, int reportFd) {
    engine::HeadlessDriver::Options o;
    // The driver's in-memory preferences would vanish with the process; the SQLite store is set
    // right after the driver is made, before any state is loaded.
    o.memoryPreferences = false;
    engine::HeadlessDriver driver(o);
    // With a flush every 50 ms, the 30 to 300 ms before the kill span up to about six flushes.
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
        // The bag decides the turn, so a child started after a kill carries on from what the file
        // holds: with the item in the bag it sells first.
        if (!ItemData::Has::Get(kItem)) {
            MapState::Arrive(kSeller);
            town->OnBought(kItem, ItemData::Price(kItem));
        } else {
            MapState::Arrive(kBuyer);
            town->OnSold(kItem);
        }
        ReadTalk(driver);
        const char done = 't';
        if (::write(reportFd, &done, 1) != 1) break;
    }
}

}  // namespace

// The trading game, run in a fresh process of this test program by the test below, until it is killed.
TEST(TradeKillTest, TradingChild) {
    // In an ordinary run of the whole program these variables are not set and the test is skipped.
    const char* file = std::getenv("SLUMRIDE_TRADE_FILE");
    const char* fd = std::getenv("SLUMRIDE_TRADE_FD");
    if (!file || !fd) GTEST_SKIP() << "runs only as the child of the kill test";
    if (auto err = SlumUtil::Load()) FAIL() << err->Text();
    ChildLoop(file, std::atoi(fd));
}

namespace {

TEST(TradeKillTest, KilledAnywhereInATradeTheStoreHoldsWholeTradesOnly) {
    if (auto err = SlumUtil::Load()) FAIL() << err->Text();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("slumride-trade-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "prefs.sqlite";
    {
        engine::SetPrefs(engine::MakeSqlitePreferences(file));
        SaveData::Save<SaveData::StringList>("SC:IDs", {"2章-5"});
        PlayerData::SetDeru(kStart);
        // Saved explicitly, so that the first child finds the starting money on disk.
        engine::Prefs().Save();
    }
    DropCaches();
    // p is what one purchase costs and q what the buyer pays. p must not be zero, as the sales are
    // divided by it below.
    const int p = ItemData::Price(kItem);
    const int q = ItemData::Price(kItem, kBuyer);
    ASSERT_GT(p, 0);
    ASSERT_GT(q, 0);

    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> wait(30, 300);
    int seen = 0;
    // The rounds share one file, so each child continues the trades its predecessors left.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = testsupport::RunSelf(
            "TradeKillTest.TradingChild",
            {"SLUMRIDE_TRADE_FILE=" + file.string(), "SLUMRIDE_TRADE_FD=" + std::to_string(fds[1])}, fds[0]);
        ASSERT_GE(child, 0);
        ::close(fds[1]);
        // Once it has traded, kill it a random while later: inside a talk, between a commit and its
        // flush, anywhere.
        int trades = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polling in steps of 100 ms lets the deadline be noticed. A read of zero or less means
        // that the child is gone, and the assertion below then fails.
        while (trades < 1 && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buf[256];
                const auto n = ::read(fds[0], buf, sizeof buf);
                if (n <= 0) break;
                trades += static_cast<int>(n);
            }
        }
        ASSERT_GE(trades, 1) << "the child traded";
        std::this_thread::sleep_for(std::chrono::milliseconds(wait(rng)));
        // SIGKILL cannot be caught, so no handler or destructor gets to write out what is pending.
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        ::close(fds[0]);
        int status = 0;
        // The child must be gone before its file is opened here, so that it neither writes nor
        // holds a lock any more.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed, not finished";

        engine::SetPrefs(engine::MakeSqlitePreferences(file));
        DropCaches();
        const int sales = ShopData::GetSales(kSeller);
        ASSERT_EQ(sales % p, 0) << "the seller's sales are whole purchases";
        // With p = 100 and q = 60, sales of 300 mean 3 purchases; if the item is in the bag, 2
        // were sold on, and the money must be 100000 - 300 + 120 = 99820.
        const int bought = sales / p;
        const bool holds = ItemData::Has::Get(kItem);
        const int sold = bought - (holds ? 1 : 0);
        ASSERT_GE(sold, 0);
        EXPECT_EQ(PlayerData::Deru(), kStart - bought * p + sold * q)
            << "money, bag and sales of " << bought << " purchases and " << sold << " sales";
        // A kill may lose the trade under way, but not one found in the store in an earlier round.
        EXPECT_GE(bought + sold, seen) << "the store never goes back";
        seen = bought + sold;
    }
    EXPECT_GT(seen, 0) << "trades were made and kept";
    std::error_code ec;
    // With an error code passed, a failed clean-up does not throw and so does not fail the test.
    std::filesystem::remove_all(dir, ec);
}

}  // namespace

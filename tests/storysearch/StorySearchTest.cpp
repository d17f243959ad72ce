// The shipped story searched from a fresh save: no order of play gets it stuck, and the requests page
// shows only hints that can be acted on in their chapter.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <set>

#include "app/BrinwickSettings.h"
#include "masterdata/GssDataHelper.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LanguageManager.h"
#include "masterdata/LocalizationData.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "storysearch/StorySearch.h"
#include "support/ShippedMasterData.h"

namespace {

struct ShippedStory : ::testing::Test {
#ifdef SLUMRIDE_STORY_PLAYERS
    static constexpr int kPlayers = SLUMRIDE_STORY_PLAYERS;
#else
    static constexpr int kPlayers = 100;
#endif

    static void SetUpTestSuite() {
        testsupport::InstallShippedMasterData();
        engine::SetClock(std::make_unique<engine::FakeClock>());
        BrinwickSettings::Set言語("日本語");
        const auto start = std::chrono::steady_clock::now();
        search.Explore(kPlayers, 12);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    static void TearDownTestSuite() { testsupport::RemoveShippedMasterData(); }

    static std::string Path(int node) {
        std::string out;
        for (const auto& step : search.PathTo(node)) out += "\n    " + step;
        return out;
    }

    static StorySearch search;
    static double seconds;
};
StorySearch ShippedStory::search;
double ShippedStory::seconds = 0;

}  // namespace

TEST_F(ShippedStory, EveryReachedStateLeadsOnToTheEndings) {
    const auto& nodes = search.Nodes();
    const int deepest = search.Deepest();
    std::cout << "story search: " << kPlayers << " players, " << nodes.size() << " states, " << search.Errands()
              << " errands tried, " << seconds << " s; the longest way needs "
              << nodes[static_cast<size_t>(deepest)].depth << " errands" << std::endl;
    const auto stuck = search.DeadEnds();
    std::string report;
    for (size_t i = 0; i < stuck.size() && i < 3; ++i) report += "\n  stuck in " + nodes[static_cast<size_t>(stuck[i])].chapter + " after:" + Path(stuck[i]) + search.Explain(stuck[i]);
    EXPECT_TRUE(stuck.empty()) << stuck.size() << " states where the story cannot go on" << report;
    for (size_t i = 0; i < nodes.size(); ++i)
        ASSERT_TRUE(nodes[i].proven || nodes[i].deadEnd) << "state " << i << " left unproven";
}

TEST_F(ShippedStory, HintsAreShownOnlyOnceTheyCanBeActedOn) {
    std::string report;
    for (const auto& h : search.UndoableHints())
        report += "\n  " + h.chapter + " " + h.shop + " " + h.hint + " (" + h.id + ") shown after:" + Path(h.node);
    EXPECT_TRUE(search.UndoableHints().empty()) << report;
}

// Not a check: the play time of the first player's way, by chapter, for docs/economy.md. Rides are real
// minutes at the road's speed; the cans picked up on them count towards the money asked; what is still
// missing is earned at the chapter's rate (cans, a restock every round, a fever an hour); the skip drone
// carries one ride in every thirty minutes.
TEST_F(ShippedStory, PlayTimeByChapter) {
    const auto t = search.TimeTo(search.FirstEnd());
    std::printf("%-8s %6s %5s %8s %9s %11s %8s %9s %9s\n", "chapter", "scenes", "rides", "ride min", "trade min",
                "Deru asked", "Deru/min", "grind min", "total min");
    double total = 0;
    for (const char* c : {"一章", "二章", "三章A", "三章B", "三章C", "エンドC章"}) {
        const auto get = [&](const auto& m) { auto it = m.find(c); return it == m.end() ? 0.0 : double(it->second); };
        const double ride = get(t.rideMinutes), trade = get(t.tradeMinutes), asked = get(t.earned);
        const double rate = get(t.rate), rides = get(t.rides);
        const double grind = rate > 0 ? std::max(0.0, asked - StoryPlayer::kCansPerMinute * ride) / rate : 0.0;
        const double base = ride + trade + grind;
        const double skipped = rides > 0 ? std::min(rides, std::floor(base / 30)) * ride / rides : 0.0;
        total += base - skipped;
        std::printf("%-8s %6.0f %5.0f %8.0f %9.0f %11.0f %8.0f %9.0f %9.0f\n", c, get(t.scenes), rides, ride - skipped,
                    trade, asked, rate, grind, base - skipped);
    }
    std::printf("whole story: %.0f minutes\n", total);
}

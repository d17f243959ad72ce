// The shipped story searched from a fresh save: no order of play gets it stuck, and the requests page
// shows only hints that can be acted on in their chapter.
#include <gtest/gtest.h>

#include <chrono>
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

namespace {

struct ShippedStory : ::testing::Test {
    static constexpr int kPlayers = 100;

    static void SetUpTestSuite() {
        LanguageManager::SetAppLangList(std::vector<std::string>{"日本語", "英語", "韓国語"});
        GssMasterData data;
        const auto error = GssWorkbookLoader::Load(GssWorkbookLoader::DefaultDir(), data);
        ASSERT_FALSE(error) << error->Text();
        GssWorkbookLoader::Install(data);
        engine::SetClock(std::make_unique<engine::FakeClock>());
        BrinwickSettings::Set言語("日本語");
        const auto start = std::chrono::steady_clock::now();
        search.Explore(kPlayers, 12);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    static void TearDownTestSuite() {
        GssDataHelper::SetWorkbooks({});
        LocalizationData::SetInstance(nullptr);
        LanguageManager::SetAppLangList(std::nullopt);
    }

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

// Replays the tap script of a play from the first ride to the end of the first shop conversation
// (scripts/first-ride.txt): every step goes through the real input path, by object path.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TownFixture.h"
#include "slumride_test_paths.h"
#include "state/PlayerData.h"

namespace {

std::vector<std::string> ScriptLines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

}  // namespace

class TapScriptTest : public TownTest {
  protected:
    // Taps shown objects of that name below the town until a talk starts; false on timeout.
    bool TapAll(const std::string& name, double seconds) {
        return driver.StepUntil(
            [&] {
                if (talk()->playing()) return true;
                auto* root = engine::HeadlessDriver::Find(kRoot);
                std::vector<engine::GameObject*> found;
                Collect(root, name, found);
                // Cans share their name: each is tapped where it is on the screen.
                for (auto* g : found)
                    if (auto at = engine::ui::UiSystem::ScreenPointOf(*g)) driver.TapAt(*at);
                return talk()->playing();
            },
            seconds);
    }
    static void Collect(engine::GameObject* g, const std::string& name, std::vector<engine::GameObject*>& out) {
        for (int i = 0; i < g->childCount(); ++i) {
            auto* c = g->GetChild(i);
            if (!c->activeInHierarchy()) continue;
            if (c->name() == name) out.push_back(c);
            Collect(c, name, out);
        }
    }
    void Run(const std::string& line) {
        std::istringstream in(line);
        std::string op;
        in >> op;
        if (op == "wait") {
            double s = 0;
            in >> s;
            driver.Advance(s);
        } else if (op == "read") {
            ReadSkit(200);
        } else if (op == "tap") {
            std::string path;
            in >> path;
            EXPECT_TRUE(Tap(path)) << path;
        } else if (op == "tapall") {
            std::string name;
            double s = 0;
            in >> name >> s;
            EXPECT_TRUE(TapAll(name, s)) << "no talk after " << PlayerData::Deru() << " Deru";
        } else if (op == "state") {
            std::string word;
            double s = 0;
            in >> word >> s;
            EXPECT_TRUE(driver.StepUntil([&] { return TownScene::Instance()->playerState() == word; }, s))
                << "the town is in " << TownScene::Instance()->playerState();
        } else if (op == "read-done") {
            std::string id;
            in >> id;
            EXPECT_TRUE(ScenarioData::HasReadScenario(id)) << id;
        } else {
            ADD_FAILURE() << "unknown step " << op;
        }
    }
};

TEST_F(TapScriptTest, FromTheFirstRideToTheEndOfTheFirstShopConversation) {
    const auto lines = ScriptLines(std::string(SLUMRIDE_TEST_DIR) + "/town/scripts/first-ride.txt");
    ASSERT_GT(lines.size(), 5u);
    ReadOpeningBook();
    ASSERT_NE(OpenTown(), nullptr);
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        Run(line);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(MapState::目的地(), 店舗::花屋);
    EXPECT_TRUE(MapState::IsShop());
}

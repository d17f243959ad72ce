// The game killed (SIGKILL) at frames of a scripted conversation and ride, then started again from its
// SQLite save: what the store had flushed comes back whole, and the town rebuilds the state the records
// give, offering the unfinished conversation again.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "RunSelf.h"
#include "TownFixture.h"
#include "platform/prefs/SqlitePreferences.h"
#include "state/PlayerData.h"

namespace {

// Every entry of a store, as text.
std::map<std::string, std::string> Dump(const engine::Preferences& p) {
    std::map<std::string, std::string> out;
    for (const auto& k : p.Keys()) {
        if (auto i = p.FindInt(k)) out[k] = "i:" + std::to_string(*i);
        else if (auto f = p.FindFloat(k)) out[k] = "f:" + std::to_string(*f);
        else out[k] = "s:" + p.GetString(k);
    }
    return out;
}

// Flushes the SQLite store at moments the test chooses and tells the parent, after each flush, what the
// file now holds (the store's own timer is set beyond the run).
class ReportingPrefs : public engine::Preferences {
  public:
    ReportingPrefs(std::unique_ptr<engine::Preferences> inner, int fd) : _inner(std::move(inner)), _fd(fd) {}
    void SetInt(std::string_view k, int v) override { _inner->SetInt(k, v); }
    void SetFloat(std::string_view k, float v) override { _inner->SetFloat(k, v); }
    void SetString(std::string_view k, std::string_view v) override { _inner->SetString(k, v); }
    std::optional<int> FindInt(std::string_view k) const override { return _inner->FindInt(k); }
    std::optional<float> FindFloat(std::string_view k) const override { return _inner->FindFloat(k); }
    std::optional<std::string> FindString(std::string_view k) const override { return _inner->FindString(k); }
    bool HasKey(std::string_view k) const override { return _inner->HasKey(k); }
    void DeleteKey(std::string_view k) override { _inner->DeleteKey(k); }
    void DeleteAll() override { _inner->DeleteAll(); }
    std::vector<std::string> Keys() const override { return _inner->Keys(); }
    void Save() override {
        _inner->Save();
        std::ostringstream o;
        for (const auto& [k, v] : Dump(*_inner)) o << k << '\t' << Escape(v) << '\n';
        o << "--\t" << ScenarioData::ReadingId().value_or("") << '\n';
        const std::string s = o.str();
        for (std::size_t done = 0; done < s.size();) {
            const auto n = ::write(_fd, s.data() + done, s.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    void Tick(double now) override { _inner->Tick(now); }
    static std::string Escape(std::string v) {
        for (auto& c : v)
            if (c == '\n') c = '\x1f';
        return v;
    }

  private:
    std::unique_ptr<engine::Preferences> _inner;
    int _fd;
};

struct Snapshot {
    std::map<std::string, std::string> entries;
    std::string reading;
};

std::vector<Snapshot> ParseSnapshots(const std::string& all) {
    std::vector<Snapshot> out;
    Snapshot cur;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string k = line.substr(0, tab), v = line.substr(tab + 1);
        if (k == "--") {
            cur.reading = v;
            out.push_back(std::move(cur));
            cur = {};
        } else {
            cur.entries[k] = v;
        }
    }
    return out;
}

}  // namespace

// The played part, run in a fresh process of this test program (started by the test below): the
// morning talk read tap by tap and the ride after it, the store flushed every twelve frames, and the
// process killed at the frame it was given.
TEST_F(TownTest, CrashChild) {
    const char* file = std::getenv("SLUMRIDE_TOWN_CRASH_FILE");
    const char* at = std::getenv("SLUMRIDE_TOWN_CRASH_AT");
    const char* fd = std::getenv("SLUMRIDE_TOWN_CRASH_FD");
    if (!file || !at || !fd) GTEST_SKIP() << "runs only as the child of the kill test";
    const int killAt = std::atoi(at);
    engine::SqlitePreferencesOptions never;
    never.flushIntervalSeconds = 1e9;
    engine::SetPrefs(std::make_unique<ReportingPrefs>(engine::MakeSqlitePreferences(file, never), std::atoi(fd)));
    DropCaches();
    ReadOpeningBook();
    driver.LoadScene(kRoot);
    for (int frame = 0;; ++frame) {
        if (frame % 12 == 0) engine::Prefs().Save();
        if (frame == killAt) ::raise(SIGKILL);
        auto* town = TownScene::Instance();
        if (town && town->started() && frame % 6 == 0 && talk()->nextInteractable()) driver.Tap(Path("UI/Talk/TapScreen"));
        driver.Step(1);
    }
}

TEST_F(TownTest, KilledAtAnyFrameTheTownComesBackFromWhatWasFlushed) {
    const auto dir = std::filesystem::temp_directory_path() / ("slumride-town-crash-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Frames of the script: the first talk on the road, between its rows, its end, the ride after it.
    for (const int killAt : {25, 70, 140, 230, 330}) {
        SCOPED_TRACE("killed at frame " + std::to_string(killAt));
        const auto file = dir / ("save-" + std::to_string(killAt) + ".sqlite");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = testsupport::RunSelf(
            "TownTest.CrashChild",
            {"SLUMRIDE_TOWN_CRASH_FILE=" + file.string(), "SLUMRIDE_TOWN_CRASH_AT=" + std::to_string(killAt),
             "SLUMRIDE_TOWN_CRASH_FD=" + std::to_string(fds[1])},
            fds[0]);
        ASSERT_GE(child, 0);
        ::close(fds[1]);
        // Read what the child reports until it is gone; a child that hangs is killed and fails the test.
        std::string all;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) > 0) {
                char buf[4096];
                const auto n = ::read(fds[0], buf, sizeof buf);
                if (n <= 0) break;
                all.append(buf, static_cast<std::size_t>(n));
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                ADD_FAILURE() << "the child did not reach its kill frame";
                break;
            }
        }
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was killed, not finished";
        const auto snapshots = ParseSnapshots(all);
        ASSERT_FALSE(snapshots.empty());
        const Snapshot& flushed = snapshots.back();
        // Started again: the store holds exactly the last flush.
        engine::SetPrefs(engine::MakeSqlitePreferences(file));
        auto back = Dump(engine::Prefs());
        for (auto& [k, v] : back) v = ReportingPrefs::Escape(v);
        EXPECT_EQ(back, flushed.entries);
        DropCaches();
        const int deru = PlayerData::Deru();
        const auto bag = ItemData::Has::List();
        const 店舗 destination = MapState::目的地();
        const bool pending = ScenarioData::HasNextScenario("条件達成時") || ScenarioData::HasNextScenario(std::nullopt);
        std::string expected = pending ? ScenarioData::SceneState().value_or("") : "";
        if (expected.empty()) expected = MapState::IsMoving() ? "移動中" : MapState::IsShop() ? "店舗" : "停止";

        auto* town = OpenTown();
        ASSERT_NE(town, nullptr);
        EXPECT_EQ(town->playerState(), expected);
        EXPECT_EQ(PlayerData::Deru(), deru);
        EXPECT_EQ(ItemData::Has::List(), bag);
        EXPECT_EQ(MapState::目的地(), destination);
        if (!flushed.reading.empty()) {
            EXPECT_FALSE(ScenarioData::HasReadScenario(flushed.reading));
            ASSERT_TRUE(driver.StepUntil([&] { return talk()->playing(); }, 3)) << "the unfinished talk again";
            EXPECT_EQ(ScenarioData::ReadingId().value_or(""), flushed.reading);
        }
        engine::SetPrefs(engine::MakeMemoryPreferences());
    }
    std::filesystem::remove_all(dir);
}

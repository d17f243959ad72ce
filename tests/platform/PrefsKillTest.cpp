// A child process writes to the store in a loop and is killed with SIGKILL at random moments; after
// each kill the store must open, hold one complete earlier state, and be at most one interval behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "PrefsTestDir.h"
#include "platform/prefs/SqlitePreferences.h"

namespace {

constexpr double kStep = 0.25;     // fake seconds per loop turn (exact in binary)
constexpr double kInterval = 2.0;  // the store's flush interval
constexpr int kRotating = 40;

// Written by the child, read by the parent after the kill.
struct Shared {
    std::atomic<int> written;  // highest counter handed to the store
    std::atomic<int> flushed;  // highest counter known to be committed
    std::atomic<int> turns;    // loop turns in this life
};

// Every key is a function of the counter, so the parent can tell a complete state from a torn one.
void WriteState(engine::Preferences& p, int n) {
    p.SetInt("counter", n);
    p.SetFloat("half", static_cast<float>(n) * 0.5f);
    p.SetString("名前", "状態" + std::to_string(n));
    p.SetString("blob", std::string(3000 + n % 500, static_cast<char>('a' + n % 26)));
    p.SetInt("r" + std::to_string(n % kRotating), n);
    if (n % 2)
        p.DeleteKey("even");
    else
        p.SetInt("even", n);
}

void CheckState(const engine::Preferences& p, int n) {
    if (n < 0) {
        EXPECT_EQ(p.Keys(), std::vector<std::string>{}) << "keys without a counter";
        return;
    }
    ASSERT_EQ(p.GetInt("counter", -1), n);
    EXPECT_EQ(p.FindFloat("half"), static_cast<float>(n) * 0.5f);
    EXPECT_EQ(p.FindString("名前"), "状態" + std::to_string(n));
    EXPECT_TRUE(p.FindString("blob") == std::string(3000 + n % 500, static_cast<char>('a' + n % 26)));
    for (int j = 0; j < kRotating; ++j) {
        // The latest counter m <= n with m % kRotating == j, if any was written.
        int m = n - ((n - j) % kRotating + kRotating) % kRotating;
        EXPECT_EQ(p.FindInt("r" + std::to_string(j)), m >= 0 ? std::optional<int>(m) : std::nullopt) << j;
    }
    EXPECT_EQ(p.FindInt("even"), n % 2 ? std::nullopt : std::optional<int>(n));
}

[[noreturn]] void ChildLoop(const std::filesystem::path& file, Shared* shared) {
    auto p = engine::MakeSqlitePreferences(file, {.flushIntervalSeconds = kInterval});
    int n = p->GetInt("counter", -1);
    double now = 0;
    p->Tick(now);
    for (int turn = 0; turn < 2'000'000; ++turn) {
        ++n;
        WriteState(*p, n);
        shared->written.store(n);
        now += kStep;
        if (turn % 53 == 52) {
            p->Save();  // the engine's explicit saves on pause and scene change
            shared->flushed.store(n);
        } else {
            p->Tick(now);
        }
        shared->turns.store(turn + 1);
    }
    _exit(0);
}

TEST(PrefsKillTest, SigkillAtRandomMomentsNeverCorruptsAndLosesAtMostOneInterval) {
    PrefsTestDir dir;
    auto file = dir / "prefs.sqlite";
    void* mem = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    auto* shared = new (mem) Shared{};

    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayMicros(2'000, 40'000);
    int last = -1;
    const int steps = static_cast<int>(kInterval / kStep + 0.5);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        shared->written.store(last);
        shared->flushed.store(last);
        shared->turns.store(0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) ChildLoop(file, shared);

        // Let it run a random while, but at least a few turns, so every round writes something.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        for (int i = 0; i < 5000 && shared->turns.load() < 5; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);

        const int written = shared->written.load();
        const int flushed = shared->flushed.load();
        auto p = engine::MakeSqlitePreferences(file, {.flushIntervalSeconds = kInterval});
        const int got = p->GetInt("counter", -1);
        CheckState(*p, got);
        EXPECT_LE(got, written) << "the store is ahead of what was written";
        EXPECT_GE(got, flushed) << "a completed Save was lost";
        EXPECT_GE(got, last) << "the store went back in time";
        // A tick flushes once a full interval has passed since the last flush, so at most one interval of
        // turns is missing.
        EXPECT_LE((written - got) * kStep, kInterval)
            << "written " << written << ", stored " << got << ", interval " << steps << " turns";
        last = got;
        p.reset();
        for (auto& e : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_EQ(e.path().filename().string().find("broken"), std::string::npos) << e.path();
    }
    EXPECT_GT(last, 0);
    munmap(mem, sizeof(Shared));
}

}  // namespace

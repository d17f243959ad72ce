// slumride-monkey: random taps, drags, holds, back keys and wall-clock jumps on the real game from a
// fresh save, checking the game's invariants after every step. A failure prints the seed, the step and
// the last actions, saves the screen and exits 1; `--replay` runs the same seed to that step again,
// printing every action.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Monkey.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
// Defined only in a build with AddressSanitizer, and used in main to register the death callback.
// The checks are nested because a compiler without __has_feature could not parse its use in the
// same condition.
#define MONKEY_SANITIZER 1
#endif
#endif

namespace {

// A global because signal handlers and the sanitizer's callback are given no pointer of ours.
// While it is null, PrintRecent prints nothing.
monkey::Monkey* g_monkey = nullptr;

void Usage() {
    std::puts(
        "usage: slumride-monkey [--steps N] [--seed S] [--replay] [--screenshot FILE] [--verbose] [--headless]\n"
        "  --steps N         actions to make (default 1000)\n"
        "  --seed S          the random seed of the actions and of the game (default 1)\n"
        "  --replay          the same run again, printing every action and saving the screen at its end\n"
        "                    (give the failing step as --steps)\n"
        "  --screenshot FILE where the screen is saved on a failure (default monkey-seed<S>-step<N>.png)\n"
        "  --verbose         print every action\n"
        "  --headless        the device that draws nothing (no screenshots) instead of the offscreen renderer\n"
        "  --history N       how many of the last actions a failure shows (default 30)\n"
        "  --progress N      a line on standard error every N steps (long runs)\n"
        "  --probe PATH      at the end, list what can be tapped and what a tap at PATH's centre hits\n"
        "  --break WHAT@STEP break an invariant on purpose (deru, bag, error): shows the checks fire\n"
        "  --save FILE       start from this store file (slumride-autoplay --save) instead of a fresh save");
}

// What was going on when the process dies (a crash, a sanitizer's report).
void PrintRecent() {
    // Once: a sanitizer's report ends in an abort, whose signal would print it again.
    static bool printed = false;
    if (!g_monkey || printed) return;
    printed = true;
    std::fprintf(stderr, "monkey: died at step %ld (seed %llu); the last actions:\n", g_monkey->stepsDone(),
                 static_cast<unsigned long long>(g_monkey->options().seed));
    for (const auto& a : g_monkey->recent()) std::fprintf(stderr, "  %s\n", a.c_str());
    // stepsDone is the step that was under way, so the printed command runs up to the same point.
    std::fprintf(stderr, "monkey: replay: slumride-monkey %s --steps %ld\n", g_monkey->options().ReplayArgs().c_str(),
                 g_monkey->stepsDone());
}

// Puts the default action back before raising the signal again, so the process still ends by that
// signal and its parent sees the real cause. Without the reset, raising it would lead back into
// this handler.
void OnFatalSignal(int sig) {
    PrintRecent();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Returns false when the arguments can't be used: an unknown option, a missing value, a break
// without "@" or a negative step count. main then prints the usage and exits 2.
bool Parse(int argc, char** argv, monkey::Options& o, bool& replay, bool& help) {
    for (int i = 1; i < argc; ++i) {
        std::string_view s = argv[i];
        // An option that needs a value matches only when another word follows. As the last word it
        // falls through to the final branch and is reported as incomplete.
        const bool hasValue = i + 1 < argc;
        if (s == "--help" || s == "-h") {
            // Parsing goes on after this, so a bad option elsewhere on the line still wins over
            // the help.
            help = true;
        } else if (s == "--steps" && hasValue) {
            o.steps = std::atol(argv[++i]);
        } else if (s == "--seed" && hasValue) {
            // Read as unsigned 64-bit, the width of the seed, so large seeds survive the trip
            // through the printed replay command.
            o.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (s == "--replay") {
            replay = true;
        } else if (s == "--headless") {
            o.headless = true;
        } else if (s == "--screenshot" && hasValue) {
            o.screenshot = argv[++i];
        } else if (s == "--verbose") {
            o.verbose = true;
        } else if (s == "--history" && hasValue) {
            // At least one, so that a failure report always has the last action to show.
            o.history = std::max(1, std::atoi(argv[++i]));
        } else if (s == "--progress" && hasValue) {
            o.progress = std::atol(argv[++i]);
        } else if (s == "--save" && hasValue) {
            o.save = argv[++i];
        } else if (s == "--probe" && hasValue) {
            o.probe = argv[++i];
        } else if (s == "--break" && hasValue) {
            std::string v = argv[++i];
            // `bag@50` splits at index 3 into the kind "bag" and, from index 4 on, the step 50.
            const auto at = v.find('@');
            if (at == std::string::npos) return false;
            o.breakWhat = v.substr(0, at);
            o.breakAt = std::atol(v.c_str() + at + 1);
        } else {
            std::fprintf(stderr, "slumride-monkey: unknown or incomplete option '%s'\n", argv[i]);
            return false;
        }
    }
    return o.steps >= 0;
}

}  // namespace

// Exits 0 when the run passed or help was asked for, 1 when the game could not start or a check
// failed, and 2 for unusable arguments.
int main(int argc, char** argv) {
    monkey::Options o;
    bool replay = false, help = false;
    if (!Parse(argc, argv, o, replay, help)) {
        Usage();
        return 2;
    }
    if (help) {
        Usage();
        return 0;
    }
    // Has to be set before the Monkey is made, since it takes its own copy of the options.
    if (replay) o.verbose = true;
    // Installed before the game exists. A crash that comes before g_monkey is set prints no
    // actions but still ends by its own signal.
    std::signal(SIGSEGV, OnFatalSignal);
    std::signal(SIGABRT, OnFatalSignal);
    std::signal(SIGFPE, OnFatalSignal);
#ifdef MONKEY_SANITIZER
    // A sanitizer report can end the process without any of the signals above, so it gets its own
    // way into PrintRecent.
    __sanitizer_set_death_callback(&PrintRecent);
#endif

    // Taken before the game is built, so the seconds and steps per second printed later include
    // start-up.
    const auto started = std::chrono::steady_clock::now();
    monkey::Monkey m(o);
    // Set before Boot, so a crash during start-up is reported as well, at step 0.
    g_monkey = &m;
    if (!m.Boot()) return 1;
    const auto failure = m.Run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto f = m.frameStats();

    // The small lower limit on the seconds keeps the rate from dividing by zero.
    std::printf("monkey: seed %llu, %ld steps, %ld frames in %.1f s (%.0f steps/s)\n",
                static_cast<unsigned long long>(o.seed), m.stepsDone(), f.frames, seconds,
                double(m.stepsDone()) / std::max(seconds, 1e-9));
    std::printf("monkey: frame CPU (main thread, %s device): worst %.2f ms (step %ld, %s); after start-up "
                "%.2f ms (step %ld, %s); 99th percentile %.3f ms, median %.3f ms, %ld frames over 16 ms\n",
                o.headless ? "headless" : "offscreen, not drawing", f.worstMs, f.worstStep, f.worstWhere.c_str(),
                f.worstPlayingMs, f.worstPlayingStep, f.worstPlayingWhere.c_str(), f.p99Ms, f.p50Ms, f.over16);
    for (const auto& s : m.slowestFrames()) std::printf("  slow frame: %s\n", s.c_str());
    const auto& c = m.coverage();
    std::string scenes;
    // The map is sorted by name, so the scenes are listed alphabetically and not in the order they
    // were visited. Scenes shown together count as one entry, joined by "+".
    for (const auto& [name, n] : c.stepsOn) scenes += " " + name + " " + std::to_string(n);
    std::printf("monkey: steps per screen:%s; %zu targets acted on; most Deru %d, most in the bag %d\n",
                scenes.c_str(), c.tapped.size(), c.maxDeru, c.maxBag);
    std::printf("monkey: the longest stretch with the same things to tap: %ld steps from step %ld on %s\n",
                c.longestSameScreen, c.sameScreenFrom, c.sameScreen.c_str());
    for (const auto& w : m.warnings()) std::printf("  warning: %s\n", w.c_str());

    std::string why;
    // Built from the step reached, so seed 7 failing at step 120 gives monkey-seed7-step120.png
    // and different failures don't overwrite each other.
    const std::string shot = !o.screenshot.empty() ? o.screenshot
                                                   : "monkey-seed" + std::to_string(o.seed) + "-step" +
                                                         std::to_string(m.stepsDone()) + ".png";
    if (failure) {
        std::printf("monkey: FAILED at step %ld (seed %llu): %s\n", m.stepsDone(),
                    static_cast<unsigned long long>(o.seed), failure->c_str());
        std::printf("monkey: the last %zu actions:\n", m.recent().size());
        for (const auto& a : m.recent()) std::printf("  %s\n", a.c_str());
        // Runs the game one frame further, so the picture shows the state just after the failing
        // step. Having no picture does not change the outcome.
        if (m.WriteScreenshot(shot, why))
            std::printf("monkey: screenshot %s\n", shot.c_str());
        else
            std::printf("monkey: no screenshot: %s\n", why.c_str());
        // Gives the failing step as the step count, so the replay makes the same actions and ends
        // where this run did.
        std::printf("monkey: replay: slumride-monkey %s --steps %ld --replay\n", o.ReplayArgs().c_str(), m.stepsDone());
        // Cleared before the return destroys the Monkey, so that a crash during teardown does not
        // make PrintRecent read an object that is going away.
        g_monkey = nullptr;
        return 1;
    }
    if (replay) {
        // A replay that reaches its end without failing still saves the screen, and the run counts
        // as passed.
        if (m.WriteScreenshot(shot, why))
            std::printf("monkey: the replay did not fail; the screen at its end: %s\n", shot.c_str());
        else
            std::printf("monkey: the replay did not fail; no screenshot: %s\n", why.c_str());
    }
    std::printf("monkey: passed\n");
    g_monkey = nullptr;
    return 0;
}

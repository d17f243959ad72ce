#pragma once
// The monkey: the real game from a fresh save, driven by random taps, drags, holds, back keys and
// jumps of the wall clock, with the game's invariants checked after every step.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/HeadlessDriver.h"
#include "platform/Math.h"

namespace engine {
class RenderDevice;
}

namespace monkey {

struct Shared;

struct Options {
    std::uint64_t seed = 1;
    long steps = 1000;
    bool headless = false;  // the headless device (no screenshots) instead of the offscreen renderer
    bool verbose = false;
    std::string screenshot;  // where the screen is saved on a failure
    int history = 30;        // actions shown with a failure
    long progress = 0;       // a line on standard error every this many steps (0: none)
    std::string probe;       // at the end: what can be tapped, and what a tap at this object's centre hits
    // Breaks an invariant at this step, to show that the checks fire ("deru", "bag", "error").
    std::string breakWhat;
    long breakAt = -1;
    std::string save;  // a store file to start from instead of a fresh save (read, never written)
    // The options that make the same run again.
    std::string ReplayArgs() const {
        return "--seed " + std::to_string(seed) + (save.empty() ? "" : " --save " + save);
    }
};

// What the run reached, to judge how much of the game it saw.
struct Coverage {
    std::map<std::string, long> stepsOn;  // scenes shown at each step
    std::set<std::string> tapped;         // targets acted on
    int maxDeru = 0;
    int maxBag = 0;
    long longestSameScreen = 0;  // steps in a row with the same tappable targets
    long sameScreenFrom = 0;
    std::string sameScreen;  // the scenes then
};

struct FrameStats {
    long frames = 0;
    double worstMs = 0;
    long worstStep = 0;
    std::string worstWhere;
    double worstPlayingMs = 0;  // after start-up (from the first step on)
    long worstPlayingStep = 0;
    std::string worstPlayingWhere;
    double p99Ms = 0, p50Ms = 0;
    long over16 = 0;
};

class Monkey {
public:
    explicit Monkey(Options options);
    ~Monkey();

    // Starts the game as the executable does, at the title. False (with the reason printed) when it cannot.
    bool Boot();
    // Runs the steps; the failure's text, or none.
    std::optional<std::string> Run();

    long stepsDone() const { return _step; }
    FrameStats frameStats() const;
    const std::deque<std::string>& recent() const { return _recent; }
    std::vector<std::string> warnings() const;  // each logged warning with its count
    std::vector<std::string> slowestFrames() const;
    bool WriteScreenshot(const std::string& path, std::string& why);
    const Options& options() const { return _o; }
    const Coverage& coverage() const { return _coverage; }
    std::string Where() const;  // the scenes shown now

private:
    void Frame();
    void Frames(int n);
    void Act();
    void Note(std::string what);
    std::optional<std::string> Check();
    std::optional<std::string> BackKey();
    std::string Fingerprint() const;
    engine::Vec2 RandomPoint();
    void Probe(const std::string& path);
    void Type();
    void Pointer(int type, engine::Vec2 screen);

    Options _o;
    std::mt19937_64 _rng;
    std::unique_ptr<engine::HeadlessDriver> _driver;
    std::unique_ptr<engine::RenderDevice> _device;
    long _step = 0;
    std::vector<std::string> _pages;  // the picture book's, kept loaded
    std::deque<std::string> _recent;
    std::vector<float> _frameMs;
    struct Worst {
        double ms;
        long step;
        std::string where;  // the scenes, and what the frame loaded
    };
    std::vector<Worst> _worst;
    Coverage _coverage;
    std::string _lastScreen;
    long _sameSince = 0;
    std::shared_ptr<struct Shared> _shared;  // what the log sink and the device fake write into
};

}  // namespace monkey

#include "Monkey.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>

#include "app/AppCommon.h"
#include "game/SlumUtil.h"
#include "game_registry.h"
#include "platform/DeviceServices.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/art/BakedArt.h"
#include "platform/prefs/SqlitePreferences.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/render/InputEvent.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Tappable.h"
#include "platform/ui/UiSystem.h"
#include "services/CloudHelper.h"
#include "state/ItemData.h"
#include "state/PlayerData.h"
#include "state/SaveData.h"
#include "transitions/SceneChanger.h"
#include "views/OnClickHandler.h"

namespace monkey {

// Held by shared_ptr from the Monkey, the device fake and the callbacks given to the engine, so
// each of them has something valid to write into for as long as it lives. Run copies the step
// number here before each action, so log lines carry it; lines from start-up say step 0.
struct Shared {
    long step = 0;
    std::vector<std::string> errors;
    std::vector<std::string> unknownActions;
    std::map<std::string, int> warnings;
    int exitDialogs = 0;
    std::string clipboard;
    std::filesystem::path pictures;
};

namespace {

// Everything a player could tap now, the transparent "tap anywhere" catchers included.
std::vector<engine::ui::TappableTarget> TappableNow() {
    return engine::ui::TappableTargets({.includeInvisible = true});
}

// The phone's own services without a phone: nothing opens a browser or a dialog; the quit dialog is
// counted and answered "stay".
class QuietDevice : public engine::DeviceServices {
public:
    explicit QuietDevice(std::shared_ptr<Shared> s) : _s(std::move(s)) {}
    std::string ClipboardText() override { return _s->clipboard; }
    void SetClipboardText(std::string_view text) override { _s->clipboard = std::string(text); }
    // Only checks the address. A refusal fills in the error text when the caller passed somewhere
    // to put it.
    bool OpenURL(std::string_view url, std::string* error) override {
        if (engine::IsOpenableUrl(url)) return true;
        if (error) *error = "not an address to open";
        return false;
    }
    // A folder of its own, made when something is first shared.
    std::filesystem::path PicturesFolder() override {
        if (_s->pictures.empty()) {
            std::string dir = (std::filesystem::temp_directory_path() / "slumride-monkey-XXXXXX").string();
            // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer. When it fails,
            // pictures stays empty and the next call tries again.
            if (mkdtemp(dir.data())) _s->pictures = dir;
        }
        return _s->pictures;
    }
    bool Confirm(const engine::ConfirmDialog&) override {
        // BackKey compares this count from before and after its key press to tell that the dialog
        // was offered.
        ++_s->exitDialogs;
        return false;
    }

private:
    std::shared_ptr<Shared> _s;
};

// CPU time of the calling thread, so time spent waiting or used by other threads is not counted.
// For example, 2 s and 5,000,000 ns give 2005 ms.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Rounds to whole units for the action log: 12.6 and 40.2 become "(13,40)".
std::string Fmt(engine::Vec2 p) {
    char b[48];
    std::snprintf(b, sizeof b, "(%.0f,%.0f)", p.x, p.y);
    return b;
}

}  // namespace

// The generator is seeded from _o, not from the parameter, which has been moved from by then. This
// relies on _o being declared before _rng in the class, since members are initialised in that
// order.
Monkey::Monkey(Options options) : _o(std::move(options)), _rng(_o.seed), _shared(std::make_shared<Shared>()) {}

// The art and the UI were set up on _device, so they are taken down here while it still exists;
// the member itself is destroyed after this body. The error code keeps a failed removal of the
// pictures folder from throwing out of the destructor.
Monkey::~Monkey() {
    engine::SetLogSink(nullptr);
    engine::art::CloseBakedArt();
    engine::ui::UninstallUi();
    _driver.reset();
    engine::SetDevice(nullptr);
    engine::SetAudio(nullptr);
    std::error_code ec;
    if (!_shared->pictures.empty()) std::filesystem::remove_all(_shared->pictures, ec);
}

// The order matters: the driver brings the in-memory preferences that a save is copied into, and
// the log sink, device services, audio, UI and art are in place before the first scene loads. A
// false return leaves a part-built game for the destructor to take down.
bool Monkey::Boot() {
    engine::HeadlessDriver::Options d;
    d.seed = _o.seed;
    _driver = std::make_unique<engine::HeadlessDriver>(d);  // memory preferences: a fresh save
    if (!_o.save.empty()) {
        // Read from a copy, so a store the opener finds broken is set aside there, not here.
        std::error_code ec;
        // The seed in the name keeps runs with different seeds from overwriting each other's copy.
        const auto copy = std::filesystem::temp_directory_path() / ("slumride-monkey-save-" + std::to_string(_o.seed) + ".sqlite");
        if (!std::filesystem::is_regular_file(_o.save) ||
            !std::filesystem::copy_file(_o.save, copy, std::filesystem::copy_options::overwrite_existing, ec)) {
            std::fprintf(stderr, "monkey: cannot start: no save at %s\n", _o.save.c_str());
            return false;
        }
        // From here the game works on the values in memory, so nothing it saves reaches the file
        // that was given.
        engine::CopyPreferences(*engine::MakeSqlitePreferences(copy), engine::Prefs());
        std::filesystem::remove(copy, ec);
    }
    auto shared = _shared;
    const bool verbose = _o.verbose;
    // Captures the shared state by value rather than the Monkey itself. An error line makes the
    // next Check fail, while warnings are only counted for the report. They are counted by their
    // bare text, without the step, so repeats add up in one entry.
    engine::SetLogSink([shared, verbose](engine::LogLevel level, std::string_view m) {
        const std::string line = "step " + std::to_string(shared->step) + ": " + std::string(m);
        if (verbose) std::printf("  log: %s\n", line.c_str());
        if (level == engine::LogLevel::Error) shared->errors.push_back(line);
        if (level != engine::LogLevel::Warning) return;
        // A warning of this form is also a failure in Check. It still falls through to the count
        // below.
        if (m.starts_with("TalkSet: ") && m.ends_with(" is not defined.")) shared->unknownActions.push_back(line);
        ++shared->warnings[std::string(m)];
    });
    engine::SetDevice(std::make_unique<QuietDevice>(_shared));
    CloudHelper::SetServer(std::nullopt);  // no server: every cloud operation fails at once

    // From here on as the game's main() starts, on the in-memory save.
    SlumUtil::OnLoad();
    std::string error;
    if (!_o.headless) {
        // Real textures, drawn only for a screenshot: the frames themselves cost what they cost headless.
        engine::WindowOptions w;
        w.offscreen = true;
        w.size = {960, 540};
        _device = engine::MakeSdlRenderDevice(w, &error);
        // Not fatal: the run goes on with the headless device made below, and only the screenshots
        // are lost.
        if (!_device) std::fprintf(stderr, "monkey: no offscreen renderer (%s): no screenshots\n", error.c_str());
    }
    if (!_device) _device = engine::MakeHeadlessRenderDevice();
    engine::SetAudio(engine::AudioSystem::MakeSilent());
    engine::ui::InstallUi(*_device);
    // Stays off for the whole run except the single frame that WriteScreenshot draws.
    engine::ui::UiSystem::SetDrawing(false);
    if (std::string missing = engine::MissingBakedSounds(engine::BakedSoundDir()); !missing.empty()) {
        std::fprintf(stderr, "monkey: cannot start: %s\n", missing.c_str());
        return false;
    }
    if (!engine::art::OpenBakedArt(*_device, error)) {
        std::fprintf(stderr, "monkey: cannot start: %s\n", error.c_str());
        return false;
    }
    // Filled only when there are real pixels. On the headless device the list stays empty, which
    // switches off the reload in Frame.
    if (!_device->IsHeadless()) _pages = engine::art::AtlasSprites("ehon");
    engine::InstallSceneFileBuilder();
    RegisterGameComponents();
    // Added before the first LoadScene, so that a failure in the title's own scene file is
    // recorded too.
    engine::SceneFileFailed().Add([shared](const std::string& e) { shared->errors.push_back("scene file: " + e); });
    AppCommon::OnLoad();
    engine::SceneManager::LoadScene("タイトル");
    // Analytics sends nothing while this object is in a scene.
    engine::SceneManager::Persistent().AddRoot(engine::GameObject::CreateDetached("AutoTestRunner"));
    return true;
}

// Runs one frame of the game and records what it cost. The reload of the pages comes before the
// clock is read, so their decoding is not charged to the frame.
void Monkey::Frame() {
    // The picture book's pages decode off the main thread in the game (without pixels they are in at
    // once); here they stay loaded, so no frame waits for a decode and a seed runs the same frames.
    if (!_pages.empty() && !engine::art::SpritesReady(_pages)) {
        std::string error;
        engine::art::LoadSprites(_pages, error);
    }
    // Both counts are taken before the step, so that comparing them afterwards shows whether this
    // frame loaded art or brought in a scene.
    const int atlases = engine::art::GetBakedArtStats().loaded;
    const int scenes = engine::SceneManager::sceneCount();
    const double t0 = ThreadCpuMs();
    _driver->Step();
    const double ms = ThreadCpuMs() - t0;
    _frameMs.push_back(float(ms));
    // Keeps the eight slowest frames, slowest first, so back() is the one to beat. With 5.0 ms at
    // the back, a frame of 7.2 ms is added and sorted in, and the 5.0 drops out. The description
    // is built only for frames that get in.
    if (_worst.size() < 8 || ms > _worst.back().ms) {
        std::string where = Where();
        if (engine::art::GetBakedArtStats().loaded > atlases) where += ", loading art";
        if (engine::SceneManager::sceneCount() > scenes) where += ", a scene came in";
        _worst.push_back({ms, _step, where});
        std::sort(_worst.begin(), _worst.end(), [](const Worst& a, const Worst& b) { return a.ms > b.ms; });
        if (_worst.size() > 8) _worst.pop_back();
    }
}

void Monkey::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

// Joins the scene names with "+" in the scene manager's order, and is empty when no scene is
// loaded. The text also serves as a key, in the coverage counts and in the screen comparisons.
std::string Monkey::Where() const {
    std::string out;
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
        if (!out.empty()) out += "+";
        out += engine::SceneManager::GetSceneAt(i)->name();
    }
    return out;
}

// Called before the action is carried out, so the last entry names what was being done if the
// process dies in the middle. Entries beyond the history length drop off the front.
void Monkey::Note(std::string what) {
    what = "step " + std::to_string(_step) + " [" + Where() + "] " + what;
    if (_o.verbose) std::printf("%s\n", what.c_str());
    _recent.push_back(std::move(what));
    while (int(_recent.size()) > _o.history) _recent.pop_front();
}

// Takes a point in screen coordinates, as targets and RandomPoint give them, and converts it to
// the design coordinates that events use. It only pushes the event; callers run a Frame after each
// one, so a press and its release fall in different frames.
void Monkey::Pointer(int type, engine::Vec2 screen) {
    _device->PushEvent(
        engine::InputEvent::Pointer(static_cast<engine::InputEventType>(type), engine::ui::Screen::ToDesign(screen)));
}

// Draws x and then y. Swapping them, or adding a draw, would change every later action of a given
// seed.
engine::Vec2 Monkey::RandomPoint() {
    std::uniform_real_distribution<float> x(0, engine::ui::Screen::width), y(0, engine::ui::Screen::height);
    const float px = x(_rng);
    return {px, y(_rng)};
}

// Makes one step: updates the coverage, picks an action by chance, notes it, carries it out and
// lets some idle frames pass. The targets are read once at the start, so an action aims at what
// was on screen before it began.
void Monkey::Act() {
    const auto targets = TappableNow();
    std::string screen = Where();
    for (const auto& t : targets) screen += "|" + t.path;
    // A screen counts as the same while its scenes and tappable paths don't change. First seen at
    // step 10 and still there at step 14, it has lasted 14 - 10 + 1 = 5 steps.
    if (screen != _lastScreen) {
        _lastScreen = std::move(screen);
        _sameSince = _step;
    } else if (_step - _sameSince + 1 > _coverage.longestSameScreen) {
        _coverage.longestSameScreen = _step - _sameSince + 1;
        _coverage.sameScreenFrom = _sameSince;
        _coverage.sameScreen = Where();
    }
    ++_coverage.stepsOn[Where()];
    std::uniform_int_distribution<int> percent(0, 99);
    // The thresholds below share out 100 values: 50 tap a target, 8 tap anywhere, 10 drag, 7 hold,
    // 5 press back, 5 move the clock and 15 wait.
    const int r = percent(_rng);
    // Gives each target the same chance and returns its centre and path. With no targets it falls
    // back to a random point named by its coordinates. Drags and holds use it as well, so the
    // tapped set in the coverage includes their targets.
    auto pick = [&]() -> std::pair<engine::Vec2, std::string> {
        if (targets.empty()) {
            engine::Vec2 p = RandomPoint();
            return {p, Fmt(p)};
        }
        const auto& t = targets[std::uniform_int_distribution<std::size_t>(0, targets.size() - 1)(_rng)];
        _coverage.tapped.insert(t.path);
        return {t.centre, t.path};
    };
    using T = engine::InputEventType;
    // While something is selected, 40 steps in 100 go to typing whatever r says. The second draw
    // happens only in that case, because && stops early.
    if (engine::ui::EventSystem::currentSelectedGameObject() && percent(_rng) < 40) {
        Type();
    } else if (r < 50) {
        auto [p, name] = targets.empty() ? std::pair{RandomPoint(), std::string()} : pick();
        Note("tap " + (name.empty() ? Fmt(p) : name));
        Pointer(int(T::PointerDown), p);
        Frame();
        Pointer(int(T::PointerUp), p);
        Frame();
    } else if (r < 58) {
        const engine::Vec2 p = RandomPoint();
        Note("tap " + Fmt(p));
        Pointer(int(T::PointerDown), p);
        Frame();
        Pointer(int(T::PointerUp), p);
        Frame();
    } else if (r < 68) {
        // About 70 drags in 100 start on a target and the rest at any point, which can also miss
        // everything.
        auto [p, name] = percent(_rng) < 70 ? pick() : std::pair{RandomPoint(), std::string()};
        const float angle = std::uniform_real_distribution<float>(0, 2 * std::numbers::pi_v<float>)(_rng);
        const float length = std::uniform_real_distribution<float>(20, 700)(_rng);
        const int frames = std::uniform_int_distribution<int>(2, 24)(_rng);
        // Turns an angle and a length into a movement: length 100 at angle 0 gives (100, 0), so
        // every direction is equally likely.
        const engine::Vec2 by{std::cos(angle) * length, std::sin(angle) * length};
        Note("drag " + (name.empty() ? Fmt(p) : name) + " by " + Fmt(by) + " over " + std::to_string(frames) + " frames");
        Pointer(int(T::PointerDown), p);
        Frame();
        for (int i = 1; i <= frames; ++i) {
            // Moves in equal parts, one a frame. A drag of (100, 0) over 4 frames passes 25, 50,
            // 75 and 100, so the last move is already at the release point.
            Pointer(int(T::PointerMove), p + by * (float(i) / float(frames)));
            Frame();
        }
        Pointer(int(T::PointerUp), p + by);
        Frame();
    } else if (r < 75) {
        auto [p, name] = percent(_rng) < 80 ? pick() : std::pair{RandomPoint(), std::string()};
        const int frames = std::uniform_int_distribution<int>(12, 150)(_rng);
        Note("hold " + (name.empty() ? Fmt(p) : name) + " for " + std::to_string(frames) + " frames");
        Pointer(int(T::PointerDown), p);
        Frames(frames);
        Pointer(int(T::PointerUp), p);
        Frame();
    } else if (r < 80) {
        Note("back key");
        // Put among the logged errors, so the Check at the end of this same step reports it.
        if (auto failure = BackKey()) _shared->errors.push_back(*failure);
    } else if (r < 85) {
        // Seconds, from a short pause up to 3 * 3600 + 60 = 10860, one minute past three hours.
        // The index drawn below must match the number of entries.
        static constexpr double kJumps[] = {15, 60, 600, 3600, 3 * 3600 + 60};
        const double s = kJumps[std::uniform_int_distribution<int>(0, 4)(_rng)];
        Note("wall clock +" + std::to_string(int(s)) + " s");
        _driver->clock().Advance(s);
        Frame();
    } else {
        const int frames = std::uniform_int_distribution<int>(10, 240)(_rng);
        Note("wait " + std::to_string(frames) + " frames");
        Frames(frames);
    }
    // Between 0 and 12 idle frames follow any action, so the next one meets the game at varying
    // moments and late effects can show before Check.
    Frames(std::uniform_int_distribution<int>(0, 12)(_rng));
}

// Into the text field that has the focus: letters, a pasted code, other scripts, a long line, or keys.
void Monkey::Type() {
    using T = engine::InputEventType;
    static const char* const kTexts[] = {"a", "ABCDEFGHJK0123456789", "あいうえお", "코드", "🐱🚲", "' OR 1=1 --", "%s%n",
                                         "\t\n", "0000000000000000000000000000000000000000000000000000000000000"};
    // 0 to 8 index the nine texts above, and 9, 10 and 11 are the cases below. A text added to the
    // list needs this range and those branches moved along.
    const int what = std::uniform_int_distribution<int>(0, 11)(_rng);
    // Runs a frame after the press and another after the release, so the game sees each key go
    // down and come up.
    auto key = [&](engine::Key k) {
        _device->PushEvent(engine::InputEvent::KeyPress(T::KeyDown, k));
        Frame();
        _device->PushEvent(engine::InputEvent::KeyPress(T::KeyUp, k));
        Frame();
    };
    if (what < 9) {
        Note(std::string("type \"") + kTexts[what] + "\"");
        _device->PushEvent(engine::InputEvent::Text(kTexts[what]));
        Frame();
    } else if (what == 9) {
        Note("type a line of 500 letters");
        _device->PushEvent(engine::InputEvent::Text(std::string(500, 'x')));
        Frame();
    } else if (what == 10) {
        Note("backspace ×3");
        for (int i = 0; i < 3; ++i) key(engine::Key::Backspace);
    } else {
        Note("enter");
        key(engine::Key::Enter);
    }
}

// Sums up what the player sees and what back would act on, as one string to compare. It holds
// names and paths only, so a moved object or a changed label does not alter it. front() is read
// only when the list has an entry.
std::string Monkey::Fingerprint() const {
    std::ostringstream f;
    f << Where() << '|' << SceneChanger::IsWaiting() << SceneChanger::IsLoading() << '|';
    f << OnClickHandler::BackButtonList.size() << '|';
    if (!OnClickHandler::BackButtonList.empty()) f << OnClickHandler::BackButtonList.front()->gameObject().Path();
    for (const auto& t : TappableNow()) f << '|' << t.path;
    return f.str();
}

// Presses Escape and waits for an answer; returns a failure text when none comes. The state is
// recorded before the press, so an answer in the very first frame counts too.
std::optional<std::string> Monkey::BackKey() {
    const std::string before = Fingerprint();
    const int dialogs = _shared->exitDialogs;
    // Kept as text because the press may remove the button before the message is built.
    const std::string front =
        OnClickHandler::BackButtonList.empty() ? "" : OnClickHandler::BackButtonList.front()->gameObject().Path();
    using T = engine::InputEventType;
    _device->PushEvent(engine::InputEvent::KeyPress(T::KeyDown, engine::Key::Escape));
    Frame();
    _device->PushEvent(engine::InputEvent::KeyPress(T::KeyUp, engine::Key::Escape));
    // Something must answer within three seconds: the quit dialog, or a change of what is shown (a game
    // being started from the title holds its first two seconds for the title's own slide).
    for (int i = 0; i < 180; ++i) {
        Frame();
        if (_shared->exitDialogs > dialogs) {
            Note("  the quit dialog was offered (and declined)");
            return std::nullopt;
        }
        if (Fingerprint() != before) return std::nullopt;
    }
    return "the back key led nowhere (" + (front.empty() ? std::string("no back button") : "back button " + front) +
           ") on " + Where();
}

// Reports the first problem found, or none. Recorded errors come before the state checks, and only
// the earliest is named.
std::optional<std::string> Monkey::Check() {
    if (!_shared->errors.empty()) return "error: " + _shared->errors.front();
    if (!_shared->unknownActions.empty()) return "unknown action word: " + _shared->unknownActions.front();
    // A save that has no such entry yet counts as 0 instead of being read.
    const int deru = SaveData::Has("Deru(i)") ? PlayerData::Deru() : 0;
    if (deru < 0 || deru > SaveData::IntCap) return "Deru out of range: " + std::to_string(deru);
    const int bag = ItemData::Has::Count();
    // Updated before the bag limit is tested, so the coverage also shows the count that broke it.
    _coverage.maxDeru = std::max(_coverage.maxDeru, deru);
    _coverage.maxBag = std::max(_coverage.maxBag, bag);
    if (bag > ItemData::Has::Max) return "the bag holds " + std::to_string(bag) + " items: " + ItemData::Has::ListString();
    // QuietDevice declines the quit dialog, so a quit request is treated as a failure.
    if (engine::Engine::quitRequested()) return "the game asked to quit";
    return std::nullopt;
}

// Returns at the first failure with _step still on the failing step, which is the number a replay
// needs. The start-up frames run while _step is 0, and frameStats uses that to tell them from
// played ones.
std::optional<std::string> Monkey::Run() {
    // Start-up to the title's first frames, as a player waits for it.
    for (int i = 0; i < 30; ++i) Frame();
    for (_step = 1; _step <= _o.steps; ++_step) {
        _shared->step = _step;
        Act();
        // Placed between Act and Check so that the same step reports the damage. Steps count from
        // 1, so the default of -1 never matches.
        if (_step == _o.breakAt) {
            if (_o.breakWhat == "deru") PlayerData::SetDeru(-1);
            if (_o.breakWhat == "bag")
                for (const char* item : {"a", "b", "c", "d", "e", "f", "g", "h", "i"}) ItemData::Has::Set(item, true);
            if (_o.breakWhat == "error") engine::LogError("a logged error");
        }
        if (auto failure = Check()) return failure;
        if (_o.progress > 0 && _step % _o.progress == 0) {
            std::fprintf(stderr, "monkey: step %ld on %s\n", _step, Where().c_str());
            std::fflush(stderr);
        }
    }
    // The loop leaves _step one past the end, 1001 after 1000 steps. Setting it back makes
    // stepsDone give the steps really made.
    _step = _o.steps;
    if (!_o.probe.empty()) Probe(_o.probe);
    return std::nullopt;
}

void Monkey::Probe(const std::string& path) {
    for (const auto& t : TappableNow()) std::printf("tappable: %s %s\n", t.path.c_str(), Fmt(t.centre).c_str());
    for (auto* b : OnClickHandler::BackButtonList) std::printf("back button: %s\n", b->gameObject().Path().c_str());
    engine::GameObject* g = engine::HeadlessDriver::Find(path);
    std::printf("probe %s: %s\n", path.c_str(), !g ? "missing" : g->activeInHierarchy() ? "active" : "inactive");
    // The hit list is printed only when the object exists and has a point on the screen.
    if (auto p = g ? engine::ui::UiSystem::ScreenPointOf(*g) : std::nullopt) {
        std::printf("  centre %s, hit there, topmost first:\n", Fmt(*p).c_str());
        for (const auto& h : engine::ui::UiSystem::RaycastAll(*p)) std::printf("  %s\n", h.object->Path().c_str());
    }
}

FrameStats Monkey::frameStats() const {
    FrameStats s;
    s.frames = long(_frameMs.size());
    if (_frameMs.empty()) return s;
    // Sorts a copy, so the recorded times keep the order in which the frames ran.
    std::vector<float> sorted = _frameMs;
    std::sort(sorted.begin(), sorted.end());
    // Cuts q times the count down to an index: with 250 frames the median is entry 125 and the
    // 99th percentile entry 247. The min keeps the index inside the list.
    auto at = [&](double q) { return double(sorted[std::min(sorted.size() - 1, std::size_t(q * double(sorted.size())))]); };
    s.p50Ms = at(0.5);
    s.p99Ms = at(0.99);
    s.worstMs = sorted.back();
    // Counts frames strictly above 16 ms; one of exactly 16.0 is left out.
    s.over16 = long(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), 16.0f));
    if (!_worst.empty()) {
        s.worstStep = _worst.front().step;
        s.worstWhere = _worst.front().where;
        // _worst runs from slowest to fastest, so the first entry with a step above 0 is the
        // slowest played frame. If the kept frames all come from start-up, the playing fields stay
        // at zero.
        for (const auto& w : _worst)
            if (w.step > 0) {
                s.worstPlayingMs = w.ms, s.worstPlayingStep = w.step, s.worstPlayingWhere = w.where;
                break;
            }
    }
    return s;
}

// One line for each distinct text with its count in front, sorted by text because the map is.
std::vector<std::string> Monkey::warnings() const {
    std::vector<std::string> out;
    for (const auto& [m, n] : _shared->warnings) out.push_back(std::to_string(n) + "× " + m);
    return out;
}

std::vector<std::string> Monkey::slowestFrames() const {
    std::vector<std::string> out;
    for (const auto& w : _worst) {
        char b[64];
        std::snprintf(b, sizeof b, "%.1f ms", w.ms);
        out.push_back(std::string(b) + " at step " + std::to_string(w.step) + " on " + w.where);
    }
    return out;
}

bool Monkey::WriteScreenshot(const std::string& path, std::string& why) {
    if (!_device || _device->IsHeadless()) {
        why = "the headless device draws nothing";
        return false;
    }
    // One more frame, drawn this time, captured before anything presents it.
    bool ok = false;
    // The hook writes into locals of this function, so it has to be removed before returning. ok
    // stays false unless the capture ran and succeeded.
    auto hook = engine::Engine::onFrameEnd().Add([&] { ok = _device->CaptureScreenToPng(path, std::nullopt, &why); });
    engine::ui::UiSystem::SetDrawing(true);
    // Steps the driver directly instead of through Frame, so the drawn frame does not enter the
    // timings.
    _driver->Step();
    engine::ui::UiSystem::SetDrawing(false);
    engine::Engine::onFrameEnd().Remove(hook);
    return ok;
}

}  // namespace monkey

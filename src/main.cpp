// The game executable: preferences on disk, a window (or the headless device), the first scene, the loop.
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppCommon.h"
#include "game/SlumUtil.h"
#include "game_registry.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/render/InputEvent.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Preferences.h"
#include "platform/Runner.h"
#include "platform/Scene.h"
#include "platform/art/BakedArt.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/prefs/SqlitePreferences.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace {

// A signal handler may do very little, but writing a flag of this type is allowed. OnSignal
// therefore only raises it, and the frame callback in main turns it into a quit request.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

struct Args {
    bool headless = false;
    bool software = false;
    bool fullscreen = false;
    bool help = false;
    // Negative means that no limit was given. Zero or more also selects the fixed frame time of a
    // headless run and the closing line with the frame count.
    int frames = -1;
    // For this and the other text options, empty means not given.
    std::string scene;
    std::string prefs;
    std::string screenshot;
    bool stats = false;
    bool paths = false;
    std::string atlases;
    std::string pages;
    // Taps at moments of the run: the object's path and the frame it goes down on.
    std::vector<std::pair<std::string, int>> taps;
};

void Usage() {
    std::puts(
        "usage: slumride [--headless] [--software] [--fullscreen] [--frames N] [--scene NAME] [--prefs "
        "FILE]\n"
        "                [--screenshot FILE] [--stats] [--atlases A,B] [--pages PREFIX] [--paths]\n"
        "  --headless    run without a window (the default when there is no display)\n"
        "  --software    never use the accelerated renderer\n"
        "  --frames N    stop after N frames (smoke runs)\n"
        "  --scene NAME  start in assets/scenes/NAME.json instead of the title\n"
        "  --prefs FILE  keep the save in FILE instead of the user's data folder\n"
        "  --screenshot FILE  save the last frame (with --frames) or the frame that quits as a PNG\n"
        "  --tap PATH@FRAME  tap the object at PATH (\"タイトル/StartScreen/TapToStart\") on frame FRAME\n"
        "  --stats       print the time to the opening scene's first frame and the peak resident memory\n"
        "  --atlases A,B load these baked atlases before the first scene\n"
        "  --pages PREFIX load the baked pages of the sprites named PREFIX... before the first scene and keep\n"
        "                them (\"シナリオEC-\": as while the longest picture book is open)\n"
        "  --paths       print where the assets and the baked assets are found, and stop");
}

// Reads the options from left to right; false makes main print the usage and exit with 2. A
// repeated text option keeps its last value, whereas each --tap adds one more tap.
bool Parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string_view s = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. The storing happens inside the conditions below, which is why some
        // branches are empty. With no argument left it returns false, and the chain falls through
        // to the error at its end.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (s == "--help" || s == "-h")
            a.help = true;
        else if (s == "--headless")
            a.headless = true;
        else if (s == "--software")
            a.software = true;
        else if (s == "--fullscreen")
            a.fullscreen = true;
        else if (s == "--frames" && value(v))
            a.frames = std::atoi(v.c_str());
        else if (s == "--scene" && value(a.scene)) {
        } else if (s == "--prefs" && value(a.prefs)) {
        } else if (s == "--screenshot" && value(a.screenshot)) {
        } else if (s == "--pages" && value(a.pages)) {
        } else if (s == "--atlases" && value(a.atlases)) {
        } else if (s == "--tap" && value(v)) {
            // Splitting at the last '@' lets the path itself contain one: "A@B@30" is the path
            // "A@B" on frame 30.
            const auto at = v.rfind('@');
            if (at == std::string::npos) {
                std::fprintf(stderr, "slumride: --tap wants PATH@FRAME, got '%s'\n", v.c_str());
                return false;
            }
            a.taps.emplace_back(v.substr(0, at), std::atoi(v.c_str() + at + 1));
        } else if (s == "--stats") {
            a.stats = true;
        } else if (s == "--paths") {
            a.paths = true;
        } else {
            // argv[i] is still the option's own name here, because value moves i only when it
            // succeeds.
            std::fprintf(stderr, "slumride: unknown or incomplete option '%s'\n", argv[i]);
            return false;
        }
    }
    return true;
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (w && *w);
}

}  // namespace

double MillisecondsSince(std::chrono::steady_clock::time_point t0) {
    // The steady clock is not moved by changes to the system time, so the difference cannot jump
    // or turn negative.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double PeakResidentMegabytes() {
    // This is the high-water mark of the whole process, not its present use; a reading of 204800
    // becomes 200.0 MB.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

int main(int argc, char** argv) {
    // Taken before anything else, so the time printed by --stats includes reading the master data
    // and opening the art.
    const auto started = std::chrono::steady_clock::now();
#if defined(__GLIBC__)
    // The larger atlas pages decode into blocks of 8 MB and more, freed once their texture is made. glibc
    // raises its mmap threshold past such a block when one is freed and from then on keeps them in its
    // heap, resident after they are freed; a fixed threshold hands them back at once.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
#endif
    Args args;
    if (!Parse(argc, argv, args)) {
        Usage();
        return 2;
    }
    if (args.help) {
        Usage();
        return 0;
    }
    // Answered before preferences, master data and the device are touched, so it works without a
    // display or a save.
    if (args.paths) {
        std::printf("assets: %s\nbaked: %s\n", engine::AssetRoot().string().c_str(), engine::BakedRoot().string().c_str());
        return 0;
    }
    // Set before the slow part of the start. A Ctrl+C during loading is remembered and takes
    // effect once the first frame runs.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    std::filesystem::path prefsPath =
        args.prefs.empty() ? engine::DefaultPrefsPath() : std::filesystem::path(args.prefs);
    engine::SetPrefs(engine::MakeSqlitePreferences(prefsPath));
    // Master data and the game's subscriptions; unreadable workbooks stop here, naming file and line.
    SlumUtil::OnLoad();

    engine::WindowOptions window;
    // A missing display turns a plain start into a headless one, without trying a window first.
    window.headless = args.headless || !HasDisplay();
    window.software = args.software;
    window.fullscreen = args.fullscreen;
    std::string error;
    auto device = engine::OpenRenderDevice(window, &error);
    // A window that fails to open is retried once as headless. The flag is changed along with it,
    // because the silent audio and the fixed frame time below must follow the device that was
    // really opened. A run that was headless from the start has no second try.
    if (!device && !window.headless) {
        std::fprintf(stderr, "slumride: no window (%s); running headless\n", error.c_str());
        window.headless = true;
        device = engine::OpenRenderDevice(window, &error);
    }
    if (!device) {
        std::fprintf(stderr, "slumride: cannot start: %s\n", error.c_str());
        return 1;
    }
    if (window.headless && args.frames < 0)
        std::puts("slumride: running headless (no display); Ctrl+C stops it");
    // Nobody listens to a headless run; the silent output still keeps the music's clock.
    if (window.headless) engine::SetAudio(engine::AudioSystem::MakeSilent());

    engine::ui::InstallUi(*device);
    // An empty answer means that no sound is missing; otherwise the text itself is the message to
    // print.
    if (std::string missing = engine::MissingBakedSounds(engine::BakedSoundDir()); !missing.empty()) {
        std::fprintf(stderr, "slumride: cannot start: %s\n", missing.c_str());
        return 1;
    }
    // Only the atlases' indexes are read here; each atlas loads when a scene first names one of its sprites.
    std::string artError;
    if (!engine::art::OpenBakedArt(*device, artError)) {
        std::fprintf(stderr, "slumride: cannot start: %s\n", artError.c_str());
        return 1;
    }
    if (!args.atlases.empty()) {
        std::vector<std::string> names;
        // Splits at commas and skips empty pieces. For "A,,B" pos runs 0, 2, 3 and then 5, past
        // the size of 4, and the names are A and B.
        for (std::size_t pos = 0; pos <= args.atlases.size();) {
            // With no further comma, find gives npos, and the minimum turns that into the end of
            // the string, so the last name is cut correctly.
            std::size_t comma = std::min(args.atlases.find(',', pos), args.atlases.size());
            if (comma > pos) names.push_back(args.atlases.substr(pos, comma - pos));
            pos = comma + 1;
        }
        if (!engine::art::LoadAtlases(names, artError)) {
            std::fprintf(stderr, "slumride: cannot start: %s\n", artError.c_str());
            return 1;
        }
    }
    if (!args.pages.empty()) {
        std::vector<std::string> names;
        for (const auto& atlas : engine::art::AtlasNames())
            for (auto& sprite : engine::art::AtlasSprites(atlas))
                if (sprite.starts_with(args.pages)) names.push_back(std::move(sprite));
        // No match counts as a failure, so a mistyped prefix stops the start. It is tested first,
        // which keeps LoadSprites from being called with an empty list, and the message is chosen
        // by the same test.
        if (names.empty() || !engine::art::LoadSprites(names, artError)) {
            std::fprintf(stderr, "slumride: cannot start: %s\n",
                         names.empty() ? ("no baked sprite is named " + args.pages + "...").c_str() : artError.c_str());
            return 1;
        }
    }
    // The builder and the component types must be in place before the first LoadScene below, since
    // scene files are built from them.
    engine::InstallSceneFileBuilder();
    RegisterGameComponents();
    // A scene or prefab that does not load stops the game, in every build: what it would show instead
    // is a screen that answers nothing.
    int exitCode = 0;
    // Added before the first scene is loaded, so a broken opening scene is caught too. exitCode
    // also marks the first failure: later errors keep it at 1 but are not reported again.
    engine::SceneFileFailed().Add([&exitCode](const std::string& error) {
        if (exitCode == 0) engine::ReportError("cannot go on: " + error);
        exitCode = 1;
        engine::Engine::RequestQuit();
    });
    AppCommon::OnLoad();  // the persistent root adds the game's services over the next frames

    auto hasScene = [](const std::string& name) {
        return std::filesystem::exists(engine::AssetPath("scenes/" + name + ".json"));
    };
    // Only a scene asked for by name is an error when absent; the default choice below falls back
    // instead.
    if (!args.scene.empty() && !hasScene(args.scene)) {
        std::fprintf(stderr, "slumride: no scene '%s' under %s\n", args.scene.c_str(),
                     engine::AssetPath("scenes").string().c_str());
        return 2;
    }
    // The game opens on its title; the gallery of its pieces only when asked for.
    std::string first = !args.scene.empty() ? args.scene : hasScene("タイトル") ? "タイトル" : "Gallery";
    if (hasScene(first))
        engine::SceneManager::LoadScene(first);
    else
        engine::SceneManager::CreateScene("Empty");

    engine::RunOptions run;
    run.maxFrames = args.frames;
    // A headless run with a frame count advances by the same step each frame, whatever the real
    // speed: 120 frames are 2 seconds of game time. This keeps smoke runs repeatable.
    if (window.headless) run.fixedFrameSeconds = args.frames >= 0 ? 1.0 / 60.0 : 0;
    int frame = 0;
    run.onFrame = [&args, &frame] {
        // Checked once per frame, outside the signal handler, where calling into the engine is
        // allowed.
        if (g_stop) engine::Engine::RequestQuit();
        // Counting comes before the taps are checked, so the first frame is number 1. A tap given
        // as PATH@5 goes down in the fifth callback and up in the sixth.
        ++frame;
        // A scripted tap goes down on its frame and up on the next, through the device's input queue.
        for (const auto& [path, at] : args.taps) {
            if (frame != at && frame != at + 1) continue;
            // Looked up again for the release, so an object that moved is released at its new
            // place. If it cannot be found or has no screen point, that event is left out.
            engine::GameObject* g = engine::HeadlessDriver::Find(path);
            auto* device = engine::ui::UiDevice();
            const auto p = g && device ? engine::ui::UiSystem::ScreenPointOf(*g) : std::nullopt;
            if (!p) continue;
            device->PushEvent(engine::InputEvent::Pointer(
                frame == at ? engine::InputEventType::PointerDown : engine::InputEventType::PointerUp,
                engine::ui::Screen::ToDesign(*p)));
        }
    };
    // The picture is taken after drawing and before the frame is presented.
    int drawn = 0;
    bool shot = false;
    std::optional<engine::HandlerId> screenshotHook;
    if (!args.screenshot.empty()) {
        screenshotHook = engine::Engine::onFrameEnd().Add([&] {
            ++drawn;
            // With --frames 120 this is the end of the 120th drawn frame. Without a count it is
            // the first frame end after a quit request; g_stop is tested as well, because a signal
            // can arrive after this frame's callback has already looked at it.
            const bool last =
                args.frames >= 0 ? drawn == args.frames : (g_stop || engine::Engine::quitRequested());
            if (!last || shot) return;
            // Set before the capture, so a failed attempt is not repeated on later frames.
            shot = true;
            std::string why;
            if (device->CaptureScreenToPng(args.screenshot, std::nullopt, &why))
                std::printf("slumride: saved %s\n", args.screenshot.c_str());
            else
                std::fprintf(stderr, "slumride: no screenshot: %s\n", why.c_str());
        });
    }
    std::optional<engine::HandlerId> statsHook;
    bool reported = false;
    if (args.stats) {
        statsHook = engine::Engine::onFrameEnd().Add([&] {
            engine::Scene* active = engine::SceneManager::GetActiveScene();
            // Frames drawn while another scene is active, or none, do not count; the time is
            // printed once, when the opening scene is active at a frame's end.
            if (reported || !active || active->name() != first) return;
            reported = true;
            std::printf("slumride: first frame of %s after %.1f ms\n", first.c_str(), MillisecondsSince(started));
            // Output to a pipe or file is buffered, so without this the line could appear only
            // when the program ends.
            std::fflush(stdout);
        });
    }
    int frames = engine::RunGame(*device, run);
    // Both hooks refer to local variables of main, so they must be gone before those are.
    if (statsHook) engine::Engine::onFrameEnd().Remove(*statsHook);
    if (screenshotHook) engine::Engine::onFrameEnd().Remove(*screenshotHook);
    // The art and the UI were both set up on the device and are taken down in reverse order while
    // it still exists.
    engine::art::CloseBakedArt();
    engine::ui::UninstallUi();
    if (args.frames >= 0) std::printf("slumride: ran %d frames\n", frames);
    if (args.stats) std::printf("slumride: peak resident %.1f MB\n", PeakResidentMegabytes());
    // 1 after a scene file failed, otherwise 0; stopping with Ctrl+C is therefore a normal end.
    return exitCode;
}

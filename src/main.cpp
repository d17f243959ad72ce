// The game executable: preferences on disk, a window (or the headless device), the first scene, the loop.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/AppCommon.h"
#include "game/SlumUtil.h"
#include "game_registry.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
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
#include "platform/ui/UiSystem.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

struct Args {
    bool headless = false;
    bool software = false;
    bool fullscreen = false;
    bool help = false;
    int frames = -1;
    std::string scene;
    std::string prefs;
    std::string screenshot;
};

void Usage() {
    std::puts(
        "usage: slumride [--headless] [--software] [--fullscreen] [--frames N] [--scene NAME] [--prefs "
        "FILE]\n"
        "                [--screenshot FILE]\n"
        "  --headless    run without a window (the default when there is no display)\n"
        "  --software    never use the accelerated renderer\n"
        "  --frames N    stop after N frames (smoke runs)\n"
        "  --scene NAME  start in assets/scenes/NAME.json instead of the title\n"
        "  --prefs FILE  keep the save in FILE instead of the user's data folder\n"
        "  --screenshot FILE  save the last frame (with --frames) or the frame that quits as a PNG");
}

bool Parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string_view s = argv[i];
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
        } else {
            std::fprintf(stderr, "slumride: unknown or incomplete option '%s'\n", argv[i]);
            return false;
        }
    }
    return true;
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!Parse(argc, argv, args)) {
        Usage();
        return 2;
    }
    if (args.help) {
        Usage();
        return 0;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    std::filesystem::path prefsPath =
        args.prefs.empty() ? engine::DefaultPrefsPath() : std::filesystem::path(args.prefs);
    engine::SetPrefs(engine::MakeSqlitePreferences(prefsPath));
    // Master data and the game's subscriptions; unreadable workbooks stop here, naming file and line.
    SlumUtil::OnLoad();

    engine::WindowOptions window;
    window.headless = args.headless || !HasDisplay();
    window.software = args.software;
    window.fullscreen = args.fullscreen;
    std::string error;
    auto device = engine::OpenRenderDevice(window, &error);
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
    engine::InstallSceneFileBuilder();
    RegisterGameComponents();
    // A scene or prefab that does not load stops the game, in every build: what it would show instead
    // is a screen that answers nothing.
    int exitCode = 0;
    engine::SceneFileFailed().Add([&exitCode](const std::string& error) {
        if (exitCode == 0) engine::ReportError("cannot go on: " + error);
        exitCode = 1;
        engine::Engine::RequestQuit();
    });
    AppCommon::OnLoad();  // the persistent root adds the game's services over the next frames

    auto hasScene = [](const std::string& name) {
        return std::filesystem::exists(engine::AssetPath("scenes/" + name + ".json"));
    };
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
    if (window.headless) run.fixedFrameSeconds = args.frames >= 0 ? 1.0 / 60.0 : 0;
    run.onFrame = [] {
        if (g_stop) engine::Engine::RequestQuit();
    };
    // The picture is taken after drawing and before the frame is presented.
    int drawn = 0;
    bool shot = false;
    std::optional<engine::HandlerId> screenshotHook;
    if (!args.screenshot.empty()) {
        screenshotHook = engine::Engine::onFrameEnd().Add([&] {
            ++drawn;
            const bool last =
                args.frames >= 0 ? drawn == args.frames : (g_stop || engine::Engine::quitRequested());
            if (!last || shot) return;
            shot = true;
            std::string why;
            if (device->CaptureScreenToPng(args.screenshot, std::nullopt, &why))
                std::printf("slumride: saved %s\n", args.screenshot.c_str());
            else
                std::fprintf(stderr, "slumride: no screenshot: %s\n", why.c_str());
        });
    }
    int frames = engine::RunGame(*device, run);
    if (screenshotHook) engine::Engine::onFrameEnd().Remove(*screenshotHook);
    engine::art::CloseBakedArt();
    engine::ui::UninstallUi();
    if (args.frames >= 0) std::printf("slumride: ran %d frames\n", frames);
    return exitCode;
}

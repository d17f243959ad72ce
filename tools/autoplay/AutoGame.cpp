/*
 * Runs the game in-process for an automatic player. Start builds the driver, device, silent audio,
 * UI and art and loads the title scene; it has to succeed before frames are stepped or input is
 * sent. The player then looks up what can be tapped and hands the chosen target to Tap, Hold or
 * Drag. Targets keeps its list until a frame runs or the tap count changes, so the input methods
 * raise that count before they act.
 */
#include "AutoGame.h"

#include "app/AppCommon.h"
#include "game/SlumUtil.h"
#include "game_registry.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Scene.h"
#include "platform/art/BakedArt.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/render/InputEvent.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "scenes/EhonPages.h"
#include "town/TalkFukidasi.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace autoplay {

namespace {

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

AutoGame::AutoGame(Options options) : _options(options) {}

AutoGame::~AutoGame() {
    // Scenes first (their sprites hold the device's textures), then the art, the UI and the device.
    _driver.reset();
    // Start can return before the art is open, so the flag decides whether there is anything to
    // close.
    if (_artOpen) engine::art::CloseBakedArt();
    engine::ui::UninstallUi();
    _device.reset();
}

bool AutoGame::Start(std::string& error) {
    engine::HeadlessDriver::Options o;
    o.frameSeconds = _options.frameSeconds;
    o.seed = _options.seed;
    _driver = std::make_unique<engine::HeadlessDriver>(o);  // memory preferences: a fresh save
    SlumUtil::OnLoad();
    if (_options.pictures) {
        engine::WindowOptions w;
        w.offscreen = true;
        w.size = {960, 540};
        std::string why;
        _device = engine::MakeSdlRenderDevice(w, &why);
        _drawable = _device != nullptr;
        if (!_device) engine::LogWarning("autoplay: no offscreen pictures (" + why + "); running headless");
    }
    // Reached without pictures or when the renderer could not be made. _drawable is still false
    // then, so play goes on and Screenshot reports the lack.
    if (!_device) _device = engine::MakeHeadlessRenderDevice();
    engine::SetAudio(engine::AudioSystem::MakeSilent());
    engine::ui::InstallUi(*_device);
    // Nothing is drawn until a picture is wanted: the frames' logic runs as in the game.
    engine::ui::UiSystem::SetDrawing(std::getenv("AUTOPLAY_DRAW") != nullptr);
    if (std::string missing = engine::MissingBakedSounds(engine::BakedSoundDir()); !missing.empty()) {
        error = missing;
        return false;
    }
    if (!engine::art::OpenBakedArt(*_device, error)) return false;
    _artOpen = true;
    RegisterGameComponents();
    // Added before the first LoadScene so that a failure there is caught too. It lands in a flag
    // read through sceneFailed(), not in Start's result.
    engine::SceneFileFailed().Add([this](const std::string& e) {
        engine::ReportError("autoplay: a scene did not load: " + e);
        _sceneFailed = true;
    });
    AppCommon::OnLoad();
    // Analytics sends nothing while an object of this name is in a scene.
    engine::SceneManager::Persistent().AddRoot(engine::GameObject::CreateDetached("AutoTestRunner"));
    engine::SceneManager::LoadScene("タイトル");
    Step(2);
    return true;
}

void AutoGame::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // The picture-book pages decode on another thread; frames would go on passing while a player waits.
        if (EhonPages::IsLoading()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        _driver->Step();
    }
}
void AutoGame::Advance(double seconds) {
    // The 1e-9 absorbs rounding: at 1/30 s a frame, one second takes 30 steps, with no 31st for a
    // clock a hair short. Times between frames round up, so 0.05 s takes two.
    const double end = engine::Time::unscaledTime() + seconds - 1e-9;
    while (engine::Time::unscaledTime() < end) Step();
}

void AutoGame::PassRealTime(double seconds) {
    // Moves the clock without stepping the frames between: 3600 here adds 3600 to _skipped but one
    // frame to GameSeconds().
    _driver->clock().Advance(seconds);
    _skipped += seconds;
    Step();
}

std::vector<engine::ui::TappableTarget> AutoGame::Targets(bool invisibleToo) const {
    // Asked several times a step: the answer holds until a frame runs.
    const std::int64_t frame = engine::Time::frameCount();
    // Both keys start at -1, so the first call queries. Invisible targets are kept as well, and
    // the visible list is filtered from them, so both kinds of question share one query.
    if (frame != _cachedFrame || _cachedTaps != _taps) {
        _cachedAll = engine::ui::TappableTargets({.includeInvisible = true});
        _cachedFrame = frame;
        _cachedTaps = _taps;
    }
    if (invisibleToo) return _cachedAll;
    std::vector<engine::ui::TappableTarget> seen;
    for (auto& t : _cachedAll)
        if (t.visible) seen.push_back(t);
    return seen;
}

std::optional<engine::ui::TappableTarget> AutoGame::Find(std::string_view suffix, bool invisibleToo) const {
    // The first match in the query's order wins. A leading slash pins a whole name: "Button" also
    // matches "CloseButton", "/Button" does not.
    for (auto& t : Targets(invisibleToo))
        if (t.path == suffix || EndsWith(t.path, suffix) || t.object->name() == suffix) return t;
    return std::nullopt;
}

// True means the tap was sent, not that anything reacted to it.
bool AutoGame::Tap(const engine::ui::TappableTarget& t) {
    ++_taps;
    _driver->TapAt(t.centre);
    return true;
}

bool AutoGame::Tap(std::string_view suffix) {
    auto t = Find(suffix);
    return t && Tap(*t);
}

namespace {
void Push(engine::InputEventType type, engine::Vec2 screen) {
    engine::ui::UiDevice()->PushEvent(engine::InputEvent::Pointer(type, engine::ui::Screen::ToDesign(screen)));
}
}  // namespace

bool AutoGame::Hold(const engine::ui::TappableTarget& t, double seconds) {
    ++_taps;
    Push(engine::InputEventType::PointerDown, t.centre);
    Step();
    // The press has its own frame before this wait and the release one after it: one second at
    // 1/30 s takes 32 frames.
    Advance(seconds);
    Push(engine::InputEventType::PointerUp, t.centre);
    Step();
    return true;
}

bool AutoGame::Drag(const engine::ui::TappableTarget& t, engine::Vec2 by, int frames) {
    ++_taps;
    Push(engine::InputEventType::PointerDown, t.centre);
    Step();
    for (int i = 1; i <= frames; ++i) {
        // Measured from the start point each time, so rounding does not add up: by {100, 0} in 10
        // frames gives 10, 20 and so on to 100. With frames at 0 the release comes straight at the
        // end point.
        Push(engine::InputEventType::PointerMove, t.centre + by * (float(i) / float(frames)));
        Step();
    }
    Push(engine::InputEventType::PointerUp, t.centre + by);
    Step();
    return true;
}

std::string AutoGame::SceneName() const {
    engine::Scene* s = engine::SceneManager::GetActiveScene();
    return s ? s->name() : "";
}

std::vector<std::string> AutoGame::Balloons() const {
    std::vector<std::string> out;
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i)
        for (auto* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects())
            for (auto* b : root->GetComponentsInChildren<TalkFukidasi>(false))
                if (b->isActive() && !b->text().empty()) out.push_back(b->text());
    return out;
}

double AutoGame::GameSeconds() const { return engine::Time::unscaledTime(); }

bool AutoGame::Screenshot(const std::string& path, std::string& error) {
    if (!_drawable) {
        error = "no offscreen renderer";
        return false;
    }
    engine::ui::UiSystem::SetDrawing(true);
    engine::ui::UiSystem::Render();
    const bool ok = _device->CaptureScreenToPng(path, std::nullopt, &error);
    // Back to the start-up setting, not plainly off, so a run that draws throughout keeps doing so
    // after a picture.
    engine::ui::UiSystem::SetDrawing(std::getenv("AUTOPLAY_DRAW") != nullptr);
    return ok;
}

}  // namespace autoplay

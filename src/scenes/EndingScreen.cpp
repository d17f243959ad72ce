/*
 * Plays the closing sequence in two settings, told apart by whether the object's scene is named
 * "タイトル". EndingPart passes timeline messages on: a page turn goes straight to the enclosing
 * EndingScreen, while the two end messages climb the hierarchy. In the real ending the final
 * message closes the scenario and starts the move to the title; in memory mode it is ignored. The
 * book's pages are acquired after enabling and released on disabling, so the two must stay paired.
 */
#include "scenes/EndingScreen.h"

#include "app/BrinwickDebug.h"
#include "platform/DeviceServices.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Text.h"
#include "platform/ui/World.h"
#include "scenes/EhonPages.h"
#include "scenes/EndingMekuri.h"
#include "scenes/EndingPartEhon.h"
#include "sound/BGM.h"
#include "story/ScenarioData.h"
#include "transitions/SceneChanger.h"

namespace {

bool InTitle(const engine::GameObject& g) {
    return g.scene() && g.scene()->name() == "タイトル";
}

}  // namespace

void EndingScreen::Awake() {
    // The mode is fixed here, before Prepare and the page turn read it, and the two object lists
    // get opposite states from it.
    _isMemory = InTitle(gameObject());
    _director = GetComponent<engine::TimelinePlayer>();
    for (engine::GameObject* g : _forMemoryOnly)
        if (g) g->SetActive(_isMemory);
    for (engine::GameObject* g : _forEndingOnly)
        if (g) g->SetActive(!_isMemory);
}

void EndingScreen::OnEnable() {
    _completing = false;
    // The handle is kept so that OnDisable can stop a preparation that is still waiting.
    _prepare = StartTask(Prepare());
}

engine::Task EndingScreen::Prepare() {
    if (_pages.empty()) {
        _pages = EndingPartEhon::Pages();
        EhonPages::Acquire(_pages);
    }
    co_await EhonPages::WaitLoading();
    // The real ending holds its timeline back until the scene changer has started and is no longer
    // waiting; memory mode skips both waits.
    if (!_isMemory) {
        co_await engine::WaitUntil{[] { return SceneChanger::HasStarted(); }};
        co_await engine::WaitWhile{[] { return SceneChanger::IsWaiting(); }};
    }
    BGM::Stop();
    if (_director) _director->Play();
    if (_ehon1) _ehon1->Show();
    _playing = true;
    engine::Device().SetKeepScreenOn(true);
    engine::TimelinePlayer* director = _director;
    _skip = Brinwick::Debug::OnTapSkipButton.Add([director] {
        // Jumps to 92.5 % of the timeline, for example 111 s of 120 s, so the last stretch still
        // plays.
        if (director) director->SetTime(director->duration() * 0.925);
    });
}

void EndingScreen::OnDisable() {
    _prepare.Stop();
    EhonPages::Release(_pages);
    _pages.clear();
    _playing = false;
    engine::Device().SetKeepScreenOn(false);
    // Prepare may have been stopped before it registered the handler, hence the check.
    if (_skip) Brinwick::Debug::OnTapSkipButton.Remove(*_skip);
    _skip.reset();
}

void EndingScreen::Mekuri() {
    if (!_mekuri) return;
    if (_isMemory)
        _mekuri->Fade();
    else
        _mekuri->Mekuri();
}

void EndingScreen::OnMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "OnCompletedEnding") OnCompletedEnding();
}

void EndingScreen::OnCompletedEnding() {
    // Only the real ending moves on to the title, once.
    if (_isMemory || _completing) return;
    _completing = true;
    if (_director) _director->Stop();
    ScenarioData::EndReading(ScenarioData::GetNextScenario("Main").id);
    // Owned by the changer that outlives this scene, so the move finishes after the unload.
    if (SceneChanger* changer = SceneChanger::Instance()) changer->StartTask(MoveToTitle());
}

engine::Task EndingScreen::MoveToTitle() {
    // The task runs on past the unload, so the members it needs are copied to locals first; later
    // steps touch just those and the static flag.
    engine::Scene* ending = gameObject().scene();
    engine::ui::Camera* camera = _camera;
    IsActive = true;
    auto op = engine::SceneManager::LoadSceneAsync("タイトル", engine::LoadSceneMode::Additive);
    auto loaded = [op] { return op->isDone(); };
    co_await engine::WaitUntil{std::move(loaded)};
    if (camera) camera->SetEnabled(false);
    engine::SceneManager::SetActiveScene(op->scene());
    engine::SceneManager::UnloadSceneAsync(ending);
    IsActive = false;
}

void EndingScreen::Register() {
    engine::RegisterComponent<EndingScreen>("EndingScreen")
        .Field("_camera", &EndingScreen::_camera)
        .Field("_mekuri", &EndingScreen::_mekuri)
        .Field("_ehon1", &EndingScreen::_ehon1)
        .Field("_forMemoryOnly", &EndingScreen::_forMemoryOnly)
        .Field("_forEndingOnly", &EndingScreen::_forEndingOnly);
    engine::RegisterComponent<EndingPart>("EndingPart");
    engine::RegisterComponent<EndingSwitcher>("EndingSwitcher").Field("_forMemory", &EndingSwitcher::_forMemory);
    engine::RegisterComponent<EndingText>("EndingText");
}

// --- the timeline's hooks ------------------------------------------------------------------------------

void EndingPart::Mekuri() {
    if (auto* screen = gameObject().GetComponentInParent<EndingScreen>(true)) screen->Mekuri();
}

void EndingPart::OnShownFin() {
    SendMessageUpwards("OnShownFinInEnding");
}

void EndingPart::OnCompleted() {
    SendMessageUpwards("OnCompletedEnding");
}

void EndingPart::OnMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "Mekuri")
        Mekuri();
    else if (message == "OnShownFin")
        OnShownFin();
    else if (message == "OnCompleted")
        OnCompleted();
}

void EndingSwitcher::Awake() {
    // The object survives where place and flag agree: with _forMemory false it is destroyed inside
    // the title and kept in the real ending.
    if (InTitle(gameObject()) != _forMemory) engine::GameObject::Destroy(&gameObject());
}

// --- letters that appear -------------------------------------------------------------------------------

void EndingText::Awake() {
    if (auto* t = GetComponent<engine::ui::Text>()) t->color.a = 0;
}

void EndingText::OnEnable() {
    StartTask(Reveal());
}

void EndingText::ShowText() {
    StartTask(Reveal());
}

engine::Task EndingText::Reveal() {
    co_await engine::NextFrame{};
    auto* t = GetComponent<engine::ui::Text>();
    if (!t) co_return;
    // At least 1, so an empty label does not divide by zero below.
    const int n = std::max(1, t->characterCount());
    // Hands the hiding over from the label's own alpha, zero since Awake, to the letter alphas,
    // which start at 0.
    t->color.a = 1;
    t->charColors.assign(std::size_t(n), engine::Color{1, 1, 1, 0});
    // Letter i turns opaque after 1.5 / n * i seconds: six letters appear at 0, 0.25 and so on to
    // 1.25 s, so the last comes one step before the full time.
    for (int i = 0; i < n; ++i)
        engine::Tweens::DelayedCall(_time / n * i, [t, i] {
            // The colour list may have been refilled with a shorter one before this call is due.
            if (std::size_t(i) < t->charColors.size()) t->charColors[std::size_t(i)].a = 1;
        }).SetLink(this).SetId("EndingText");
}

/*
 * Each enable runs Shown, which picks the logo, goes through Init the first time and then brings
 * up the buttons and tap to start. Init works in a fixed order: logo, application, running scene
 * change, picture-book pages, next scene. A tap then turns the page into that prepared scene. Once
 * GameState reports the end, no scene is prepared, and a tap only shakes the bookmark.
 */
#include "scenes/StartScreen.h"

#include "app/AppCommon.h"
#include "app/BrinwickUtil.h"
#include "platform/Scene.h"
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Text.h"
#include "scenes/EhonPages.h"
#include "scenes/EndingScreen.h"
#include "scenes/SceneNames.h"
#include "scenes/TitleScene.h"
#include "state/GameState.h"
#include "story/ScenarioData.h"
#include "transitions/SceneChanger.h"
#include "views/UIView.h"

std::string StartScreen::NextScene() {
    return SceneOrStandIn(ScenarioData::NextScene());
}

void StartScreen::Awake() {
    if (_kolibe) _kolibe->SetActive(!GameState::少年ひとり());
    for (engine::ui::Text* t : _version)
        if (t) t->text = "ver. " + Brinwick::Util::AppVersion();
    // Kept from the moment of waking, because Init needs it later to decide whether the logo
    // animation is played or skipped.
    _fromEnding = EndingScreen::IsActive;
}

void StartScreen::OnEnable() {
    StartTask(Shown());
}

// Starts the state at its end, 1, and advances by 0 so that the final pose is applied at once.
void StartScreen::PlayToEnd(engine::Animator* a, std::string_view state) {
    if (!a) return;
    a->Play(state, -1, 1);
    a->Advance(0);
}

engine::Task StartScreen::Shown() {
    // Chosen on every enable, as the state may have changed since; the other logo is switched off.
    _logoAnimator = GameState::その後() ? _logoAnimatorB : _logoAnimatorN;
    if (_logoAnimatorN) _logoAnimatorN->gameObject().SetActive(_logoAnimator == _logoAnimatorN);
    if (_logoAnimatorB) _logoAnimatorB->gameObject().SetActive(_logoAnimator == _logoAnimatorB);
    if (!_initialized) {
        if (_taptostart) _taptostart->SetActive(false);
        if (_buttonGroup) _buttonGroup->SetActive(false);
        co_await Init();
        // Set only after Init has finished, so an enable before that runs Init again.
        _initialized = true;
    } else {
        PlayToEnd(_bookmarkAnimation, "End");
        PlayToEnd(_logoAnimator, "Logo");
    }
    TitleScene* title = gameObject().GetComponentInParent<TitleScene>(true);
    // Started as the title's own task and not awaited, so the steps below go on meanwhile.
    if (title) title->StartTask(title->OnEndInit());
    // With this state set, the title moves on to the 回想選択 view, and the sequence ends before the
    // buttons and tap to start are switched on.
    if (GameState::タブレット解放()) {
        PlayToEnd(_bookmarkAnimation, "End");
        if (title) title->Transition(TitleScene::View::タイトル, TitleScene::View::回想選択, 0.5f);
        co_return;
    }
    if (_buttonGroup) _buttonGroup->SetActive(true);
    co_await engine::WaitSeconds{0.5};
    if (_taptostart && !GameState::HasEnded()) _taptostart->SetActive(true);
}

engine::Task StartScreen::Init() {
    if (engine::Animator* logo = _logoAnimator) {
        // Coming from the ending, the logo starts at 1, already finished, so the wait below has
        // nothing left to wait for; otherwise it plays from 0.
        logo->Play("Logo", -1, _fromEnding ? 1.0f : 0.0f);
        co_await engine::WaitUntil{[logo] { return logo->normalizedTime() >= 1; }};
    }
    if (!AppCommon::isInitialized() && _loading) _loading->Show(0.5f);
    AppCommon::Initialize();
    co_await engine::WaitUntil{[] { return AppCommon::isInitialized(); }};
    // A scene change still running has to end before the next scene is prepared.
    co_await engine::WaitWhile{[] { return SceneChanger::IsLoading(); }};
    // After the end there is no scene to go on to, so this leaves early and `_ready` stays false.
    if (GameState::HasEnded()) {
        if (_loading) _loading->Hide(0);
        co_return;
    }
    const std::string story = ScenarioData::NextScene();
    if ((story == "絵本" || story == "エンディング") && !EhonPages::IsLoaded()) {
        // The player sees that something is on its way while the pages come in.
        if (_loading && !_loading->gameObject().activeSelf()) _loading->Show(0.5f);
        co_await EhonPages::WaitLoading();
    }
    SceneChanger::PrepareNextScene(NextScene());
    // Tap to start appears only after Init returns, so the player cannot set off before the scene
    // is prepared.
    co_await engine::WaitUntil{[] { return SceneChanger::NextScenePrepared(); }};
    if (_loading) _loading->Hide(0);
    _ready = true;
}

void StartScreen::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message != "OnClick") return;
    if (auto* g = std::get_if<engine::GameObject*>(&arg)) OnClick(*g);
}

void StartScreen::OnClick(engine::GameObject* click) {
    if (!click) return;
    if (click->name() == "TapToStart") {
        if (GameState::HasEnded()) {
            if (_bookmarkAnimation) _bookmarkAnimation->SetTrigger("揺らす");
            // Every tap restarts the one-second wait: a second tap after 0.6 seconds lets the
            // shaking end at 1.6 seconds, not at 1.
            _shake.Stop();
            _shake = StartTask(StopShaking());
            return;
        }
        // The start area answers only once the start-up sequence has put tap to start up.
        if (!_taptostart || !_taptostart->activeSelf()) return;
        // Switching it off also makes a further tap fail the check above, so the page turn is
        // requested once.
        _taptostart->SetActive(false);
        SceneChanger::LoadSceneMekuri(gameObject().scene(), NextScene());
    } else if (click->name() == "言語設定") {
        if (_languageSettings) _languageSettings->Show(0.5f);
    } else if (click->name() == "データ引き継ぎ") {
        SceneChanger::LoadSceneFade(gameObject().scene(), "DataTransfer", 0.5f, 0);
    }
}

engine::Task StartScreen::StopShaking() {
    co_await engine::WaitSeconds{1};
    if (_bookmarkAnimation) {
        // A shake trigger not yet used up would otherwise start the shaking again after "End".
        _bookmarkAnimation->ResetTrigger("揺らす");
        _bookmarkAnimation->SetTrigger("End");
    }
}

void StartScreen::DeleteUI() {
    if (_buttonGroup) engine::GameObject::Destroy(_buttonGroup);
    if (_taptostart) engine::GameObject::Destroy(_taptostart);
    // Shown may still be waiting when the objects go; its null checks then skip them.
    _buttonGroup = nullptr;
    _taptostart = nullptr;
}

void StartScreen::Register() {
    engine::RegisterComponent<StartScreen>("StartScreen")
        .Field("_kolibe", &StartScreen::_kolibe)
        .Field("_version", &StartScreen::_version)
        .Field("_logoAnimatorN", &StartScreen::_logoAnimatorN)
        .Field("_logoAnimatorB", &StartScreen::_logoAnimatorB)
        .Field("_loading", &StartScreen::_loading)
        .Field("_taptostart", &StartScreen::_taptostart)
        .Field("_buttonGroup", &StartScreen::_buttonGroup)
        .Field("_languageSettings", &StartScreen::_languageSettings)
        .Field("_bookmarkAnimation", &StartScreen::_bookmarkAnimation);
}

/*
 * Runs the title as one animator whose clips lead from view to view, forwards or backwards, while
 * taps are held. Clicks arrive as "OnClick" messages and are told apart by object name; they open
 * dialogs or call Transition, which plays a clip and starts WaitTransition to release the taps and
 * finish the view. Starting a game goes through StartGame, which sets _starting for good: from
 * then on clicks are ignored, and RunStartGame alone decides when the scene changes. Init must
 * have run before animator or canvas is used.
 */
#include "scenes/TitleScene.h"

#include <fstream>
#include <iterator>

#include "app/BrinwickOS.h"
#include "game/SlumUtil.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "scenes/EndingScreen.h"
#include "scenes/StartScreen.h"
#include "scenes/StoryDialog.h"
#include "sound/BGM.h"
#include "state/GameState.h"
#include "text/SlumText.h"
#include "transitions/SceneChanger.h"
#include "views/UIView.h"

using View = TitleScene::View;

std::string_view TitleScene::ToName(View v) {
    switch (v) {
        case View::タイトル: return "タイトル";
        case View::回想選択: return "回想選択";
        case View::KOLIBE本: return "KOLIBE本";
    }
    return "?";
}

void TitleScene::Awake() {
    _instance = this;
    Init();
}

void TitleScene::Start() {
    BGM::Set("Main", 1);
}

void TitleScene::OnDestroy() {
    // Another title may have taken the place in its own Awake; only the current holder clears it.
    if (_instance == this) _instance = nullptr;
}

void TitleScene::Init() {
    // The animator doubles as the mark that Init has run, so the call from OnEndInit neither hides
    // the bookmark again nor restarts the clip.
    if (_animator) return;
    _animator = GetComponent<engine::Animator>();
    _canvas = GetComponent<engine::ui::CanvasGroup>();
    _fromEnding = EndingScreen::IsActive;
    if (_bookmark) {
        _bookmark->SetCanvas(0);
        _bookmark->gameObject().SetActive(false);
    }
    if (_fromEnding && _animator) _animator->Play("FromEnding", -1, 0);
}

// Runs the offers in order: the bookmark first, then the dialogs once taps are free. The review
// and share dialogs are tested separately, so both may open in one pass.
engine::Task TitleScene::OnEndInit() {
    Init();
    if (!GameState::クリア済み()) co_return;
    if (_fromEnding) co_await engine::WaitSeconds{2};
    if (_bookmark) _bookmark->Show(0.5f);
    co_await engine::WaitSeconds{0.5};
    // A view change under way holds taps until it ends; a request opened now would hold the game's time,
    // and the change with it, for good.
    co_await engine::WaitUntil{[this] { return _starting || !_canvas || _canvas->blocksRaycasts; }};
    if (_starting) co_return;
    if (!GameState::レビュー済み() && _reviewDialog) _reviewDialog->Show(0.5f);
    if (GameState::アイテム図鑑シェア() && _shareDialog) {
        _shareDialog->Show(0.5f);
        // The request is used up as the dialog opens, whether or not the player goes on to share.
        GameState::Setアイテム図鑑シェア(false);
        GameState::Setアイテム図鑑シェア済み(true);
    }
}

void TitleScene::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "OnClick") {
        if (auto* g = std::get_if<engine::GameObject*>(&arg)) OnClick(*g);
    } else if (message == "GoToMemories") {
        GoToMemories();
    }
}

void TitleScene::OnClick(engine::GameObject* click) {
    // Once a game is being started the title answers nothing more: the back key still reaches its
    // buttons, and a second start would race the first.
    if (!click || _starting) return;
    const std::string& name = click->name();
    if (name == "EpilogueButton") {
        if (_startBtSDialog) _startBtSDialog->Show("BtS", -1);
    } else if (name == "しおり") {
        Transition(View::タイトル, View::回想選択, 1);
    } else if (name == "TitleButton") {
        // An open dialog uses up this press; only the next one leaves the memories view.
        if (CloseTopDialog()) return;
        Transition(View::回想選択, View::タイトル, 1);
    } else if (name == "ReviewButton") {
        GameState::Setレビュー済み(true);
        if (_reviewDialog) _reviewDialog->Hide(0.25f);
        StartTask(Brinwick::OS::RequestReviewUI());
    } else if (name == "CompleteShareButton") {
        const std::string text = SlumText::GetLocalized("アイテム図鑑完成_シェア") + " #KOLIBE";
        std::vector<std::uint8_t> bytes;
        // Without a picture, or with one that can't be opened, the bytes stay empty and the text
        // and address are still shared.
        if (!_shareImage.empty()) {
            std::ifstream in(engine::AssetPath(_shareImage), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        Brinwick::OS::Share(text, SlumUtil::ShareURL(), bytes);
    } else if (name == "CloseButton") {
        if (_shareDialog) _shareDialog->Hide(0.25f);
    }
}

bool TitleScene::CloseTopDialog() {
    UIView* story = _startBtSDialog ? _startBtSDialog->GetComponent<UIView>() : nullptr;
    // At most one dialog closes per call, the first active one in this order.
    for (UIView* dialog : {story, _shareDialog, _reviewDialog})
        if (dialog && dialog->isActive()) {
            dialog->Hide(0.25f);
            return true;
        }
    return false;
}

void TitleScene::GoToMemories() {
    Transition(View::タイトル, View::回想選択, 0.5f);
}

void TitleScene::Restart(std::string_view from) {
    StartGame(from == "KOLIBE" ? View::KOLIBE本 : View::回想選択);
}

// Opening and leaving the memories share one clip. At speed 1 it opens from position 0 with
// "Speed" 1, and leaves from position 1 with "Speed" -1. A pair not listed is logged and changes
// nothing, not even a wait under way.
void TitleScene::Transition(View from, View to, float speed) {
    std::string state;
    float normalized = 0;
    float signedSpeed = speed;
    if (from == View::タイトル && to == View::回想選択) {
        state = GameState::その後() ? "回想選択BtS" : "回想選択NL";
    } else if (from == View::回想選択 && to == View::タイトル) {
        state = GameState::その後() ? "回想選択BtS" : "回想選択NL";
        signedSpeed = -speed;
        normalized = 1;
    } else if (from == View::KOLIBE本 && to == View::タイトル) {
        state = "KOLIBE本ToStart";
    } else {
        engine::LogError("Transition from:" + std::string(ToName(from)) + " to:" + std::string(ToName(to)) +
                         " undefined.");
        return;
    }
    if (_animator) {
        _animator->SetFloat("Speed", signedSpeed);
        _animator->Play(state, -1, normalized);
    }
    // The old wait polls the same animator: left running, it would take the new clip's position
    // for its own, release the taps early and run the wrong closing step.
    _transitionWait.Stop();
    if (to == View::回想選択)
        _transitionWait = StartTask(WaitTransition(true, [](TitleScene& t) {
            if (t._bookMenu) t._bookMenu->SendMessage("OnShown");
        }));
    else
        // Back at the start screen the shelf goes, and its back buttons with it (the back key would click
        // them unseen). The clip that brought it in would switch it on again: the title rests in Idle.
        _transitionWait = StartTask(WaitTransition(signedSpeed > 0, [](TitleScene& t) {
            if (t._animator) t._animator->Play("Idle", -1, 0);
            if (t._bookMenu) t._bookMenu->SetActive(false);
        }));
}

void TitleScene::HoldTaps(bool hold) {
    if (_canvas) _canvas->blocksRaycasts = !hold;
    // With the title's raycasts off a tap would fall through to the scene loaded ahead beneath it
    // (the town's buttons): the shield takes it instead.
    if (!_shield) _shield = gameObject().Find("InputShield");
    if (_shield) _shield->SetActive(hold);
}

// Holds taps until the clip reaches its end, 1 when played forwards and 0 when played backwards,
// then runs postAction. The direction must match the sign given to "Speed", or the wait ends at
// once or not at all.
engine::Task TitleScene::WaitTransition(bool forwards, void (*postAction)(TitleScene&)) {
    HoldTaps(true);
    // Play was called just before; the position is read only after the animator has had this frame
    // to take it up.
    co_await engine::EndOfFrame{};
    engine::Animator* a = _animator;
    if (a && forwards) co_await engine::WaitUntil{[a] { return a->normalizedTime() >= 1; }};
    if (a && !forwards) co_await engine::WaitUntil{[a] { return a->normalizedTime() <= 0; }};
    if (_starting) co_return;  // the game being started holds the taps and the view
    HoldTaps(false);
    if (postAction) postAction(*this);
}

// The flag is set before the task starts, so a second call in the same frame is already turned
// away.
void TitleScene::StartGame(View from) {
    if (_starting) return;
    _starting = true;
    StartTask(RunStartGame(from));
}

engine::Task TitleScene::RunStartGame(View from) {
    if (_startScreen) _startScreen->DeleteUI();
    HoldTaps(true);
    co_await engine::NextFrame{};
    // This also starts a WaitTransition, which sees _starting and leaves the taps held and the
    // shelf as it is; the end of the clip is waited for here instead.
    Transition(from, View::タイトル, 0.5f);
    const std::string next = StartScreen::NextScene();
    // Preparation runs alongside the clip, so the animation covers part of the loading.
    SceneChanger::PrepareNextScene(next);
    engine::Animator* a = _animator;
    // From the memories the clip runs backwards from 1 to 0; from the book page it runs forwards.
    // The extra frame there keeps a finished earlier clip, still at 1, from ending the wait at
    // once.
    if (a && from == View::回想選択) {
        co_await engine::WaitUntil{[a] { return a->normalizedTime() <= 0; }};
    } else if (a) {
        co_await engine::NextFrame{};
        co_await engine::WaitUntil{[a] { return a->normalizedTime() >= 1; }};
    }
    SceneChanger::LoadSceneMekuri(gameObject().scene(), next);
}

void TitleScene::Register() {
    engine::RegisterComponent<TitleScene>("TitleScene")
        .Field("_bookmark", &TitleScene::_bookmark)
        .Field("_startBtSDialog", &TitleScene::_startBtSDialog)
        .Field("_reviewDialog", &TitleScene::_reviewDialog)
        .Field("_shareDialog", &TitleScene::_shareDialog)
        .Field("_bookMenu", &TitleScene::_bookMenu)
        .Field("_shareImage", &TitleScene::_shareImage)
        .Field("_startScreen", &TitleScene::_startScreen);
}

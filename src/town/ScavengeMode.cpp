/*
 * Runs the scavenging game at the garbage mountain, its menu face, the stock display and the
 * debris thrown by a tap. A normal round goes from StartAnimation through the signboard to taps in
 * OnClick; the tenth counted tap calls Clear, which takes the find, and End shows it and returns
 * to the town. When the boy is alone, SpecialScenario drives the same digging from a script and
 * finishes in AutoScavenge. Steps that wait for an animation go on through OnEndAnimation, called
 * by message or by a timer. ScavengeState holds the stock that the menu and the stock display
 * read.
 */
#include "town/ScavengeMode.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/BrinwickDebug.h"
#include "app/BrinwickSettings.h"
#include "app/LANGUAGE.h"
#include "game/SlumUtil.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/anim/Animation.h"
#include "platform/physics/Physics2D.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "sound/BGM.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/ScavengeState.h"
#include "state/ShopData.h"
#include "story/ScenarioData.h"
#include "text/SlumText.h"
#include "transitions/SceneChanger.h"
#include "town/ItemDialog.h"
#include "town/ItemImage.h"
#include "town/Player.h"
#include "town/TownTrades.h"
#include "town/UIChanger.h"
#include "town/TownViewUtil.h"
#include "views/ExclusionGroup.h"

// ------------------------------------------------------------------------------------------ mode

void ScavengeMode::Register() {
    engine::RegisterComponent<ScavengeMode>("ScavengeMode")
        .Inherit<UIView>()
        .Field("_startAnimation", &ScavengeMode::_startAnimation)
        .Field("_startAnimationComment", &ScavengeMode::_startAnimationComment)
        .Field("_guidance", &ScavengeMode::_guidance)
        .Field("_resultView", &ScavengeMode::_resultView)
        .Field("_kolibe", &ScavengeMode::_kolibe)
        .Field("_kolibeSmile", &ScavengeMode::_kolibeSmile)
        .Field("_fukidasi", &ScavengeMode::_fukidasi)
        .Field("_fukidasiBoy", &ScavengeMode::_fukidasiBoy)
        .Field("_scavengeArea", &ScavengeMode::_scavengeArea)
        .Field("_clearPose", &ScavengeMode::_clearPose)
        .Field("_waitingBoy", &ScavengeMode::_waitingBoy)
        .Field("_tapEffectsParent", &ScavengeMode::_tapEffectsParent)
        .Field("_tapEffects", &ScavengeMode::_tapEffects)
        .Field("_player", &ScavengeMode::_player)
        .Field("_tapScreen", &ScavengeMode::_tapScreen)
        .Field("_shopView", &ScavengeMode::_shopView)
        .Field("_effect", &ScavengeMode::_effect)
        .Field("strength", &ScavengeMode::strength)
        .Field("vibrato", &ScavengeMode::vibrato)
        .Field("randomness", &ScavengeMode::randomness);
}

// Only the scene's references and shake settings are copied. Tap count, find and the skip
// registration start fresh, so a copy does not remove a handler that belongs to its source.
ScavengeMode::ScavengeMode(const ScavengeMode& o)
    : ComponentT(o), _startAnimation(o._startAnimation), _startAnimationComment(o._startAnimationComment),
      _guidance(o._guidance), _resultView(o._resultView), _kolibe(o._kolibe), _kolibeSmile(o._kolibeSmile),
      _fukidasi(o._fukidasi), _fukidasiBoy(o._fukidasiBoy), _scavengeArea(o._scavengeArea), _clearPose(o._clearPose),
      _waitingBoy(o._waitingBoy), _tapEffectsParent(o._tapEffectsParent), _tapEffects(o._tapEffects),
      _player(o._player), _tapScreen(o._tapScreen), _shopView(o._shopView), _effect(o._effect),
      strength(o.strength), vibrato(o.vibrato), randomness(o.randomness) {}

float ScavengeMode::effectWeight() const {
    auto* g = _effect ? _effect->GetComponent<engine::ui::CanvasGroup>() : nullptr;
    // Without an effect object or its canvas group the weight reads as 0, so a fade can start
    // before the group exists.
    return g ? g->alpha : 0.f;
}

void ScavengeMode::SetEffectWeight(float w) {
    if (!_effect) return;
    auto* g = _effect->GetComponent<engine::ui::CanvasGroup>();
    // The group is added on first use. At weight 0 the object is switched off altogether.
    if (!g) g = _effect->AddComponent<engine::ui::CanvasGroup>();
    g->alpha = w;
    _effect->SetActive(w > 0);
}

bool ScavengeMode::guidanceActive() const { return _guidance && _guidance->activeInHierarchy(); }

// Stands in for the end message of an animation when the object has no animator, or is null. The
// name is taken by value because the call outlives the caller's string, and it is part of the
// tween's id, so Skip can cancel that one timer.
void ScavengeMode::EndLater(engine::GameObject* animated, std::string name, double seconds) {
    if (animated && animated->GetComponent<engine::Animator>()) return;
    engine::Tweens::DelayedCall(seconds, [this, name] { OnEndAnimation(name); })
        .SetId(TweenName() + name)
        .SetLink(this);
}

void ScavengeMode::OnEnable() {
    // The view can be opened again and again, so everything from the previous round is cleared
    // before either start is chosen.
    SetEffectWeight(0);
    _cnt = 0;
    _ending = false;
    _discoveredItem.reset();
    if (_kolibe) _kolibe->Hide(0);
    if (_clearPose) _clearPose->Hide(0);
    BGM::Set("Scavenge", 1.0);
    SetScavenge(false);
    if (GameState::少年ひとり()) {
        // Of the waiting boy's children only "ひとり" is left on for the lonely scene.
        if (_waitingBoy)
            for (const auto& c : _waitingBoy->gameObject().children()) c->SetActive(c->name() == "ひとり");
        StartTask(SpecialScenario());
    } else {
        // Covers the screen until StartAnimation has seen the end of the player's talk.
        if (_tapScreen) _tapScreen->SetActive(true);
        StartTask(StartAnimation());
    }
}

// Called from Clear and again on deactivation; the second call finds _skip empty and does nothing.
void ScavengeMode::Unregister() {
    if (_skip) Brinwick::Debug::OnTapSkipButton.Remove(*_skip);
    _skip.reset();
}

void ScavengeMode::OnDeactivated() {
    UIView::OnDeactivated();
    Unregister();
}

// Opens or closes the digging phase and sets the tap count back to 0 both ways. Opening only
// starts the signboard; the pile takes taps after OnEndAnimation has received "看板".
void ScavengeMode::SetScavenge(bool start) {
    _cnt = 0;
    if (_guidance) {
        if (start) {
            if (auto* v = _guidance->GetComponent<UIView>()) v->Show(0.5f);
            else _guidance->SetActive(true);
        } else {
            _guidance->SetActive(false);
        }
    }
    if (_waitingBoy) {
        if (start) _waitingBoy->Show(0.5f);
        else _waitingBoy->Hide(0);
    }
    _interactable = start;
    if (start) {
        if (canvas()) canvas()->blocksRaycasts = false;  // until the signboard has come down
        // Play starts the state from its beginning each time, since the signboard may have been
        // left at its end by an earlier round.
        if (_guidance)
            if (auto* anim = _guidance->GetComponent<engine::Animator>())
                anim->Play(GameState::少年ひとり() ? "少年ひとり" : "通常", -1, 0);
        _hasStarted = false;
        EndLater(_guidance, "看板", 0.5);
    } else {
        if (_scavengeArea) TownViewUtil::SetTappable(_scavengeArea, false);
        // Closing hides every picture of the boy in the pile, whichever spot he was last in.
        if (_shopView)
            for (const auto& c : _shopView->children())
                if (c->name().find("少年") != std::string::npos) c->SetActive(false);
    }
}

// The two names form a chain: the end of "スタート演出" opens the digging phase, which starts the
// signboard, and the end of "看板" lets the taps through. Other names are ignored.
void ScavengeMode::OnEndAnimation(std::string_view animation) {
    if (animation == "スタート演出") {
        if (_startAnimation) _startAnimation->SetActive(false);
        SetScavenge(true);
    } else if (animation == "看板") {
        if (canvas()) canvas()->blocksRaycasts = true;
        if (_scavengeArea) TownViewUtil::SetTappable(_scavengeArea, true);
    }
}

void ScavengeMode::MoveScavenge() {
    if (!_shopView) return;
    int n = 0;
    // Draws a spot from 1 to 11, as the upper bound is excluded, and draws again while the boy
    // already stands there. After 64 tries the last number is used, so the loop ends even if every
    // spot is taken.
    for (int tries = 0; tries < 64; ++tries) {
        n = engine::Random().Range(1, 12);
        engine::GameObject* g = _shopView->Find("少年_" + std::to_string(n));
        if (!g || !g->activeSelf()) break;
    }
    // The underscore keeps spots apart: "_1" matches "少年_1" but not "少年_11", which ends in "11".
    const std::string tail = "_" + std::to_string(n);
    for (const auto& c : _shopView->children()) {
        const std::string& name = c->name();
        const bool boy = name.find("少年") != std::string::npos;
        if (boy) c->SetActive(name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0);
    }
}

void ScavengeMode::Say(engine::GameObject* balloon, const std::optional<std::string>& text) {
    // No text means no change: a balloon already open keeps its words.
    if (!balloon || !text) return;
    TownViewUtil::SetLabel(balloon, "Text", *text);
    if (auto* v = balloon->GetComponent<UIView>()) v->Show(0.25f);
    else balloon->SetActive(true);
}

void ScavengeMode::KolibeTalk() {
    // The count has already risen for this tap, so she speaks at 1, 3, 5, 7 and 9: Lv1 for the
    // first two, Lv2 for the rest.
    if (GameState::少年ひとり() || _cnt % 2 == 0) return;
    Say(_fukidasi, SlumText::OneTalk("コリベ", "スカベンジ/捜索", _cnt <= 4 ? "Lv1" : "Lv2"));
    // She smiles at half of her remarks, drawn anew each time.
    if (_kolibeSmile) _kolibeSmile->SetActive(engine::Random().Range(0, 2) == 0);
}

void ScavengeMode::OnKolibeTalk() {
    Say(_fukidasi, SlumText::OneTalk("コリベ", "スカベンジ/終了"));
    if (_kolibeSmile) _kolibeSmile->SetActive(true);
    if (_kolibe) _kolibe->Show(0.5f);
}

void ScavengeMode::OnClick(engine::GameObject* clicked) {
    if (!clicked) return;
    const std::string& n = clicked->name();
    if (n == "アイテム獲得") {
        // End runs as a task over many frames, so a second tap on the button must not start
        // another.
        if (!_ending) {
            _ending = true;
            StartTask(End());
        }
        return;
    }
    if (n == "TapScreen") {
        // Hiding the screen is the signal itself: SpecialScenario waits for it to become inactive.
        clicked->SetActive(false);
        return;
    }
    if (n != "ゴミ山" || !guidanceActive()) {
        UIView::OnClick(clicked);
        return;
    }
    // The first tap of a round brings Kolibe in and sends the waiting boy away; later taps skip
    // this.
    if (!_hasStarted) {
        if (_kolibe && !GameState::少年ひとり()) _kolibe->Show(0.5f);
        if (_waitingBoy) _waitingBoy->Hide(0);
        _hasStarted = true;
    }
    // Four pieces fly for each tap, counted or not. They are not kept track of, since each
    // destroys itself.
    if (_tapEffects && _tapEffectsParent)
        for (int i = 0; i < 4; ++i) {
            engine::GameObject* debris = engine::GameObject::Instantiate(*_tapEffects, _tapEffectsParent);
            debris->SetActive(true);
        }
    SlumUtil::PlaySound("ゴミ山" + std::to_string(engine::Random().Range(1, 4)));
    if (_shopView) {
        // A shake still running is finished first, so the new one starts from the resting position
        // and quick taps do not push the pile away.
        engine::Tweens::Complete("Shake");
        engine::Tweens::ShakePosition(_shopView, 0.5, engine::Vec3{strength, strength, 0}, vibrato, randomness, false, true)
            .SetId("Shake")
            .SetLink(_shopView);
    }
    if (!_interactable) return;  // inside the second: it shakes and throws debris, but does not count
    _interactable = false;
    // The test uses the count before this tap, so nine taps move the boy and the tenth, with
    // before at 9, ends the search.
    const int before = _cnt++;
    if (before >= 9) {
        Clear();
    } else {
        MoveScavenge();
        KolibeTalk();
    }
    // This also runs after Clear, but by then the guidance is hidden and taps on the pile are
    // turned away further up.
    engine::Tweens::DelayedCall(1.0, [this] { _interactable = true; }).SetId("SlumScene").SetLink(this);
}

void ScavengeMode::Clear() {
    // In the lonely scene SpecialScenario watches the count itself and ends the phase, so nothing
    // is found here.
    if (GameState::少年ひとり()) return;
    // The skip handler goes first; a later tap on it would open the digging phase again.
    Unregister();
    SetScavenge(false);
    // SetScavenge may have turned raycasts off for the signboard, and the result button needs
    // them.
    if (canvas()) canvas()->blocksRaycasts = true;
    _discoveredItem = ScavengeState::NextItem(true);
    if (GameState::スカベンジ回数カウント中()) ScenarioData::GoToNextID("AL");
    if (_clearPose) {
        // With no find the picture is set to an empty name instead of keeping the item of an
        // earlier round.
        if (engine::GameObject* item = _clearPose->gameObject().Find("少年/Item"))
            if (auto* image = item->GetComponent<ItemImage>()) image->Set(_discoveredItem.value_or(""));
        _clearPose->Show(0.5f);
        // Without a pose animation to call it, Kolibe's word on the find comes a moment after the pose.
        if (!_clearPose->GetComponent<engine::Animator>())
            engine::Tweens::DelayedCall(0.8, [this] { OnKolibeTalk(); }).SetId(TweenName() + "OnKolibeTalk").SetLink(this);
    }
    // Hidden at once, so that OnKolibeTalk can bring her back with her closing words.
    if (_kolibe) _kolibe->Hide(0);
    if (_fukidasi) _fukidasi->SetActive(false);  // her last word on the search goes with her
    if (BrinwickSettings::BGM()) SlumUtil::PlaySound("スカベンジ_ジングル");
    SlumUtil::PlaySound("スカベンジ終了");
    MapState::SetLast(店舗::ゴミ山);
    // The find is the bag's as soon as the pile gave it (with the stock spent and the queue moved on),
    // so a game closed before the result is read loses nothing. The dialog is prepared first, so it
    // still marks a first find as new.
    if (_discoveredItem) {
        // Fills the dialog without showing it; End opens it later with ShowPrepared.
        if (_resultView) _resultView->Set(*_discoveredItem);
        ItemData::Has::Set(*_discoveredItem, true);
    }
    // The very first scavenge skips Consume, so it costs no stock.
    if (!GameState::スカベンジ初回()) ScavengeState::Consume();
}

engine::Task ScavengeMode::End() {
    if (_discoveredItem && _resultView) {
        // Switched on before the wait below, which would otherwise see an inactive dialog and end
        // at once.
        _resultView->gameObject().SetActive(true);
        _resultView->ShowPrepared();
    }
    if (_kolibe) _kolibe->Hide(0);
    if (_clearPose) _clearPose->Hide(0);
    if (_discoveredItem && _resultView) {
        ItemDialog* dialog = _resultView;
        // Holds this view open until the player has closed the dialog. Without a find or a dialog
        // the wait is skipped and the town is told straight away.
        co_await engine::WaitUntil{[dialog] { return !dialog->gameObject().activeSelf(); }};
    }
    Hide(0.25f);
    if (TownTrades* town = TownTrades::Above(gameObject())) town->OnScavengeEnd();
}

engine::Task ScavengeMode::StartAnimation() {
    // If _player is not a Player the cast gives null and the start does not wait for any talk.
    auto* player = dynamic_cast<Player*>(_player);
    while (player && player->talking()) co_await engine::NextFrame{};
    if (_tapScreen) _tapScreen->SetActive(false);
    if (_player) _player->Hide(0);
    if (_startAnimation) _startAnimation->SetActive(true);
    if (_startAnimationComment)
        _startAnimationComment->transform().anchoredPosition.y =
            BrinwickSettings::言語Enum() == LANGUAGE::日本語 ? 10.f : -10.f;
    // Registered once per round, and only after the talk has ended, so a skip cannot interrupt the
    // conversation.
    if (!_skip) _skip = Brinwick::Debug::OnTapSkipButton.Add([this] { Skip(); });
    EndLater(_startAnimation, "スタート演出", 1.5);
}

// Walks through the same steps as a played round, only without waiting. Each step depends on the
// one before: the phase must be open before the signboard can end, and the signboard must be down
// before the taps.
void ScavengeMode::Skip() {
    OnEndAnimation("スタート演出");
    // Opening the phase may have started the signboard's timer. It is cancelled because its step
    // is carried out by hand below.
    engine::Tweens::Kill(TweenName() + "看板");
    if (_guidance)
        if (auto* anim = _guidance->GetComponent<engine::Animator>()) anim->Play(GameState::少年ひとり() ? "少年ひとり" : "通常", -1, 1);
    OnEndAnimation("看板");
    // Setting _interactable each time gets round the one-second pause between counted taps. Clear
    // hides the guidance at the tenth tap and ends the loop; 50 is only a ceiling for the case
    // where that does not happen.
    for (int i = 0; i < 50 && guidanceActive(); ++i) {
        _interactable = true;
        OnClick(_scavengeArea);
    }
}

// Plays a script of lines, where field 2 is the text and field 3 the action. Shorter lines are
// allowed: a missing text leaves the balloon closed and a missing action counts as empty. If there
// is no script it goes straight on to AutoScavenge.
engine::Task ScavengeMode::SpecialScenario() {
    while (UIChanger::isMoving) co_await engine::NextFrame{};
    auto id = ScenarioData::SetNextScenario("スカベンジ開始");
    auto lines = id ? SlumText::ScenarioSkit(*id) : std::nullopt;
    if (lines) {
        for (const auto& line : *lines) {
            if (_fukidasiBoy) _fukidasiBoy->SetActive(false);
            const std::string action = line.size() > 3 ? line[3] : std::string();
            if (action == "ユーザー操作：スカベンジ") {
                // The script stops here while the player digs. The count passes 9 at the tenth
                // counted tap, and closing the phase sets it back to 0.
                SetScavenge(true);
                while (_cnt <= 9) co_await engine::NextFrame{};
                SetScavenge(false);
                continue;
            }
            if (_player) _player->Hide(0);
            if (_waitingBoy) _waitingBoy->Show(0.5f);
            Say(_fukidasiBoy, line.size() > 2 ? std::optional<std::string>(line[2]) : std::nullopt);
            // The tap screen appears only after half a second, so each line stays up at least that
            // long. Without a tap screen that is its whole time.
            co_await engine::WaitSeconds{0.5};
            if (_tapScreen) {
                _tapScreen->SetActive(true);
                engine::GameObject* screen = _tapScreen;
                co_await engine::WaitUntil{[screen] { return !screen->activeSelf(); }};
            }
        }
    }
    co_await AutoScavenge();
}

engine::Task ScavengeMode::AutoScavenge() {
    if (_waitingBoy) _waitingBoy->Hide(0);
    for (int i = 1; i <= 99; ++i) {
        MoveScavenge();
        // The jumps speed up: 2 seconds, 1, 0.67 and so on, reaching the floor of 0.05 at the
        // 40th.
        co_await engine::WaitSeconds{std::max(2.0 / i, 0.05)};
        // The effect fades in over 2 seconds from the 25th jump. The jumps still to come last
        // about 4 seconds, so the boy keeps moving until the scene changes.
        if (i == 25) {
            engine::Tweens::To<float>([this] { return effectWeight(); }, [this](float w) { SetEffectWeight(w); }, 1.f, 2.0)
                .SetId(TweenName() + "Effect")
                .SetLink(this)
                .OnComplete([this] {
                    // The reading is closed and the charger handed over before the change of
                    // scene, which asks ScenarioData where to go.
                    ScenarioData::EndReading();
                    ItemData::Has::Set("充電器", true);
                    SceneChanger::LoadSceneMekuri(gameObject().scene(), ScenarioData::NextScene());
                });
        }
    }
}

void ScavengeMode::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "OnEndAnimation") {
        if (auto* s = std::get_if<std::string>(&arg)) OnEndAnimation(*s);
    } else if (message == "OnKolibeTalk") {
        OnKolibeTalk();
    } else {
        UIView::OnMessage(message, arg);
    }
}

// ------------------------------------------------------------------------------------------ menu

void ScavengeMenu::Register() {
    engine::RegisterComponent<ScavengeMenu>("ScavengeMenu")
        .Field("_freeImage", &ScavengeMenu::_freeImage)
        .Field("_movieImage", &ScavengeMenu::_movieImage);
}

void ScavengeMenu::OnEnable() {
    const bool free = ScavengeState::HasFreeCharge();
    if (_freeImage) _freeImage->SetActive(free);
    // Exactly one face is on, the free one or the movie one, and only that face is tinted below.
    if (_movieImage) _movieImage->SetActive(!free);
    ScavengeState::ResetStockByTime();
    // Read after the reset by time, so a stock that has refilled in the meantime counts. The
    // colour is set in both cases, which removes the grey of an earlier opening.
    const float grey = ScavengeState::IsEnable() ? 1.f : 0.6f;
    if (engine::GameObject* face = free ? _freeImage : _movieImage)
        for (auto* image : face->GetComponentsInChildren<engine::ui::Image>(true))
            image->color = engine::Color{grey, grey, grey, 1};
}

// ------------------------------------------------------------------------------------------ stock

void ScavengeStockView::Register() {
    engine::RegisterComponent<ScavengeStockView>("ScavengeStockView")
        .Inherit<UIView>()
        .Field("_trashDump", &ScavengeStockView::_trashDump)
        .Field("_timerView", &ScavengeStockView::_timerView)
        .Field("_timerViewText", &ScavengeStockView::_timerViewText)
        .Field("_masterCup", &ScavengeStockView::_masterCup)
        .Field("_trashDumpAnimator", &ScavengeStockView::_trashDumpAnimator);
}

// _siblingIndex is not copied: Awake reads it from the place where the copy stands.
ScavengeStockView::ScavengeStockView(const ScavengeStockView& o)
    : ComponentT(o), _trashDump(o._trashDump), _timerView(o._timerView), _timerViewText(o._timerViewText),
      _masterCup(o._masterCup), _trashDumpAnimator(o._trashDumpAnimator) {}

// The address makes the id different for each view alive, so stopping the timers of one leaves the
// others running.
std::string ScavengeStockView::Id() const { return "ScavengeStockView" + std::to_string(reinterpret_cast<std::uintptr_t>(this)); }

// Kept because the "解放" event moves the view to the front; OnEndAnimation puts it back here.
void ScavengeStockView::Awake() { _siblingIndex = gameObject().GetSiblingIndex(); }

void ScavengeStockView::OnEnable() {
    const bool active = MapState::isActive(ToName(店舗::ゴミ山));
    const auto recommended = MapState::RecommendShop();
    const bool recommendedHere = recommended && *recommended == ToName(店舗::ゴミ山);
    // The real stock is shown only when the mountain is active, is not the recommended shop and
    // コリベ正常 holds. Otherwise it looks full, has no timer and is not refreshed.
    if (active && !recommendedHere && GameState::コリベ正常()) UpdateView();
    else UpdateViewState(ScavengeState::MAX, {});
}

void ScavengeStockView::OnDeactivated() {
    UIView::OnDeactivated();
    engine::Tweens::Kill(Id());
}

void ScavengeStockView::UpdateViewState(int stock, const std::string& resetTime) {
    if (_trashDump) _trashDump->Set(stock);
    // A full stock has nothing to wait for, so the timer is hidden at MAX.
    if (_timerView) _timerView->SetActive(stock != ScavengeState::MAX);
    if (_timerViewText) TownViewUtil::SetLabel(_timerViewText, _timerViewText->name(), resetTime);
    if (GameState::その後() && _masterCup) _masterCup->SetActive(ShopData::商品追加("大カップ", 店舗::ゴミ山));
}

void ScavengeStockView::Again() {
    // Refreshes every half second while stock is missing and stops by itself once it is full.
    // OnDeactivated cancels the pending call.
    if (ScavengeState::Stock() < ScavengeState::MAX)
        engine::Tweens::DelayedCall(0.5, [this] { UpdateView(); }).SetId(Id()).SetLink(this);
}

void ScavengeStockView::UpdateView() {
    // Done first, so that a refill that has come due is part of what is read below.
    ScavengeState::ResetStockByTime();
    const std::string waiting = ScavengeState::IsWaitingFor();
    if (!waiting.empty()) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Splits at commas and keeps empty parts: "回復,2,9:30" gives "回復", "2" and "9:30". There is
        // at least one part, so fields[0] exists.
        while (true) {
            const std::size_t comma = waiting.find(',', start);
            fields.push_back(waiting.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        const std::string& event = fields[0];
        if (event == "回復") {
            // Shows the stock and time carried by the event, not the current ones, until the
            // animation is over. A missing stock falls back to the current value, a missing time
            // to an empty text.
            UpdateViewState(fields.size() > 1 ? std::atoi(fields[1].c_str()) : ScavengeState::Stock(),
                            fields.size() > 2 ? fields[2] : std::string());
            // A refill is marked as seen at once and will not play again if the view closes
            // midway. The "解放" event stays waiting until OnEndAnimation.
            ScavengeState::SetIsWaitingFor(std::nullopt);
        } else if (event == "解放") {
            gameObject().SetAsLastSibling();
            // Taps are refused while the view is in front; OnEndAnimation allows them again.
            TownViewUtil::SetTappable(&gameObject(), false);
        }
        // The event name doubles as the trigger name. Both ways lead to OnEndAnimation, which also
        // resumes the refresh, so this path leaves without calling Again.
        if (_trashDumpAnimator) _trashDumpAnimator->SetTrigger(event);
        else engine::Tweens::DelayedCall(0.5, [this] { OnEndAnimation(); }).SetId(Id()).SetLink(this);
        return;
    }
    UpdateViewState(ScavengeState::Stock(), ScavengeState::ResetTimeString());
    Again();
}

void ScavengeStockView::OnEndAnimation() {
    // Replaces what the event displayed with the current stock and time.
    UpdateViewState(ScavengeState::Stock(), ScavengeState::ResetTimeString());
    gameObject().SetSiblingIndex(_siblingIndex);
    TownViewUtil::SetTappable(&gameObject(), true);
    ScavengeState::SetIsWaitingFor(std::nullopt);
    Again();
}

void ScavengeStockView::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "OnEndAnimation") OnEndAnimation();
    else UIView::OnMessage(message, arg);
}

// ------------------------------------------------------------------------------------------ debris

void ScavengeTapEffect::Register() {
    engine::RegisterComponent<ScavengeTapEffect>("ScavengeTapEffect").Field("_images", &ScavengeTapEffect::_images);
}

void ScavengeTapEffect::Awake() {
    // First among its siblings, so the pieces added earlier are drawn over it.
    gameObject().SetAsFirstSibling();
    // One of the listed pictures is drawn at random. The sprite pointer is cleared along with the
    // new name, so the old picture does not stay attached to it.
    if (!_images.empty())
        if (auto* image = GetComponent<engine::ui::Image>())
            image->sprite.name = _images[static_cast<std::size_t>(engine::Random().Range(0, static_cast<int>(_images.size())))],
            image->sprite.sprite = nullptr;
    // Two pieces in ten are large at 1.5; the others get a size between 0.2 and 1.
    const float scale = engine::Random().Range(0, 10) < 2 ? 1.5f : engine::Random().RangeF(0.2f, 1.f);
    transform().localScale = {scale, scale, 1};
    transform().localRotation = static_cast<float>(engine::Random().Range(0, 360));
}

void ScavengeTapEffect::Start() {
    transform().anchoredPosition = {0, 100};
    // Sideways and upward push share a budget, so steep pieces fly higher: a = 0 gives (0, 600),
    // 50 gives (150, 450) and -100 gives (-300, 300).
    const int a = engine::Random().Range(-100, 100);
    if (auto* body = GetComponent<engine::Rigidbody2D>())
        body->AddForce({static_cast<float>(a) * 3, static_cast<float>(200 - std::abs(a)) * 3}, engine::ForceMode2D::Impulse);
    auto* group = GetComponent<engine::ui::CanvasGroup>();
    if (!group) group = gameObject().AddComponent<engine::ui::CanvasGroup>();
    // The piece stays fully visible for a second and then fades for half a second. The destroy
    // call below is set to 1.5 so that it falls at the end of the fade.
    engine::Tweens::To<float>([group] { return group->alpha; }, [group](float v) { group->alpha = v; }, 0.f, 0.5)
        .SetDelay(1.0)
        .SetId("ScavengeTapEffect")
        .SetLink(this);
    engine::GameObject* self = &gameObject();
    engine::Tweens::DelayedCall(1.5, [self] { engine::GameObject::Destroy(self); }).SetId("ScavengeTapEffect").SetLink(self);
}

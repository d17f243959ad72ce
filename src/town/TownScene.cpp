/*
 * Runs the town as a cycle around Restart, which reads the saved records, picks a state word and
 * sets camera, menu, player, shop front and talk to match. Rides, skips, fever and scavenging end
 * in another Restart or in a reload of the town. Conversations come back through two callbacks
 * given to TalkSet: PostActions for what follows a talk, WaitAction for steps the talk waits on.
 * Ride speed lives in _bgSpeed, changed mostly by tweens with the id "Running", while delayed
 * steps use "SlumScene"; killing an id before starting anew keeps two writers from competing.
 */
#include "town/TownScene.h"

#include <filesystem>

#include "app/AppCommon.h"
#include "platform/Assets.h"
#include "app/BrinwickTime.h"
#include "game/SlumUtil.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/MoveState.h"
#include "state/PlayerData.h"
#include "state/ScavengeState.h"
#include "story/BuyRules.h"
#include "story/DestinationRules.h"
#include "story/LeaveRules.h"
#include "story/ScavengeRules.h"
#include "story/ScenarioData.h"
#include "story/SellRules.h"
#include "story/TownRefusal.h"
#include "text/SlumText.h"
#include "transitions/SceneChanger.h"
#include "town/BackgroundLoop.h"
#include "town/Drones.h"
#include "town/DropItemGenerator.h"
#include "town/Player.h"
#include "town/TalkSet.h"
#include "town/TownParts.h"
#include "town/UIChanger.h"
#include "views/UIView.h"

using カメラ位置 = UIChanger::カメラ位置;

// Finds the partners below or on this object; each may be missing, which is why later uses test
// for null. Menus are closed here, so nothing can be tapped before StartUp makes the first
// Restart.
void TownScene::Awake() {
    _instance = this;
    _backgrounds = gameObject().GetComponentsInChildren<BackgroundLoop>(true);
    _shop = gameObject().GetComponentInChildren<TownShopFront>(true);
    _uiChanger = gameObject().GetComponent<UIChanger>();
    if (_uiChanger) _uiChanger->CloseAll();
    _talk = gameObject().GetComponent<TalkSet>();
    if (_talk)
        _talk->Init(
            _player, _shop, _uiChanger, [this](std::string a) { PostActions(a); },
            [this](std::string a) { return WaitAction(std::move(a)); });
    // The scene name passed in is ignored and the story is asked again, because
    // ChangeSceneIfNeeded may read several books on the spot. The town is rebuilt here just when
    // the story has come back to it; otherwise another scene is loading.
    if (_talk)
        _talk->onSceneChange = [this](const std::string&) {
            ChangeSceneIfNeeded();
            if (ScenarioData::NextScene() == "スラム") Restart(true);
        };
    _animator = gameObject().GetComponent<engine::Animator>();
}

void TownScene::Start() {
    StartTask(StartUp());
    StartTask(PollArrival());
}

// The pointer is cleared just when it still names this object: a newer town whose Awake has
// already run keeps its own entry.
void TownScene::OnDestroy() {
    engine::Tweens::Kill("Running");
    engine::Tweens::Kill("SlumScene");
    if (_instance == this) _instance = nullptr;
}

// The records must be ready before Restart reads them. Restart comes before the wait on the scene
// changer, so the town already stands when the view opens, and _started holds back PollArrival
// until then.
engine::Task TownScene::StartUp() {
    co_await engine::WaitUntil{[] { return AppCommon::isInitialized(); }};
    co_await engine::WaitUntil{[] { return SceneChanger::HasStarted(); }};
    Restart(false);
    co_await engine::WaitWhile{[] { return SceneChanger::IsWaiting(); }};
    _started = true;
}

engine::Task TownScene::PollArrival() {
    // The map and the open bag notice arrival while they are shown; when neither is, this does, so a
    // ride always ends. A town loaded ahead beneath a picture book waits for its play to begin: an
    // arrival noticed there would start the shop's talk, and its picture books, behind the book.
    for (;;) {
        co_await engine::WaitRealtime{kArrivalPollSeconds};
        if (!_started) continue;
        if (!MapState::IsMoving() || !MoveState::Arrived()) continue;
        const bool watched = _uiChanger && (_uiChanger->IsBottomMenuShown("Map") || _uiChanger->IsBottomMenuShown("ItemBox"));
        if (!watched) Arrive(true);
    }
}

// Single way to pass a speed on to the player, the followers and the road drops. The tweens call
// it at each step, so it must stay cheap and bear being called repeatedly.
void TownScene::SetrunSpeed(float value) {
    _bgSpeed = value;
    if (_player) _player->SetSpeed(value);
    for (auto* f : gameObject().GetComponentsInChildren<TownSpeedFollower>(true)) f->SetSpeed(value);
    // Looked up on first use and kept; while none is found, the search is repeated at the next
    // call.
    if (!_dropItems) _dropItems = RoadDrops();
    // A generator that is itself a speed follower belongs to the loop above, so the cast keeps it
    // from being told twice.
    if (_dropItems && !dynamic_cast<TownSpeedFollower*>(_dropItems)) _dropItems->SetSpeed(value);
}

DropItemGenerator* TownScene::RoadDrops() const {
    // The road's generator; fever mode has its own below its overlay.
    auto* road = gameObject().Find("Town/DropItems");
    return road ? road->GetComponent<DropItemGenerator>() : nullptr;
}

bool TownScene::isFeverMode() const {
    return _feverMode && _feverMode->isActive();
}

void TownScene::HideShopFront(float time) {
    if (_shop) _shop->HideFront(time);
}

void TownScene::SetBottomMenu(const char* name) {
    if (_uiChanger) _uiChanger->SetBottomMenu(std::string(name));
}

// Zero and negative speeds both stand still. -1 marks a halt after an arrival or a skip; a ride
// tween that climbs from -1 to 4 leaves the backgrounds still until it has passed 0.
void TownScene::FixedUpdate() {
    if (_bgSpeed > 0)
        for (auto* b : _backgrounds) b->Move(_bgSpeed);
}

// --- the cycle ---------------------------------------------------------------------------------------------

bool TownScene::HasSceneFile(std::string_view scene) {
    return std::filesystem::exists(engine::AssetPath("scenes/" + std::string(scene) + ".json"));
}

// Leaves as soon as the next scene is the town, a scene load has been requested or no book is
// being read. The bound of 16 ends a chain of readings that never leads back to the town.
void TownScene::ChangeSceneIfNeeded() {
    // A picture book or an ending the build has no scene for yet is read at once: its id is logged
    // and the story goes on in the town.
    for (int guard = 0; guard < 16; ++guard) {
        const std::string next = ScenarioData::NextScene();
        if (next == "スラム") return;
        if (HasSceneFile(next)) {
            SceneChanger::LoadSceneMekuri(gameObject().scene(), next);
            return;
        }
        const auto sheet = ScenarioData::SetEhon();
        engine::LogInfo("picture book " + sheet.value_or(next) + " (stand-in)");
        if (!ScenarioData::reading) return;
        ScenarioData::EndReading();
    }
}

void TownScene::Restart(bool animation) {
    engine::LogInfo(std::string("TownScene.Restart Start animation=") + (animation ? "True" : "False"));
    ChangeSceneIfNeeded();
    engine::Tweens::Kill("Running");
    engine::Tweens::Kill("SlumScene");
    std::string state;
    // A waiting scenario hides the controls and may dictate the state word; without one the
    // controls are shown and the word comes from the map record.
    const bool pending = ScenarioData::HasNextScenario("条件達成時") || ScenarioData::HasNextScenario(std::nullopt);
    if (pending) {
        if (_uiChanger) _uiChanger->Hide(animation ? 0.25f : 0.f);
        state = ScenarioData::SceneState().value_or("");
    } else if (_uiChanger) {
        _uiChanger->Show(animation);
    }
    // Fallback when no scenario names a state: riding wins over standing in a shop, and neither
    // means stopped. With a scenario pending but no word given, IsMoving false and IsShop true,
    // the result is "店舗".
    if (state.empty()) state = MapState::IsMoving() ? "移動中" : MapState::IsShop() ? "店舗" : "停止";
    _playerState = state;
    UIChanger* ui = _uiChanger;
    if (state == "移動中" || state == "立ち漕ぎ") {
        HideShopFront(0);
        const float target = state == "立ち漕ぎ" ? highSpeed : normalSpeed;
        const bool arrived = MoveState::Arrived();
        if (arrived) {
            if (ui) ui->CloseAll();
            // The ride had already reached its goal when the screen was rebuilt. The id
            // "SlumScene" lets this call survive the Run below, which kills "Running" alone.
            engine::Tweens::DelayedCall(1, [this] { Arrive(true); }, true).SetId("SlumScene").SetLink(this);
        }
        // Captured by value, since the camera may call this after Restart has returned and its
        // locals are gone.
        auto change = [this, arrived, target] {
            bool skit = false;
            if (!arrived) {
                SetBottomMenu("Map");
                if (_talk) skit = _talk->StartSkit(std::vector<std::string>{"条件達成時", "移動中"}, 1);
            }
            // With a skit under way the running controls are held back; PostActions brings them up
            // when the talk hands over its actions during a ride.
            Run(false, !arrived && !skit, target);
        };
        if (ui)
            ui->MoveCamera(animation, カメラ位置::MAP, change);
        else
            change();
    } else if (state == "停止") {
        HideShopFront(0.5f);
        auto change = [this] {
            // Brakes from whatever speed is left, going through SetrunSpeed so that player and
            // drops slow down with the road.
            engine::Tweens::To<float>([this] { return _bgSpeed; }, [this](float v) { SetrunSpeed(v); }, 0.f, 0.5)
                .SetId("Running")
                .SetLink(this);
            if (_player) _player->Wait();
            SetBottomMenu("Map");
            if (_talk) _talk->StartSkit(std::vector<std::string>{"条件達成時", "乗車前"}, 1);
        };
        if (ui)
            ui->MoveCamera(animation, カメラ位置::MAP, change);
        else
            change();
    } else if (state == "店舗" || state == "未登場" || state == "ゴミ山会話" || state == "ゴミ山会話カキカキ") {
        if (_shop) _shop->ShowAt(0);
        auto change = [this, state] {
            // The two rubbish-heap talks need the resting pose, a plain shop visit gets the player
            // off the bicycle, and "未登場" leaves the player hidden.
            if (_player) {
                if (state == "ゴミ山会話" || state == "ゴミ山会話カキカキ")
                    _player->Rest(state);
                else if (state == "店舗")
                    _player->Dismount();
                else
                    _player->Hide(0);
            }
            SetBottomMenu("Menu");
            if (_talk) {
                // The gate has its own arrival skit and does not try the usual visit timings.
                if (MapState::目的地() == 店舗::門)
                    _talk->StartSkit(std::vector<std::string>{"門到着"}, 1);
                else
                    _talk->StartSkit(std::vector<std::string>{"条件達成時", "訪問時"}, 1);
            }
        };
        if (ui)
            ui->MoveCamera(animation, カメラ位置::SHOP, change);
        else
            change();
    } else {
        // An unknown word leaves menu, player and talk as they were; the camera goes to the map so
        // that the view is still defined.
        engine::LogError("TownScene.Restart : playerState " + state + " is not defined.");
        if (ui) ui->MoveCamera(animation, カメラ位置::MAP);
    }
    SlumText::Reset();
    engine::LogInfo("TownScene.Restart End playerState=" + state);
}

// Starts the ride and returns the seconds until full speed, which callers use to time a talk.
// Mounting waits 1.2 s and then speeds up for speed / 2.5: speed 4 gives 1.2 + 1.6 = 2.8 s, speed
// 10 gives 5.2 s. Without mounting the speed applies at once and the result is 0.
float TownScene::Run(bool mount, bool showObjects, float speed) {
    engine::Tweens::Kill("Running");
    HideShopFront(0);
    // normalSpeed acts as a request to choose: 4 becomes 10 when 少年ひとり() holds. An explicit
    // highSpeed passes unchanged. The exact comparison works because callers pass the constant
    // itself.
    if (speed == normalSpeed) speed = GameState::少年ひとり() ? highSpeed : normalSpeed;
    const double duration = mount ? speed / 2.5 : 0;
    const double delay = mount ? 1.2 : 0;
    if (duration <= 0) {
        SetrunSpeed(speed);
    } else {
        engine::Tweens::To<float>([this] { return _bgSpeed; }, [this](float v) { SetrunSpeed(v); }, speed, duration)
            .SetEase(engine::Ease::OutQuart)
            .SetDelay(delay)
            .SetId("Running")
            .SetLink(this);
    }
    if (_player) _player->Run(mount, speed);
    if (mount) SlumUtil::PlaySoundDelayed("ベル音2回", 0.5);
    // The controls follow two seconds after full speed, so at 4.8 s for a mounted ride at speed 4.
    if (showObjects) ShowRunningUI(delay + duration + 2);
    return static_cast<float>(delay + duration);
}

// Runs as a task of its own, so killing the tween ids does not call it off.
void TownScene::ShowRunningUI(double delay) {
    StartTask(ShowRunningUITask(delay));
}

engine::Task TownScene::ShowRunningUITask(double delay) {
    co_await Brinwick::Time::Wait(delay);
    if (_uiChanger) _uiChanger->Run();
}

// Awaited by the scene action "停止", so the talk goes on after two seconds of braking and a
// half-second pause. Outside a ride it ends at once. The record is changed before the braking, not
// after it.
engine::Task TownScene::Stop() {
    if (!MapState::IsMoving()) co_return;
    engine::Tweens::Kill("Running");
    MapState::ToRoad();
    auto tween = engine::Tweens::To<float>([this] { return _bgSpeed; }, [this](float v) { SetrunSpeed(v); }, 0.f, 2)
                     .SetEase(engine::Ease::InQuad)
                     .SetId("Running")
                     .SetLink(this)
                     .OnComplete([this] {
                         if (_player) _player->Wait();
                     });
    co_await tween;
    co_await Brinwick::Time::Wait(0.5);
}

// Brings a ride to its shop. The remark is chosen before MapState::Arrive, while the record still
// describes the ride; a first visit takes precedence over the chapter one case, and otherwise the
// remark has no condition.
void TownScene::Arrive(bool talk) {
    GameState::送信機会話終了();
    if (talk && _talk) {
        std::optional<std::string> condition;
        const 店舗 destination = MapState::目的地();
        if (!GameState::訪問済み(destination))
            condition = "初回";
        else if (destination == 店舗::なんでも屋 && ScenarioData::chapter() == 章::一章)
            condition = "なんでも屋未登場";
        _talk->OneTalk("プレイヤー", "到着前", condition);
    }
    engine::Tweens::Kill("Running");
    if (_uiChanger) _uiChanger->CloseAll();
    // Keeps at least speed 2, so the shop front still rolls in when the bicycle was slow or
    // standing.
    SetrunSpeed(std::max(_bgSpeed, 2.f));
    MapState::Arrive();
    // Where the clerk has not yet appeared there is no roll-in: the faded arrival plays and
    // reloads the town instead.
    if (ScenarioData::SceneState().value_or("") == "未登場") {
        PostAction("到着(暗転)");
        return;
    }
    if (_shop) {
        // The starting distance grows with speed: 2 places the front at 1120, 4 at 2240 and 10 at
        // 5600.
        _shop->ShowAt(_bgSpeed * 560);
    } else {
        // No shop front in the scene: arrive where the front would have stopped.
        engine::Tweens::DelayedCall(0.5, [this] { OnShopArrived(); }).SetId("Running").SetLink(this);
    }
    // Slows to 0.5 rather than 0, so the road keeps creeping until OnShopArrived kills the tween.
    engine::Tweens::To<float>([this] { return _bgSpeed; }, [this](float v) { SetrunSpeed(v); }, 0.5f, 5)
        .SetEase(engine::Ease::InQuad)
        .SetId("Running")
        .SetLink(this);
}

// Ends the roll-in. _bgSpeed is set directly, which halts the backgrounds without sending -1 to
// the player and the followers. The rebuild comes half a second later under the other id, out of
// reach of the kill above.
void TownScene::OnShopArrived() {
    engine::Tweens::Kill("Running");
    _bgSpeed = -1;
    engine::Tweens::DelayedCall(0.5, [this] { Restart(true); }).SetId("SlumScene").SetLink(this);
}

// Plays the flight while the record already says arrived: speed rises to 10 over two seconds, the
// remark comes at 0.5 s, and at 3 s the player's skip starts. Its callback posts "スキップ", which
// rebuilds the town without animation.
void TownScene::DroneSkip() {
    HideShopFront(0);
    if (_uiChanger) _uiChanger->CloseAll();
    engine::Tweens::Kill("Running");
    engine::Tweens::To<float>([this] { return _bgSpeed; }, [this](float v) { SetrunSpeed(v); }, 10.f, 2)
        .SetId("Running")
        .SetLink(this);
    if (_player) _player->SetKolibe("ドローン");
    engine::Tweens::DelayedCall(0.5, [this] {
        if (_talk) _talk->OneTalk("コリベ", "スキップ");
    })
        .SetId("Running")
        .SetLink(this);
    engine::Tweens::DelayedCall(
        3,
        [this] {
            if (_player) _player->Skip([this] { PostAction("スキップ"); });
            // The speed tween runs on game time and may still be under way when the game is slowed
            // or held: it would set the backgrounds moving again.
            engine::Tweens::Kill("Running");
            _bgSpeed = -1;
        },
        true)
        .SetId("SlumScene")
        .SetLink(this);
    MapState::Arrive();
    // The drones view reports the used charge when the scene has one; otherwise the static call
    // takes its place.
    if (auto* drones = gameObject().GetComponentInChildren<TownDrones>(true))
        drones->OnSkipConsumed();
    else
        SkipDrone::OnConsumed();
}

// Leaves 0.75 s for the cheer and the remark before the camera moves. Control comes back through
// OnFeverModeEnd.
void TownScene::StartFeverMode() {
    if (_uiChanger) _uiChanger->CloseAll();
    if (_player) _player->SetKolibe("きゃっきゃ");
    if (_talk) _talk->OneTalk("コリベ", "フィーバーモード");
    SlumUtil::PlaySoundDelayed("ベル音2回", 0.5);
    engine::Tweens::DelayedCall(0.75, [this] { StartTask(FeverHandOver()); }).SetId("SlumScene").SetLink(this);
}

// The overlay is started from the camera's callback, as a task of the UI switcher rather than of
// the town. Without a switcher fever mode does not open, unlike scavenging, whose player steps
// still run.
engine::Task TownScene::FeverHandOver() {
    if (!_uiChanger) co_return;
    UIChanger* ui = _uiChanger;
    ui->MoveCamera(true, カメラ位置::FEVER, [ui] { ui->StartTask(ui->WaitOverlay("FeverMode")); });
}

// Counterpart of StartFeverMode: the charge is reported as used first, so the Restart a second
// later already reads the new state.
void TownScene::OnFeverModeEnd() {
    if (auto* drones = gameObject().GetComponentInChildren<TownDrones>(true))
        drones->OnFeverConsumed();
    else
        FeverDrone::OnConsumed();
    SlumUtil::PlaySoundDelayed("ベル音2回", 0.5);
    engine::Tweens::DelayedCall(1, [this] { Restart(true); }).SetId("SlumScene").SetLink(this);
}

void TownScene::StartScavengeMode() {
    // The menus stop taking taps at once: a second tap on the scavenge button before the camera has
    // moved would hand the screen over twice.
    if (_uiChanger) {
        _uiChanger->DeactivateBottomMenu();
        _uiChanger->HideOverlay();
    }
    UIChanger* ui = _uiChanger;
    auto sequence = [this] { StartTask(ScavengeHandOver()); };
    if (ui)
        ui->MoveCamera(true, カメラ位置::SCAVENGE, sequence);
    else
        sequence();
}

engine::Task TownScene::ScavengeHandOver() {
    // Owned by the town object; a rebuild does not stop it, as with the tween sequence it stands for.
    if (_uiChanger) _uiChanger->CloseAll();
    if (_player) _player->Hide(0);
    co_await Brinwick::Time::Wait(0.25);
    if (_player) _player->Scavenge();
    co_await Brinwick::Time::Wait(0.5);
    if (_talk) _talk->OneTalk("プレイヤー", "スカベンジ/開始");
    co_await Brinwick::Time::Wait(0.25);
    if (_uiChanger) {
        std::string name = "ScavengeMode";
        co_await _uiChanger->WaitOverlay(name);
    }
}

void TownScene::OnScavengeEnd() {
    Restart(true);
}

// --- input ------------------------------------------------------------------------------------------------

void TownScene::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message != "OnClick") return;
    if (auto* g = std::get_if<engine::GameObject*>(&arg))
        if (*g) OnClick(*g);
}

// Takes the name by value: a coroutine keeps its own copy of such a parameter, so the caller's
// temporary may vanish while the overlay is open.
engine::Task TownScene::OpenOverlay(std::string name) {
    if (_uiChanger) co_await _uiChanger->WaitOverlay(name);
}

// Chooses by the name of the tapped object, so these strings must match the scene file exactly. A
// name not listed does nothing.
void TownScene::OnClick(engine::GameObject* clicked) {
    const std::string& name = clicked->name();
    if (name == "ゴミ箱") {
        StartFeverMode();
    } else if (name == "MapButton") {
        SetBottomMenu("Map");
    } else if (name == "MenuButton") {
        StartTask(OpenOverlay("Menu"));
    } else if (name == "ItemBagButton") {
        SetBottomMenu("ItemBox");
    } else if (name == "動画スカベンジボタン") {
        StartScavengeMode();
    } else if (name == "スキップボタン") {
        DroneSkip();
    } else if (name == "ドローン") {
        StartTask(OpenOverlay("SkipDialog"));
        if (_talk) _talk->Hide();
    } else if (name == "空き缶") {
        // A tapped can may have met a story condition; the skit waits a second and is not started
        // in fever mode.
        if (!isFeverMode() && ScenarioData::HasNextScenario("条件達成時"))
            engine::Tweens::DelayedCall(1, [this] {
                if (_talk) _talk->StartSkit("条件達成時", 1);
            })
                .SetId("SlumScene")
                .SetLink(this);
    } else if (name == "少年" || name == "コリベ") {
        if (!isFeverMode() && _talk) _talk->OneTalk("プレイヤー", MapState::IsMoving() ? "移動中" : "乗車前");
    } else if (name == "出るボタン") {
        // Leaving is judged first. When allowed, just the farewell starts here; the record changes
        // in the "退店" branch of PostAction.
        if (const auto refusal = LeaveRules::Judge()) {
            Tell(*refusal);
        } else {
            if (_uiChanger) _uiChanger->CloseAll();
            if (_talk) _talk->StartSkit("退店時", 0.25);
        }
    } else if (name == "買うボタン") {
        if (_talk) _talk->OneTalk("購入選択");
        SetBottomMenu("BuyMenu");
    } else if (name == "売るボタン") {
        if (_talk) _talk->OneTalk("売却選択");
        SetBottomMenu("ItemBox");
    } else if (name == "話すボタン") {
        if (_talk) _talk->StartSkit("話す", 0.25);
    } else if (name == "購入とじるボタン" || name == "売却とじるボタン") {
        if (_talk) _talk->Hide();
        SetBottomMenu("Menu");
        // The finished trade may have met a condition, so a waiting skit is tried once the shop
        // menu is back.
        if (_talk) _talk->StartSkit("条件達成時", 1);
    } else if (name == "スカベンジボタン") {
        // A free start hides the current talk, since the mode takes over the screen; the dialog
        // branch leaves the decision to the dialog's own button.
        const auto judgement = ScavengeRules::Judge();
        switch (judgement.answer) {
            case ScavengeRules::Answer::StartFree:
                StartScavengeMode();
                if (_talk) _talk->Hide();
                break;
            case ScavengeRules::Answer::OpenDialog:
                StartTask(OpenOverlay("ScavengeDialog"));
                break;
            case ScavengeRules::Answer::Refused:
                if (judgement.refusal) Tell(*judgement.refusal);
                break;
            case ScavengeRules::Answer::Nothing:
                break;
        }
    }
}

// --- judgements ---------------------------------------------------------------------------------------------

bool TownScene::Tell(const TownRefusal& refusal) {
    if (!_talk) return false;
    if (refusal.form == TownRefusal::Form::Skit) return _talk->StartSkit(refusal.timing, 0.25);
    if (refusal.speaker.empty()) return _talk->OneTalk(refusal.timing);
    if (_talk->OneTalk(refusal.speaker, refusal.timing, refusal.condition)) return true;
    return refusal.fallback && _talk->OneTalk(refusal.speaker, refusal.timing, refusal.fallback);
}

// No money or item moves here. A refusal is spoken and gives false, so the menu can tell it from a
// purchase talk that has begun; without a talk set nothing can be bought.
bool TownScene::OnBought(std::string_view item, int price) {
    if (!_talk) return false;
    if (const auto refusal = BuyRules::Judge(item, price)) {
        Tell(*refusal);
        return false;
    }
    _talk->StartItemSkit("購入", std::string(item));
    return true;
}

// Putting the item back removes the clerk's line. Otherwise the destination decides both the sell
// rules and who speaks.
bool TownScene::OnSelected(std::optional<std::string> item) {
    if (!_talk) return false;
    if (!item) {
        _talk->Hide();
        return false;
    }
    const 店舗 shop = MapState::目的地();
    if (const auto refusal = SellRules::Judge(*item, shop)) {
        Tell(*refusal);
        return false;
    }
    // The shop's name serves as the speaker and the item as the condition, so each clerk can have
    // a line for each item.
    _talk->OneTalk(std::string(ToName(shop)), "売却前", *item);
    return true;
}

void TownScene::OnSelectedOnRoad(std::string_view item) {
    if (_talk) _talk->OneTalk("プレイヤー", "アイテム選択", std::string(item));
}

void TownScene::OnSold(std::string_view item) {
    if (_talk) _talk->StartItemSkit("売却", std::string(item));
}

void TownScene::OnUnchangedDestination(店舗 shop) {
    const auto judgement = DestinationRules::Judge(shop);
    if (judgement.refusal) Tell(*judgement.refusal);
}

// Returns how long the caller should allow for the start of the ride: 2.8 or 5.2 s when mounting,
// 0 when already there or already riding. Arrival is tested first and so wins when both flags are
// set.
float TownScene::OnChangedDestination(bool arrived, bool moving) {
    if (arrived) {
        if (_uiChanger) _uiChanger->DeactivateBottomMenu();
        Restart(true);
        return 0;
    }
    if (moving) {
        SlumUtil::PlaySoundDelayed("ベル音1回", 0);
        if (_talk) _talk->OneTalk("プレイヤー", "目的地変更");
        ShowRunningUI(2);
        return 0;
    }
    const float d = Run(true, true, normalSpeed);
    if (_talk) _talk->StartSkit("乗車", d);
    return d;
}

// --- post actions and scene actions ------------------------------------------------------------------------

void TownScene::PostActions(const std::string& actions) {
    if (MapState::IsMoving()) ShowRunningUI(1.5);
    if (actions.empty()) return;
    std::size_t start = 0;
    while (start <= actions.size()) {
        auto end = actions.find('/', start);
        if (end == std::string::npos) end = actions.size();
        const std::string piece = actions.substr(start, end - start);
        if (piece.find('=') != std::string::npos)
            MapState::Set(piece);
        else
            PostAction(piece);
        start = end + 1;
    }
}

// Tests by form before name: a sale suffix, then a change of Deru, then the fixed words. An
// unknown action does nothing.
void TownScene::PostAction(const std::string& action) {
    const std::string_view sale = "売却";
    // The size test must be strict, so that a bare "売却" is not taken as the sale of an item
    // without a name. "空き缶売却" sells "空き缶"; sizes are bytes on both sides, so the cut falls between
    // characters.
    if (action.size() > sale.size() && action.compare(action.size() - sale.size(), sale.size(), sale) == 0) {
        ItemData::Transaction(false, action.substr(0, action.size() - sale.size()));
        return;
    }
    if (const int change = SlumText::DeruAction(action); change != 0) {
        PlayerData::SetDeru(PlayerData::Deru() + change);
        return;
    }
    engine::Scene* scene = gameObject().scene();
    if (action == "退店") {
        if (_uiChanger) _uiChanger->CloseAll();
        MapState::ToRoad();
        Restart(true);
    } else if (action == "最寄店舗") {
        // The nearest shop is read before ToRoad and Reset touch the map record.
        MapState::Set目的地(MoveState::NearestShop());
        MapState::ToRoad();
        MapState::Reset();
    } else if (action == "乗車") {
        // Unlike the scene action of the same name in WaitAction, this also sets the bicycle shop
        // as the goal before riding off.
        MapState::GoShop(店舗::自転車屋, 0);
        Run(true, true, normalSpeed);
    } else if (action == "到着") {
        Arrive(false);
    } else if (action == "到着(暗転)") {
        // The arrival is recorded at once and the ride is just for show, without controls. Six
        // seconds cover the longest mounting, 5.2 s, before the town reloads.
        MapState::Arrive();
        Run(true, false, normalSpeed);
        if (_uiChanger) _uiChanger->CloseAll();
        engine::Tweens::DelayedCall(6, [scene] { SceneChanger::LoadSceneFade(scene, "スラム", 0.5f, 0); })
            .SetId("SlumScene")
            .SetLink(this);
    } else if (action == "到着(眠り)") {
        if (_uiChanger) _uiChanger->CloseAll();
        if (_animator) _animator->Play("眠り");
        MapState::Arrive();
        engine::Tweens::DelayedCall(4.5, [scene] { SceneChanger::LoadSceneFade(scene, "スラム", 2, 0); })
            .SetId("SlumScene")
            .SetLink(this);
    } else if (action == "暗転") {
        if (_uiChanger) _uiChanger->CloseAll();
        SceneChanger::LoadSceneFade(scene, "スラム", 1, 0);
    } else if (action == "スキップ") {
        // Restart(false) rebuilds without camera animation, so the effect plays over a finished
        // town.
        Restart(false);
        SceneChanger::SkipEffect();
    } else if (action == "本屋解放チェック") {
        if (ScenarioData::CanUnlock("BK-IF-2")) ScenarioData::UnlockNextID("BK-IF-2");
    }
}

// The conversation resumes when this task ends. "乗車" starts the ride without waiting for full
// speed, and an unknown action ends at once.
engine::Task TownScene::WaitAction(std::string action) {
    if (action == "停止") {
        co_await Stop();
    } else if (action == "乗車") {
        Run(true, true, normalSpeed);
    } else if (action == "暗転演出") {
        SceneChanger::FadeWait(1, 0);
        co_await Brinwick::Time::Wait(1);
    } else if (action == "眠り演出") {
        // Holds the talk for 3.5 + 2 + 1 = 6.5 s; the animator is set back to "なし" after the fade
        // wait, so the sleep does not carry on into the next scene.
        if (_animator) _animator->Play("眠り");
        co_await Brinwick::Time::Wait(3.5);
        SceneChanger::FadeWait(2, 1);
        co_await Brinwick::Time::Wait(2);
        if (_animator) _animator->Play("なし");
        co_await Brinwick::Time::Wait(1);
    }
}

void TownScene::ShowGetDialog() {
    SlumUtil::PlaySoundDelayed("イベントアイテム獲得", 0.25);
    if (_uiChanger) _uiChanger->ShowOverlay("GetResult", std::string("送信機"));
}

// These two references are exposed as fields for the scene file to fill; the other partners are
// found by search. Both may stay null.
void TownScene::Register() {
    engine::RegisterComponent<TownScene>("TownScene")
        .Field("_player", &TownScene::_player)
        .Field("_feverMode", &TownScene::_feverMode);
}

/*
 * Shows the boy and Kolibe in one of four poses and plays their actions. ChangeState is the
 * centre: it shows one child view, hides the others, sets the lights for the story state, looks up
 * the two talkers inside the new pose and starts their idle actions. Run, Dismount, Rest and
 * Scavenge call it first and then adjust position, bicycle or action, because it resets the
 * actions. _boy and _kolibe therefore change with the pose and can be null.
 */
#include "town/Player.h"

#include "app/BrinwickTime.h"
#include "platform/Tween.h"
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Graphic.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "town/Talker.h"

std::string_view Player::ToName(少年 state) {
    switch (state) {
        case 少年::会話: return "会話";
        case 少年::自転車: return "自転車";
        case 少年::自転車待機: return "自転車待機";
        case 少年::休憩: return "休憩";
    }
    // A value outside the enum gives an empty name.
    return {};
}

bool Player::talking() const {
    return (_boy && _boy->talking()) || (_kolibe && _kolibe->talking());
}

UIView* Player::PoseView(std::string_view name) const {
    auto* child = gameObject().Find(name);
    return child ? child->GetComponent<UIView>() : nullptr;
}

Talker* Player::TalkerIn(std::string_view child) const {
    // The search is confined to the pose on show, so it has to follow the change of _showingState.
    if (!_showingState) return nullptr;
    auto* g = _showingState->gameObject().Find(child);
    return g ? g->GetComponent<Talker>() : nullptr;
}

void Player::ChangeState(少年 state) {
    Show(0.5f);
    const std::string_view pose = ToName(state);
    for (int i = 0; i < gameObject().childCount(); ++i) {
        auto* child = gameObject().GetChild(i);
        auto* view = child->GetComponent<UIView>();
        // Children without a view are not poses and stay as they are. If no child bears the pose's
        // name, _showingState keeps the earlier one.
        if (!view) continue;
        if (child->name() == pose) {
            _showingState = view;
            // Only the talking pose fades in; the others appear at once while the old pose fades
            // out.
            view->Show(state == 少年::会話 ? 0.25f : 0.f);
        } else {
            view->Hide(0.25f);
        }
    }
    const bool alone = GameState::少年ひとり();
    if (_bgLight) {
        auto* light = _bgLight;
        // The light goes to 0 when the boy is alone, to 1 on the bicycle and to 0.4 in the other
        // poses.
        const float to = alone ? 0.f : (state == 少年::自転車 ? 1.f : 0.4f);
        engine::Tweens::To<float>([light] { return light->color.a; }, [light](float a) { light->color.a = a; }, to,
                                  1.5)
            .SetId("SlumScene")
            .SetLink(light);
    }
    for (auto* shadow : _lonelyShadows)
        if (shadow) shadow->SetActive(alone);
    if (_buildingLights) _buildingLights->SetActive(!alone);
    _boy = TalkerIn("少年");
    _kolibe = TalkerIn("コリベ");
    SetDefault();
}

void Player::SetKolibeOffset(float y) {
    // The offset is remembered even if no one is moved. The separate Kolibe stands outside the
    // poses and is not raised.
    _kolibeOffset = y;
    if (!_kolibe || _kolibe == _kolibeSeparate) return;
    auto& t = _kolibe->gameObject().transform();
    t.anchoredPosition.y = y;
}

void Player::Run(bool mount, float speed) {
    ChangeState(少年::自転車);
    SetKolibeOffset(0);
    // With mount set, the speed is not applied and the animator is left to itself; otherwise the
    // riding loop starts straight away at the given speed.
    if (!mount) {
        SetSpeed(speed);
        if (_showingState)
            if (auto* anim = _showingState->gameObject().GetComponent<engine::Animator>()) anim->Play("自転車Loop");
    }
}

void Player::SetSpeed(float speed) {
    if (!_showingState || _showingState->gameObject().name() != ToName(少年::自転車)) return;
    // A ride speed of 3 plays at "Speed" 1, and 6 at 2. From 7 upwards Kolibe is also raised by 8.
    if (auto* anim = _showingState->gameObject().GetComponent<engine::Animator>()) anim->SetFloat("Speed", speed / 3);
    SetKolibeOffset(speed >= 7 ? 8.f : 0.f);
}

void Player::Dismount() {
    ChangeState(少年::会話);
    if (!_showingState) return;
    // Dismount and Scavenge share this pose, so each sets both the position and the bicycle;
    // otherwise the values of the other would remain.
    _showingState->transform().anchoredPosition = {136.4f, 69.8f};
    if (auto* bike = _showingState->gameObject().Find("自転車")) bike->SetActive(true);
}

void Player::Rest(const std::string& state) {
    ChangeState(少年::休憩);
    // Comes after ChangeState, whose idle actions it replaces. The picture book wins over a state
    // containing "カキカキ".
    if (GameState::コリベ記憶なし()) {
        SetBoy("絵本");
        SetKolibe("絵本");
    } else if (state.find("カキカキ") != std::string::npos) {
        SetBoy("カキカキ");
    }
}

void Player::Scavenge() {
    ChangeState(少年::会話);
    if (!_showingState) return;
    _showingState->transform().anchoredPosition = {443, -252};
    if (auto* bike = _showingState->gameObject().Find("自転車")) bike->SetActive(false);
    // ChangeState has just started showing the whole view, so it has to be hidden afterwards.
    if (GameState::少年ひとり()) Hide(0.25f);
}

// Slides the whole view to x = 1200 at even speed and then runs postAction. The position is not
// put back here.
void Player::Skip(std::function<void()> postAction) {
    auto* me = &transform();
    engine::Tweens::To<float>([me] { return me->anchoredPosition.x; }, [me](float x) { me->anchoredPosition.x = x; },
                              1200.f, 1.25)
        .SetEase(engine::Ease::Linear)
        .SetId("SlumScene")
        .SetLink(this)
        .OnComplete(std::move(postAction));
}

void Player::SetDefault() {
    // Both are stopped first so that an action from before does not run on into the idle one.
    if (_boy) _boy->Stop();
    if (_kolibe) _kolibe->Stop();
    const bool alone = GameState::少年ひとり();
    std::string idle = alone ? "ひとり" : "通常";
    // The charger idle needs three things: the boy alone, the talking pose and the charger in his
    // bag.
    if (alone && _showingState && _showingState->gameObject().name() == ToName(少年::会話) &&
        ItemData::Has::Get("充電器"))
        idle = "充電器";
    SetBoy(idle);
    // The boy takes taps only while he is alone.
    if (_boy)
        if (auto* button = _boy->gameObject().GetComponent<engine::ui::Image>()) button->raycastTarget = alone;
    if (_kolibe) {
        if (alone) {
            _kolibe->gameObject().SetActive(false);
        } else {
            _kolibe->gameObject().SetActive(true);
            SetKolibe(GameState::コリベ記憶なし() ? "記憶なし" : "通常");
        }
    }
}

void Player::SetBoy(const std::string& action) {
    if (_boy) _boy->StartTask(WaitAction(action, false));
}

void Player::SetKolibe(const std::string& action) {
    if (action == "To少年") {
        // Hands the role back from the separate Kolibe: the current one is hidden before the
        // lookup, then the one in the pose is shown and both take up their usual actions.
        if (_kolibe) _kolibe->gameObject().SetActive(false);
        _kolibe = TalkerIn("コリベ");
        if (_kolibe) _kolibe->gameObject().SetActive(true);
        SetKolibe(GameState::コリベ記憶なし() ? "記憶なし" : "通常");
        SetBoy("通常");
    } else if (action == "Toなんでも屋") {
        _kolibe = _kolibeSeparate;
        // Only the pointer moves to the separate Kolibe; the one in the pose is not hidden here.
        if (_kolibe) _kolibe->gameObject().SetActive(true);
    } else if (_kolibe && _kolibe->gameObject().activeInHierarchy()) {
        _kolibe->StartTask(_kolibe->WaitAction(action));
    }
}

// Leaving, appearing and sitting down are handled by the player, everything else by the boy's
// talker. Dismount and ChangeState end in SetDefault, which calls SetBoy and so this method again;
// that stops there because the idle names fall through to the last branch.
engine::Task Player::WaitAction(std::string action, bool isLast) {
    if (action == "去る") {
        Hide(0.25f);
        // The last action of a sequence waits 0.2 instead of 0.7, which is shorter than the fade
        // itself.
        co_await Brinwick::Time::Wait(isLast ? 0.2 : 0.7);
    } else if (action == "登場" || action == "立ち") {
        Dismount();
        co_await Brinwick::Time::Wait(0.5);
    } else if (action == "座り") {
        ChangeState(少年::休憩);
        co_await Brinwick::Time::Wait(0.5);
    } else if (_boy) {
        co_await _boy->WaitAction(std::move(action));
    }
}

void Player::Register() {
    engine::RegisterComponent<Player>("Player")
        .Inherit<UIView>()
        .Field("_bgLight", &Player::_bgLight)
        .Field("_kolibeSeparate", &Player::_kolibeSeparate)
        .Field("_buildingLights", &Player::_buildingLights)
        .Field("_lonelyShadows", &Player::_lonelyShadows);
}

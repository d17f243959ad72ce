/*
 * Runs the town map: it decides which place buttons respond, turns a tap into a ride and moves the
 * marks along the route. Position, destination and remaining time live in MapState and MoveState;
 * the map only reads them and keeps a little view state. While enabled it redraws on each MapState
 * notification and polls once a second, and the poll goes to UpdateMovingState. That method is
 * also where a finished ride is noticed and handed to the scene.
 */
#include "town/Map.h"

#include <cmath>
#include <cstdio>

#include "app/AppConfig.h"
#include "app/BrinwickDebug.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "state/GameState.h"
#include "state/MapState.h"
#include "state/MoveState.h"
#include "state/SaveData.h"
#include "state/TimeManager.h"
#include "story/DestinationRules.h"
#include "text/SlumText.h"
#include "text/SlumTextView.h"
#include "town/TownScene.h"

namespace {

constexpr double kTicksPerSecond = 10'000'000.0;

std::string TwoDigits(long long v) {
    // Two digits are a minimum, not a limit: 125 minutes print as "125". The buffer holds the
    // longest 64-bit value with its sign and terminator.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}

void MoveTo(engine::GameObject* mark, engine::GameObject* anchor) {
    // Null is accepted for both, so callers can pass the result of Find straight in; a missing
    // anchor leaves the mark where it was.
    if (!mark || !anchor) return;
    mark->transform().SetPosition(anchor->transform().position());
}

}  // namespace

void Map::Awake() {
    if (!_scene) _scene = gameObject().GetComponentInParent<TownScene>(true);
    if (!_fusenText && _marks)
        if (auto* t = _marks->Find("ふせん/Text")) _fusenText = t->GetComponent<SlumTextView>();
    // The sticky note is the skip control of developer builds: a tap rides ten minutes on. A shipped
    // build leaves it a plain note.
    if (_marks)
        if (auto* note = _marks->Find(kSkipControl))
            if (auto* image = note->GetComponent<engine::ui::Image>()) image->raycastTarget = !AppConfig::IsRelease();
}

void Map::OnEnable() {
    MoveState::ResetSpeed();
    ShowMap();
    _listener = MapState::AddListener([this] { ShowMap(); });
    // Tells whether _listener holds a live registration, so OnDisable does not remove one that was
    // never made.
    _listening = true;
    StartTask(Poll());
}

void Map::OnDisable() {
    // Drops a mark update still waiting from OnClick, so it cannot run on a hidden map.
    engine::Tweens::Kill("Map");
    if (_listening) MapState::RemoveListener(_listener);
    _listening = false;
    Brinwick::Debug::OnTapSkipButton.Clear();
}

engine::Task Map::Poll() {
    // Once a second of real time, the two-digit seconds of the note: the moving mark, the time left and
    // the arrival.
    for (;;) {
        co_await engine::WaitRealtime{kPollSeconds};
        if (MapState::IsMoving()) OnMovedMapChip();
    }
}

engine::GameObject* Map::Button(店舗 shop) const {
    return gameObject().Find("MAP" + std::string(ToName(shop)));
}

void Map::SetButtonInteractable(engine::GameObject* button, bool on) {
    if (!button) return;
    if (auto* b = button->GetComponent<engine::ui::Button>()) b->interactable = on;
}

bool Map::toRight() const {
    return MoveState::toRight();
}

void Map::ShowMap() {
    for (int i = 0; i < gameObject().childCount(); ++i) {
        auto* child = gameObject().GetChild(i);
        if (!child->GetComponent<engine::ui::Button>()) continue;
        std::string name = child->name();
        // "MAP門" becomes "門". A child button without the prefix is accepted too if its whole name
        // is a place; others are skipped.
        if (name.rfind("MAP", 0) == 0) name = name.substr(3);
        const auto place = 店舗FromName(name);
        if (!place) continue;
        SetButtonInteractable(child, DestinationRules::Tappable(*place));
        // The place's name in the player's language (the scene holds the Japanese one), as Kolibe names
        // it, with a capital as a label has it ("flower shop" → "Flower shop").
        if (auto* label = child->Find("Label"))
            if (auto* text = label->GetComponent<engine::ui::Text>()) {
                std::string localized = SlumText::ToLocalizedShop("{店}", "{店}", "店舗", name);
                // Only a leading ASCII letter is raised, so text starting with a multi-byte
                // character is untouched. An empty result leaves the label from the scene in
                // place.
                if (!localized.empty() && localized[0] >= 'a' && localized[0] <= 'z') localized[0] = char(localized[0] - 'a' + 'A');
                if (!localized.empty()) text->text = localized;
            }
        if (*place == 店舗::門) child->SetActive(DestinationRules::Shown(*place));
        if (name == "なんでも屋") {
            auto* image = child->GetComponent<engine::ui::Image>();
            // The button borrows its picture from one of two children, depending on whether the
            // shop has appeared in the story yet.
            auto* source = child->Find(GameState::なんでも屋未登場() ? "不明" : "店");
            if (image && source)
                if (auto* from = source->GetComponent<engine::ui::Image>()) image->sprite = from->sprite;
        }
    }
    // A destination that is no longer enabled is given up, but only while standing still. This
    // comes before ShowMark so the marks go to the place that replaces it.
    if (!MapState::isEnable(ToName(MapState::目的地())) && !MapState::IsMoving()) MapState::ToRoad();
    ShowMark();
}

void Map::OnClick(engine::GameObject* clicked) {
    if (!clicked) return;
    std::string name = clicked->name();
    if (name == kSkipControl) {
        Skip();
        return;
    }
    if (name.rfind("MAP", 0) != 0) return;
    name = name.substr(3);
    const auto place = 店舗FromName(name);
    if (!place) return;
    const auto judgement = DestinationRules::Judge(*place);
    // A refused place changes no state; the scene is only told which one was tapped.
    if (judgement.answer == DestinationRules::Answer::Refused) {
        if (_scene) _scene->OnUnchangedDestination(*place);
        return;
    }
    const bool riding = MapState::IsMoving();
    if (judgement.answer == DestinationRules::Answer::Ride || judgement.answer == DestinationRules::Answer::Redirect) {
        // Must run before SetDestination overwrites the destination. When a ride is redirected the
        // last place stays the one the ride began from.
        if (!riding) MapState::SetLast(MapState::目的地());
        if (_scene) _scene->OnChangedDestination(false, riding);
        SetDestination(*place);
        engine::Tweens::Kill("Map");
        // From a standstill the marks follow after two seconds, on a redirect without delay. The
        // Kill before it leaves just the latest tap's update pending.
        engine::Tweens::DelayedCall(riding ? 0 : 2, [this] { ShowMark(); }, true).SetId("Map").SetLink(this);
    } else if (judgement.answer == DestinationRules::Answer::ArriveHere) {
        MapState::Arrive();
        if (_scene) _scene->OnChangedDestination(true, false);
    }
}

void Map::SetDestination(店舗 destination) {
    const 店舗 old = MapState::目的地();
    // ShowMark disables the destination's button during a ride, so the old one has to be released
    // here before the destination changes.
    SetButtonInteractable(Button(old), true);
    float start = MapState::現在地点();
    // A fresh ride starts at the address of the old place and restarts the LastMap timer. A
    // redirect starts from the current position and lets that timer run on.
    if (!MapState::IsMoving()) {
        start = MoveState::Address(old);
        TimeManager::Restart(TimeManager::TYPE::LastMap);
    }
    MapState::GoShop(destination, start);
    MoveState::SetDirection();
}

void Map::ShowMark() {
    const bool riding = MapState::IsMoving();
    auto* destination = Button(MapState::目的地());
    SetButtonInteractable(destination, !riding);
    if (!_marks) return;
    // Each place carries its own anchors under "マーク", named like the marks except that the parked
    // bicycle uses "自転車". Without them the marks keep their positions but are still switched on
    // and off.
    auto* anchor = destination ? destination->Find("マーク") : nullptr;
    for (int i = 0; i < _marks->childCount(); ++i) {
        auto* mark = _marks->GetChild(i);
        const std::string& n = mark->name();
        if (n == "ふせん" || n == "まる") {
            if (anchor) MoveTo(mark, anchor->Find(n));
        } else if (n == "停止自転車") {
            if (anchor) MoveTo(mark, anchor->Find("自転車"));
        } else if (n == "移動自転車") {
            _movingBicycle = mark;
        }
        if (n == "ふせん" || n == "移動自転車") mark->SetActive(riding);
        if (n == "停止自転車") mark->SetActive(!riding);
    }
    // The loop has just put the note on its normal anchor, so the flag must agree before
    // UpdateMovingState reads it.
    _fusenPosModified = false;
    if (riding) UpdateMovingState();
}

int Map::RoutePoint(float position) {
    // One point per 5 units, rounded up and held to 0 to 23: position 0 gives 0, 0.1 gives 1, 57
    // gives 12 and 200 gives 23.
    const float n = std::ceil(position / 5.0f);
    return static_cast<int>(std::fmin(std::fmax(n, 0.f), 23.f));
}

void Map::UpdateMovingState() {
    // Arrival is checked first, so a finished ride never writes a time or moves the bicycle.
    if (MoveState::Arrived()) {
        OnArrived();
        return;
    }
    // Ticks become whole seconds: 6,250,000,000 ticks are 625 seconds, shown as "10" and "25". The
    // text is updated even when the route points are missing.
    const double rest = static_cast<double>(MoveState::RestTime(false)) / kTicksPerSecond;
    const auto whole = static_cast<long long>(rest);
    if (_fusenText) _fusenText->SetParameters({TwoDigits(whole / 60), TwoDigits(whole % 60)});
    if (!_positions || !_movingBicycle) return;
    const int n = RoutePoint(MapState::現在地点());
    auto* target = _positions->Find("自転車_" + std::to_string(n));
    if (!target) return;
    const bool right = MoveState::toRight();
    const auto& tt = target->transform();
    // The route points are laid out for riding right; riding left mirrors the horizontal scale
    // and, at the end, turns the tilt of 8 the other way.
    const float facing = right ? tt.localScale.x : -tt.localScale.x;
    auto& mt = _movingBicycle->transform();
    const auto d = mt.position() - tt.position();
    // Nothing below runs while the bicycle already stands on this point and faces the right way,
    // so the note is re-anchored only when the bicycle moves or turns.
    if (d.x * d.x + d.y * d.y < 1e-10f && mt.localScale.x == facing) return;
    if (_marks) {
        auto* fusen = _marks->Find("ふせん");
        const std::string base = "MAP" + std::string(ToName(MapState::目的地())) + "/マーク/";
        // Points 12 and 13 cover positions above 55 up to 65. On the way to this shop the note
        // takes a second anchor there, and the flag brings it back once when the bicycle has left
        // them.
        if ((n == 12 || n == 13) && MapState::目的地() == 店舗::なんでも屋) {
            MoveTo(fusen, gameObject().Find(base + "ふせん2"));
            _fusenPosModified = true;
        } else if (_fusenPosModified) {
            MoveTo(fusen, gameObject().Find(base + "ふせん"));
            _fusenPosModified = false;
        }
    }
    mt.localScale = {facing, tt.localScale.y, tt.localScale.z};
    mt.SetPosition(tt.position());
    mt.localRotation = tt.localRotation + (right ? -8.f : 8.f);
}

void Map::OnArrived() {
    if (_scene) _scene->Arrive(true);
}

void Map::Skip() {
    // The time jump goes through the save data import, and if that fails the map is left as it
    // was.
    if (const auto result = SaveData::FromStringArray("時間進行=10", "\n"); !result) {
        engine::LogError("Map.Skip: " + result.error);
        return;
    }
    // The note, the moving mark and the arrival follow at once rather than at the next poll.
    if (MapState::IsMoving()) UpdateMovingState();
}

void Map::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message != "OnClick") return;
    if (auto* g = std::get_if<engine::GameObject*>(&arg)) OnClick(*g);
}

void Map::Register() {
    // _scene and _fusenText are not registered here, which is why Awake looks them up.
    engine::RegisterComponent<Map>("Map")
        .Field("_marks", &Map::_marks)
        .Field("_positions", &Map::_positions);
}

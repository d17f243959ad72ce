/*
 * Answers what a tap on a map place does, from whether the place is enabled, whether it is the
 * current destination and whether the bicycle is moving. CanGo reduces that answer to yes or no.
 */
#include "story/DestinationRules.h"

#include <string>

#include "state/GameState.h"
#include "state/MapState.h"

bool DestinationRules::Shown(店舗 place) { return place != 店舗::門 || Tappable(place); }

bool DestinationRules::Tappable(店舗 place) { return MapState::isActive(ToName(place)); }

DestinationRules::Judgement DestinationRules::Judge(店舗 place) {
    if (!MapState::isEnable(ToName(place))) {
        return {Answer::Refused, TownRefusal::OneTalk(GameState::コリベ正常() ? "コリベ" : "少年", "店舗選択不可",
                                                      std::string(ToName(place)))};
    }
    const bool riding = MapState::IsMoving();
    if (place == MapState::目的地()) return {riding ? Answer::Nothing : Answer::ArriveHere, std::nullopt};
    return {riding ? Answer::Redirect : Answer::Ride, std::nullopt};
}

bool DestinationRules::CanGo(店舗 place) {
    if (!Tappable(place)) return false;
    const Answer a = Judge(place).answer;
    // Nothing counts as no: the ride there is already under way.
    return a == Answer::ArriveHere || a == Answer::Ride || a == Answer::Redirect;
}

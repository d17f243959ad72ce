/*
 * An empty result lets the player leave; otherwise it carries the talk to play.
 */
#include "story/LeaveRules.h"

#include <string>

#include "state/GameState.h"
#include "state/MapState.h"

std::optional<TownRefusal> LeaveRules::Judge() {
    if (GameState::機能有効("出る")) return std::nullopt;
    return TownRefusal::OneTalk("プレイヤー", "出る不可", std::string(ToName(MapState::目的地())));
}

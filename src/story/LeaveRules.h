#pragma once
// Leaving the shop where the bicycle stands: allowed while the town feature "出る" is enabled;
// otherwise the player's "出る不可" with the shop's name as condition.
#include <optional>

#include "story/TownRefusal.h"

class LeaveRules {
public:
    static std::optional<TownRefusal> Judge();
};

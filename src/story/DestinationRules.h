#pragma once
// The map's choices: which place buttons are shown and tappable, and what choosing one does. A place
// that may not be visited now is refused with "店舗選択不可" and the place's name as condition, spoken
// by Kolibe while she is herself, else by the boy.
#include <optional>

#include "state/Places.h"
#include "story/TownRefusal.h"

class DestinationRules {
public:
    enum class Answer {
        Refused,     // the place may not be visited now
        ArriveHere,  // the current destination while stopped: the screen is rebuilt at it
        Ride,        // a new destination while stopped: the ride starts
        Redirect,    // a new destination while riding: the ride turns
        Nothing,     // the current destination while riding
    };
    struct Judgement {
        Answer answer = Answer::Nothing;
        std::optional<TownRefusal> refusal;  // with Refused
        bool operator==(const Judgement&) const = default;
    };

    // The gate's button is hidden, not only disabled, while the gate is not active.
    static bool Shown(店舗 place);
    static bool Tappable(店舗 place);
    static Judgement Judge(店舗 place);
    // The player can set off for (or arrive at) the place now.
    static bool CanGo(店舗 place);
};

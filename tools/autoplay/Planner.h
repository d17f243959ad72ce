#pragma once
// Consulting the rules for a goal, never changing the game: the story player of the tests walks the
// next errand at the rules' level in a forked copy of this process (the save is in memory, so the copy's
// moves touch nothing here) and sends back the moves it took.
#include <string>
#include <vector>

namespace autoplay {

struct PlanMove {
    enum class Kind { Go, Leave, Buy, Sell, Dig, Trade, Earn, RideOn, Unknown };
    Kind kind = Kind::Unknown;
    std::string place, item, text;
    int amount = 0;
};

struct Plan {
    std::string scenario;  // the errand's scenario id; empty when none can be done
    std::vector<PlanMove> moves;
    std::string error;     // the copy failed (crashed, timed out)
    std::vector<std::string> failed;  // errands tried first that the rules stopped, with their moves
};

// The first errand the rules let a player finish from the current state, main route first.
Plan PlanNextErrand();

PlanMove ParseMove(const std::string& text);

}  // namespace autoplay

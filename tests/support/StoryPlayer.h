#pragma once
// A player of the shipped story at the rules' level: the town's moments (arrivals, leaving, rides, the
// picture books) are played as the town plays them, and every choice goes through the rules the town's
// screens judge by (story/*Rules.h). No screen is built; the records and the master data are real.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/Places.h"

class StoryPlayer {
public:
    // One choice of the player; `item` for buying, selling and earning towards a price.
    struct Action {
        enum class Kind { Go, Leave, Buy, Sell, Dig, Trade, Earn, Arrive };
        Kind kind = Kind::Go;
        店舗 place = 店舗::花屋;
        std::string item;
        int amount = 0;  // Earn: the money aimed at
        std::string Text() const;
    };

    // Drops every cache derived from the records, as a data reset does.
    static void Drop();

    // Plays what the story shows by itself from a fresh save (the prologue book, the first ride).
    void Begin();
    // Every action the rules allow now, in a fixed order.
    std::vector<Action> Choices();
    // Does it; false when the rules refuse after all (the state is then unchanged in the story's terms).
    bool Do(const Action& a);

    // The scenarios a player can work towards now: the next of every route and the unread condition
    // scenarios of the chapter.
    std::vector<std::string> Targets() const;
    // The errand for one of them, as a player does it: fetch or buy what its condition asks for, earn
    // what it asks for, ride to its place and do what its trigger asks for, every move through the
    // rules. True when the scenario was read; false when the rules stopped the errand.
    bool Errand(const std::string& id);
    // What the moves took, by chapter, as the economy reckons it: rides at the road's speed, the money
    // the story asked to be earned, sales raised by rounds of trading. Cleared by ClearClock().
    struct Clock {
        std::map<std::string, double> rideMinutes, tradeMinutes, rate;  // rate: EarnPerMinute when earning
        std::map<std::string, int> earned, scenes, rides;
    };
    const Clock& Time() const { return _clock; }
    void ClearClock() { _clock = {}; }
    // The best profit of one bagful bought at one shop and sold where each item pays most, now.
    static int RestockProfit();
    // Deru a minute of play earns now: cans on the road, a restock every kRoundMinutes, a fever an hour.
    static double EarnPerMinute();
    static constexpr double kRoundMinutes = 20;
    static constexpr double kCansPerMinute = 200;  // one can each two seconds, two in three tapped, 10 Deru
    static constexpr double kFeverPayout = 5264;   // half the drops tapped: 2,350 Deru at a 124 % combo

    // The moves of the last errand, for reports.
    const std::vector<std::string>& Moves() const { return _moves; }

    // Scenarios finished since the last Take(), in order.
    std::vector<std::string> TakeRead();

    // Items any scenario asks for, and the money and sales amounts the story compares with.
    static const std::vector<std::string>& WantedItems();
    static const std::vector<int>& MoneyMarks();
    static const std::vector<int>& SalesMarks();
    // Whether a later condition or the map asks if this condition scenario has been read.
    static bool ReadMatters(const std::string& id);
    // The highest mark at or below the value (0 below every mark).
    static int Floor(const std::vector<int>& marks, int value);

    // The town's moments, as the town plays them; what they finish is collected for TakeRead().
    // Plays the scenario of this moment, if any (its rows' item and scenario actions, its end, its post
    // actions); answers its id, or "".
    std::string Play(std::string_view timing, std::optional<std::string> item = std::nullopt);
    // The picture books and the ending the story turns to, until it is back in the town.
    void Books();
    // The town rebuilt at the shop it stands at: a fulfilled condition, else the visit.
    void AtShop();
    // The town rebuilt on the road: whatever waits there.
    void Road();
    bool Leave();
    void Post(const std::string& actions);
    // A scavenge cleared (the tenth tap): the item found goes into the bag and the mountain's scene plays.
    std::optional<std::string> Dug();

private:
    void RunRows(std::vector<std::vector<std::string>> rows);

    bool GoTo(店舗 place);
    bool EarnTo(int deru);
    bool Obtain(const std::string& item);
    bool SellJunk();
    bool Dig();
    bool DoMove(const Action& a);

    std::vector<std::string> _read;
    std::vector<std::string> _moves;
    Clock _clock;
};

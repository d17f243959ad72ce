#pragma once
// Plays the game towards a goal as a person would: each step looks at the screen (the scene, what can be
// tapped, the balloons, the Deru shown) and makes one tap, drag or hold, or lets time pass. The rules
// are consulted (Planner.h) only to choose the next errand.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "AutoGame.h"
#include "Planner.h"

namespace autoplay {

struct Goal {
    enum class Kind { EndingA, EndingB, EndingC, AfterStory, Collection, Taps };
    Kind kind = Kind::EndingA;
    int taps = 0;
    std::string text;
};
bool ParseGoal(const std::string& text, Goal& goal);

struct PlayReport {
    std::string goal;
    bool reached = false;
    std::string ending;  // the last ending reached
    std::vector<std::string> chapters, scenarios, books, endings;
    struct Sample {
        double gameSeconds;
        int deru, taps;
    };
    std::vector<Sample> deru;
    int taps = 0;
    double gameSeconds = 0, skippedSeconds = 0, realSeconds = 0;
    double rideSeconds = 0, waitedSeconds = 0;  // the clock moved on alone: rides, stock coming back
    // When stuck.
    std::string stuck, screenshot, state;
    std::vector<std::string> lastBalloons;
    std::vector<std::string> notes;  // things that were hard, once each
    std::string Json() const;
    std::string Text() const;
};

class AutoPlayer {
public:
    AutoPlayer(AutoGame& game, Goal goal, int stuckTaps, std::string screenshotPath);
    // Plays until the goal is reached or it is stuck; the report says which.
    PlayReport Play();
    void SetVerbose(bool on) { _verbose = on; }

private:
    bool Reached();
    void Observe();
    bool Act();  // one step; false when it found nothing to do
    bool InTitle();
    bool InBook();
    bool InTown();
    bool TownMove();
    bool Dismiss();
    bool Ride(const std::string& place);
    // In the scavenging mode: the pile tapped, the find taken. False when the mode is not shown.
    bool Scavenging();
    bool Fevering();
    bool WantsFeverDrone() const;
    bool TapFeverDrone();
    void WaitOnTheRoad();
    // Drags the list of `menu` (a path part) towards the row `name`; false when there is nothing to drag.
    bool Reveal(const std::string& menu, const std::string& name);
    bool EarnOnRoad();
    // Puts a round of buying and selling before the current move; false when nothing pays.
    bool TradeRound(const std::string& onlyAt);
    // Puts the fetching of an item the encyclopaedia lacks before the errand, when it can be had now.
    void Collect();
    void Note(const std::string& what);
    void Stop(const std::string& why);
    std::string StateText() const;
    bool TapName(const std::string& name);

    AutoGame& _game;
    Goal _goal;
    int _stuckTaps;
    std::string _shotPath;
    PlayReport _report;
    Plan _plan;
    size_t _move = 0;
    bool _planned = false;
    std::string _lastScene, _lastBook;
    std::vector<std::string> _balloons;
    // Progress: the count of things that only grow, and the last tap count that moved it.
    std::string _progressKey;
    int _progressTaps = 0;
    double _progressGame = 0;
    int _idleSteps = 0;
    int _emptyActs = 0;
    std::map<std::string, int> _tries;  // taps tried for one move
    bool _done = false;
    std::vector<std::string> _nextIds;
    // Shops and goods a round found it could not buy, until this many taps.
    std::map<std::string, int> _avoid;
    bool Avoided(const std::string& what) const;
    int _rounds = 0;
    std::chrono::steady_clock::time_point _started;
    bool _inScavenge = false;
    int _scavenges = 0;  // scavenging modes seen to their end
    std::string _planStoryKey;
    int _moveStartTaps = 0;
    std::string _emptyPlanKey;
    int _emptyPlanWaits = 0;
    bool _verbose = false;
};

}  // namespace autoplay

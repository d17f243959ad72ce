#pragma once
// The story searched, not walked along one path: from a fresh save, players who take the errands open
// to them in random orders (StoryPlayer: rides, purchases, sales, scavenging, each request and scene,
// every move through the town's rules), and every state they reach proven to lead on to the endings.
// States the story cannot tell apart are merged (the save store without clocks, stock, the
// encyclopaedia and where the bicycle stands, money and sales at the marks the story compares them
// with, the bag and the bought and sold records kept for the items a scenario asks for); a player who
// reaches a merged state that is already proven stops there.
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "support/StoryPlayer.h"

class StorySearch {
public:
    using Prefs = std::vector<std::tuple<std::string, std::variant<int, float, std::string>>>;

    struct Node {
        int parent = -1;
        std::string via;  // the errand that first reached it, with its moves
        int depth = 0;
        std::string chapter;
        bool proven = false;    // some way from here reaches the end of the story
        bool deadEnd = false;   // no errand can be done here, and the story has not ended
        StoryPlayer::Clock time;  // what the errand that first reached it took
    };
    struct Hint {
        int node;
        std::string chapter, shop, hint, route, id;
    };

    // `players` players, each from the fresh save with its own seed.
    void Explore(int players, unsigned seed);

    const std::vector<Node>& Nodes() const { return _nodes; }
    std::vector<int> DeadEnds() const;
    // Hints shown on the requests page whose request could not be done before the chapter ended.
    const std::vector<Hint>& UndoableHints() const { return _undoable; }
    std::vector<std::string> PathTo(int node) const;
    // What each open errand at a dead end ran into.
    std::string Explain(int node);
    int Deepest() const;
    int Errands() const { return _errands; }
    // The first player's way to the end, and the play time it took, by chapter.
    int FirstEnd() const { return _firstEnd; }
    StoryPlayer::Clock TimeTo(int node) const;

private:
    int Add(int parent, const std::string& via);
    bool TryErrand(const Prefs& from, const std::string& target);
    void CheckHints(const std::vector<int>& walk, const std::vector<Prefs>& states);
    static void Restore(const Prefs& prefs);
    static Prefs Snapshot();
    static std::string Key();

    std::vector<Node> _nodes;
    std::map<std::string, int> _index;
    std::vector<Hint> _undoable;
    std::map<int, Prefs> _deadEnds;
    std::map<std::tuple<std::string, std::string>, bool> _hintChecked;
    StoryPlayer _player;
    int _errands = 0;
    int _firstEnd = -1;
};

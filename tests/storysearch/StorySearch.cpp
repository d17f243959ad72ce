#include "storysearch/StorySearch.h"

#include <algorithm>
#include <random>
#include <set>

#include "platform/Preferences.h"
#include "state/GameState.h"
#include "state/MapState.h"
#include "story/LeaveRules.h"
#include "state/RecordText.h"
#include "state/ShopData.h"
#include "story/ScenarioData.h"

namespace {

using RecordText::StartsWith;

// Entries that do not change what the story can do next: the clocks, the mountain's stock and its
// refill notice (it refills on its own), the encyclopaedia and the meta flags, the store's index.
bool Ignored(const std::string& key) {
    for (const char* prefix : {"T:", "Z:", "LastUpdate", "SV:Stock", "SV:Total", "SV:Reset", "SV:IsWaitingFor",
                               "SV:Box", "KeyList"}) {
        if (StartsWith(key, prefix)) return true;
    }
    return false;
}

// Bought and sold records matter only for the items a scenario asks for.
std::string Projected(const std::string& key, const std::string& value) {
    if (!StartsWith(key, "IT:Bought") && !StartsWith(key, "IT:Sold")) return value;
    const auto& wanted = StoryPlayer::WantedItems();
    std::string out;
    for (const auto& item : RecordText::Split(value, ",")) {
        if (std::find(wanted.begin(), wanted.end(), item) == wanted.end()) continue;
        out += item + ",";
    }
    return out;
}


}  // namespace

std::string StorySearch::Key() {
    auto keys = engine::Prefs().Keys();
    std::sort(keys.begin(), keys.end());
    std::string out;
    for (const auto& key : keys) {
        if (Ignored(key)) continue;
        std::string value;
        if (auto i = engine::Prefs().FindInt(key)) {
            value = std::to_string(*i);
        } else if (auto f = engine::Prefs().FindFloat(key)) {
            value = std::to_string(*f);
        } else if (auto s = engine::Prefs().FindString(key)) {
            value = *s;
        }
        if (StartsWith(key, "M:")) continue;  // where he stands: below
        value = Projected(key, value);
        if (key == "SC:HasRead") {
            // A side scene read or not changes nothing later unless a condition or the map asks about it.
            std::string kept;
            for (const auto& id : RecordText::Split(value, ","))
                if (StoryPlayer::ReadMatters(id)) kept += id + ",";
            value = kept;
        } else if (key == "SC:IDs") {
            // The order of the routes only breaks ties between two scenes due at one moment.
            auto ids = RecordText::Split(value, ",");
            std::sort(ids.begin(), ids.end());
            value.clear();
            for (const auto& id : ids) value += id + ",";
        } else if (key == "IT:Has") {
            // Of what he carries, the story asks about the wanted items; the rest only takes room.
            const auto& wanted = StoryPlayer::WantedItems();
            std::string kept;
            int others = 0;
            for (const auto& item : RecordText::Split(value, ",")) {
                if (std::find(wanted.begin(), wanted.end(), item) != wanted.end()) {
                    kept += item + ",";
                } else if (!item.empty()) {
                    ++others;
                }
            }
            value = kept + "+" + std::to_string(others);
        }
        if (value.empty() || value == "0") continue;  // absent and default read the same
        out += key + "=" + value + "\n";
    }
    // Where the bicycle stands matters when he cannot ride on from there: a shop he may not leave, a
    // ride that only the story ends. Otherwise every place is a ride away.
    if (MapState::IsMoving() && GameState::IsTutorial()) {
        out += "riding to " + std::string(ToName(MapState::目的地())) + "\n";
    } else if (MapState::IsShop() && (LeaveRules::Judge() || !GameState::機能有効("マップ"))) {
        out += "kept at " + std::string(ToName(MapState::目的地())) + "\n";
    }
    return out;
}

void StorySearch::Restore(const Prefs& prefs) {
    engine::SetPrefs(engine::MakeMemoryPreferences());
    for (const auto& [key, value] : prefs) {
        if (auto* i = std::get_if<int>(&value)) {
            engine::Prefs().SetInt(key, *i);
        } else if (auto* f = std::get_if<float>(&value)) {
            engine::Prefs().SetFloat(key, *f);
        } else {
            engine::Prefs().SetString(key, std::get<std::string>(value));
        }
    }
    StoryPlayer::Drop();
}

StorySearch::Prefs StorySearch::Snapshot() {
    Prefs out;
    for (const auto& k : engine::Prefs().Keys()) {
        if (auto i = engine::Prefs().FindInt(k)) {
            out.emplace_back(k, *i);
        } else if (auto f = engine::Prefs().FindFloat(k)) {
            out.emplace_back(k, *f);
        } else if (auto s = engine::Prefs().FindString(k)) {
            out.emplace_back(k, *s);
        }
    }
    return out;
}

bool StorySearch::TryErrand(const Prefs& from, const std::string& target) {
    Restore(from);
    ++_errands;
    _player.ClearClock();
    return _player.Errand(target);
}

int StorySearch::Add(int parent, const std::string& via) {
    const std::string key = Key();
    if (auto it = _index.find(key); it != _index.end()) return it->second;
    Node n;
    n.parent = parent;
    n.via = via;
    n.depth = parent < 0 ? 0 : _nodes[static_cast<size_t>(parent)].depth + 1;
    n.chapter = std::string(ToName(ScenarioData::chapter()));
    _nodes.push_back(std::move(n));
    const int id = static_cast<int>(_nodes.size()) - 1;
    _index.emplace(key, id);
    return id;
}

namespace {
bool Finished() { return GameState::HasEnded() || GameState::クリア済み(); }

std::string Via(const std::string& target, const std::vector<std::string>& moves) {
    std::string via = target + ":";
    for (const auto& m : moves) via += " " + m + ";";
    return via;
}
}  // namespace

void StorySearch::Explore(int players, unsigned seed) {
    _nodes.clear();
    _index.clear();
    _undoable.clear();
    _hintChecked.clear();
    _errands = 0;
    engine::SetPrefs(engine::MakeMemoryPreferences());
    _player.Begin();
    _player.TakeRead();
    const Prefs start = Snapshot();
    Add(-1, "start");
    std::mt19937 rng(seed);
    for (int p = 0; p < players; ++p) {
        std::vector<int> walk{0};
        std::vector<Prefs> states{start};
        Restore(start);
        while (true) {
            const int at = walk.back();
            if (Finished()) break;  // a merged state already proven is walked on: another order lies ahead
            auto targets = _player.Targets();
            std::shuffle(targets.begin(), targets.end(), rng);
            const Prefs here = states.back();
            bool moved = false;
            for (const auto& t : targets) {
                if (!TryErrand(here, t)) continue;
                const std::string via = Via(t, _player.Moves());
                const auto time = _player.Time();
                _player.TakeRead();
                const size_t before = _nodes.size();
                const int to = Add(at, via);
                if (_nodes.size() > before) _nodes[static_cast<size_t>(to)].time = time;
                if (to == at) continue;
                walk.push_back(to);
                states.push_back(Snapshot());
                moved = true;
                break;
            }
            if (!moved) {
                _nodes[static_cast<size_t>(at)].deadEnd = true;
                _deadEnds[at] = here;
                break;
            }
        }
        if (!_nodes[static_cast<size_t>(walk.back())].deadEnd)
            for (int n : walk) _nodes[static_cast<size_t>(n)].proven = true;
        if (p == 0) _firstEnd = walk.back();
        CheckHints(walk, states);
    }
}

void StorySearch::CheckHints(const std::vector<int>& walk, const std::vector<Prefs>& states) {
    // A hint for route r at its next id x in chapter c can be acted on when the player moved r on within
    // c, or when the errand for x can still be done at the last state of c before the chapter changed.
    for (size_t i = 0; i < walk.size(); ++i) {
        Restore(states[i]);
        const std::string chapter = _nodes[static_cast<size_t>(walk[i])].chapter;
        for (const auto& [shop, hint] : ShopData::Hints()) {
            const auto route = ShopData::Shop2ID(shop);
            if (!route) continue;
            const std::string id = ScenarioData::GetNextID(*route);
            if (RecordText::EndsWith(id, "-END")) continue;  // the request is done: nothing to act on
            if (_hintChecked.count({chapter, id})) continue;
            size_t last = i;
            bool movedOn = false;
            for (size_t j = i + 1; j < walk.size(); ++j) {
                Restore(states[j]);
                if (std::string(ToName(ScenarioData::chapter())) != chapter) break;
                if (ScenarioData::GetNextID(*route) != id) {
                    movedOn = true;
                    break;
                }
                last = j;
            }
            bool doable = movedOn;
            if (!doable) {
                doable = TryErrand(states[last], id) && std::string(ToName(ScenarioData::chapter())) == chapter;
                _player.TakeRead();
            }
            if (doable || last + 1 < walk.size()) {  // else the walk stopped first: unknown yet
                _hintChecked[{chapter, id}] = doable;
                if (!doable) _undoable.push_back({walk[i], chapter, shop, hint, *route, id});
            }
            Restore(states[i]);
        }
    }
}

std::string StorySearch::Explain(int node) {
    auto it = _deadEnds.find(node);
    if (it == _deadEnds.end()) return "";
    Restore(it->second);
    std::string out = "\n  at " + std::string(ToName(MapState::目的地())) + (MapState::IsShop() ? " (in the shop)" : "") +
                      ", goal " + GameState::Goal() + ", map " + MapState::State();
    for (const auto& t : _player.Targets()) {
        TryErrand(it->second, t);
        out += "\n  " + Via(t, _player.Moves()) + " ... refused";
        _player.TakeRead();
    }
    return out;
}

StoryPlayer::Clock StorySearch::TimeTo(int node) const {
    StoryPlayer::Clock sum;
    for (int at = node; at > 0; at = _nodes[static_cast<size_t>(at)].parent) {
        const auto& t = _nodes[static_cast<size_t>(at)].time;
        for (const auto& [c, m] : t.rideMinutes) sum.rideMinutes[c] += m;
        for (const auto& [c, m] : t.tradeMinutes) sum.tradeMinutes[c] += m;
        for (const auto& [c, m] : t.rate) sum.rate.try_emplace(c, m);  // walking back: the last rate wins
        for (const auto& [c, n] : t.rides) sum.rides[c] += n;
        for (const auto& [c, d] : t.earned) sum.earned[c] += d;
        for (const auto& [c, n] : t.scenes) sum.scenes[c] += n;
    }
    return sum;
}

std::vector<int> StorySearch::DeadEnds() const {
    std::vector<int> out;
    for (size_t i = 0; i < _nodes.size(); ++i)
        if (_nodes[i].deadEnd) out.push_back(static_cast<int>(i));
    return out;
}

std::vector<std::string> StorySearch::PathTo(int node) const {
    std::vector<std::string> out;
    for (int at = node; at > 0; at = _nodes[static_cast<size_t>(at)].parent) out.push_back(_nodes[static_cast<size_t>(at)].via);
    std::reverse(out.begin(), out.end());
    return out;
}

int StorySearch::Deepest() const {
    int best = 0;
    for (size_t i = 0; i < _nodes.size(); ++i)
        if (_nodes[i].depth > _nodes[static_cast<size_t>(best)].depth) best = static_cast<int>(i);
    return best;
}

#include "AutoPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>

#include "platform/Engine.h"
#include "platform/Object.h"
#include "state/Chapters.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/Places.h"
#include "state/PlayerData.h"
#include "state/RecordStore.h"
#include "state/ScavengeState.h"
#include "state/ShopData.h"
#include "story/BuyRules.h"
#include "story/ScenarioData.h"
#include "town/TalkSet.h"
#include "town/TownScene.h"

namespace autoplay {

namespace {

using engine::ui::TappableTarget;

std::string Escape(const std::string& s) {
    std::string o;
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            o += '\\';
            o += char(c);
        } else if (c == '\n') {
            o += "\\n";
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            o += b;
        } else {
            o += char(c);
        }
    }
    return o;
}

std::string JsonList(const std::vector<std::string>& v) {
    std::string o = "[";
    for (size_t i = 0; i < v.size(); ++i) o += (i ? ", \"" : "\"") + Escape(v[i]) + "\"";
    return o + "]";
}

bool Contains(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

std::string Here() { return std::string(ToName(MapState::目的地())); }
bool AtShop(const std::string& place) { return MapState::IsShop() && Here() == place; }

// Names of the buttons that close what a talk or a trade opened over the town.
const std::vector<std::string> kCloseNames = {"とじるボタン", "CloseButton", "閉じるボタン", "OKボタン", "OKButton"};

}  // namespace

bool ParseGoal(const std::string& text, Goal& goal) {
    goal.text = text;
    using K = Goal::Kind;
    if (text == "ending-A") goal.kind = K::EndingA;
    else if (text == "ending-B") goal.kind = K::EndingB;
    else if (text == "ending-C") goal.kind = K::EndingC;
    else if (text == "after-story") goal.kind = K::AfterStory;
    else if (text == "collection") goal.kind = K::Collection;
    else if (text.rfind("taps:", 0) == 0 && std::atoi(text.c_str() + 5) > 0) {
        goal.kind = K::Taps;
        goal.taps = std::atoi(text.c_str() + 5);
    } else {
        return false;
    }
    return true;
}

// ------------------------------------------------------------------------------------------------ report

std::string PlayReport::Json() const {
    std::ostringstream o;
    o << "{\n  \"goal\": \"" << Escape(goal) << "\",\n  \"reached\": " << (reached ? "true" : "false")
      << ",\n  \"ending\": \"" << Escape(ending) << "\",\n  \"endings\": " << JsonList(endings)
      << ",\n  \"chapters\": " << JsonList(chapters) << ",\n  \"scenarios\": " << JsonList(scenarios)
      << ",\n  \"books\": " << JsonList(books) << ",\n  \"taps\": " << taps << ",\n  \"gameSeconds\": " << gameSeconds
      << ",\n  \"skippedRealClockSeconds\": " << skippedSeconds << ",\n  \"realSeconds\": " << realSeconds
      << ",\n  \"deru\": [";
    for (size_t i = 0; i < deru.size(); ++i)
        o << (i ? ", " : "") << "{\"gameSeconds\": " << deru[i].gameSeconds << ", \"deru\": " << deru[i].deru
          << ", \"taps\": " << deru[i].taps << "}";
    o << "],\n  \"notes\": " << JsonList(notes);
    if (!stuck.empty())
        o << ",\n  \"stuck\": \"" << Escape(stuck) << "\",\n  \"screenshot\": \"" << Escape(screenshot)
          << "\",\n  \"state\": \"" << Escape(state) << "\",\n  \"lastBalloons\": " << JsonList(lastBalloons);
    o << "\n}\n";
    return o.str();
}

std::string PlayReport::Text() const {
    std::ostringstream o;
    o << "goal " << goal << ": " << (reached ? "reached" : "NOT reached") << "\n";
    o << "  endings: ";
    for (auto& e : endings) o << e << " ";
    o << "\n  chapters: ";
    for (auto& c : chapters) o << c << " ";
    o << "\n  scenarios (" << scenarios.size() << "): ";
    for (auto& s : scenarios) o << s << " ";
    o << "\n  picture books (" << books.size() << "): ";
    for (auto& b : books) o << b << " ";
    char buf[256];
    std::snprintf(buf, sizeof buf, "\n  taps %d, game time %.0f s stepped + %.0f s of the real clock passed (%.1f h), real time %.1f s\n",
                  taps, gameSeconds, skippedSeconds, (gameSeconds + skippedSeconds) / 3600, realSeconds);
    o << buf;
    if (!deru.empty()) o << "  Deru at the end: " << deru.back().deru << "\n";
    for (auto& n : notes) o << "  note: " << n << "\n";
    if (!stuck.empty()) {
        o << "  STUCK: " << stuck << "\n  state: " << state << "\n  screenshot: " << screenshot << "\n";
        for (auto& b : lastBalloons) o << "  balloon: " << b << "\n";
    }
    return o.str();
}

// ------------------------------------------------------------------------------------------------ player

AutoPlayer::AutoPlayer(AutoGame& game, Goal goal, int stuckTaps, std::string screenshotPath)
    : _game(game), _goal(std::move(goal)), _stuckTaps(stuckTaps), _shotPath(std::move(screenshotPath)) {
    _report.goal = _goal.text;
}

PlayReport AutoPlayer::Play() {
    const auto started = std::chrono::steady_clock::now();
    while (!_done) {
        Observe();
        if (Reached()) {
            _report.reached = true;
            break;
        }
        if (_game.sceneFailed()) {
            Stop("a scene did not load");
            break;
        }
        if (_game.taps() - _progressTaps > _stuckTaps) {
            Stop("no progress in " + std::to_string(_stuckTaps) + " taps");
            break;
        }
        if (_game.GameSeconds() + _game.SkippedSeconds() - _progressGame > 4 * 3600) {
            Stop("no progress in four hours of game time");
            break;
        }
        if (!Act()) {
            _game.Step(3);
            if (++_idleSteps > 600) {
                Stop("nothing to tap for " + std::to_string(_idleSteps) + " steps");
                break;
            }
        } else {
            _idleSteps = 0;
        }
    }
    _report.taps = _game.taps();
    _report.gameSeconds = _game.GameSeconds();
    _report.skippedSeconds = _game.SkippedSeconds();
    _report.deru.push_back({_game.GameSeconds() + _game.SkippedSeconds(), PlayerData::Deru(), _game.taps()});
    _report.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return _report;
}

bool AutoPlayer::Reached() {
    using K = Goal::Kind;
    switch (_goal.kind) {
        case K::EndingA: return Contains(_report.endings, "エンドA");
        case K::EndingB: return Contains(_report.endings, "エンドB");
        case K::EndingC: return Contains(_report.endings, "エンドC");
        case K::AfterStory: return Contains(_report.endings, "エンドBtS");
        case K::Collection: return false;
        case K::Taps: return _game.taps() >= _goal.taps;
    }
    return false;
}

void AutoPlayer::Observe() {
    const std::string scene = _game.SceneName();
    if (scene == "絵本" && ScenarioData::reading) {
        const std::string id = ScenarioData::ehonPart ? *ScenarioData::ehonPart : ScenarioData::reading->id;
        if (id != _lastBook) _report.books.push_back(id), _lastBook = id;
    } else if (scene != "絵本") {
        _lastBook.clear();
    }
    if (_verbose && scene != _lastScene) std::fprintf(stderr, "[%d taps] scene %s\n", _game.taps(), scene.c_str());
    _lastScene = scene;
    for (const auto& id : RecordStore::FlagMembers(ScenarioData::HasRead::Key))
        if (!Contains(_report.scenarios, id)) _report.scenarios.push_back(id);
    for (const auto& e : RecordStore::FlagMembers(ScenarioData::HasReadEnding::Key))
        if (!Contains(_report.endings, e)) {
            _report.endings.push_back(e);
            _report.ending = e;
        }
    const std::string chapter(ToName(ScenarioData::chapter()));
    if (_report.chapters.empty() || _report.chapters.back() != chapter) _report.chapters.push_back(chapter);
    const double now = _game.GameSeconds() + _game.SkippedSeconds();
    const int deru = PlayerData::Deru();
    if (_report.deru.empty() || (_report.deru.back().deru != deru && now - _report.deru.back().gameSeconds >= 60))
        _report.deru.push_back({now, deru, _game.taps()});
    auto balloons = _game.Balloons();
    if (!balloons.empty()) _balloons = balloons;

    std::ostringstream key;
    key << scene << '|' << _report.scenarios.size() << '|' << _report.endings.size() << '|' << chapter << '|'
        << ItemData::Has::ListString() << '|' << deru / 500 << '|' << _move << '|' << _plan.scenario << '|'
        << MapState::IsShop() << MapState::IsMoving() << Here();
    if (key.str() != _progressKey) {
        _progressKey = key.str();
        _progressTaps = _game.taps();
        _progressGame = now;
    }
}

void AutoPlayer::Note(const std::string& what) {
    if (!Contains(_report.notes, what)) _report.notes.push_back(what);
}

std::string AutoPlayer::StateText() const {
    std::ostringstream o;
    o << "scene " << _game.SceneName() << ", chapter " << ToName(ScenarioData::chapter()) << ", Deru "
      << PlayerData::Deru() << ", bag [" << ItemData::Has::ListString() << "], at " << Here()
      << (MapState::IsShop() ? " (shop)" : MapState::IsMoving() ? " (riding)" : " (stopped)") << ", town "
      << (TownScene::Instance() ? TownScene::Instance()->playerState() : "-") << ", errand " << _plan.scenario;
    if (_move < _plan.moves.size()) o << " move '" << _plan.moves[_move].text << "'";
    o << ", time scale " << engine::Time::timeScale();
    o << ", next ids:";
    for (const auto& id : ScenarioData::NextIDs()) o << " " << id;
    o << ", tappable:";
    for (auto& t : _game.Targets(true)) o << " " << t.path << (t.visible ? "" : "(unseen)");
    return o.str();
}

void AutoPlayer::Stop(const std::string& why) {
    _done = true;
    _report.stuck = why;
    _report.state = StateText();
    _report.lastBalloons = _balloons;
    std::string error;
    if (!_shotPath.empty()) {
        if (_game.Screenshot(_shotPath, error))
            _report.screenshot = _shotPath;
        else
            _report.screenshot = "(none: " + error + ")";
    }
}

bool AutoPlayer::TapName(const std::string& name) {
    for (auto& t : _game.Targets(true))
        if (t.object->name() == name) {
            if (_verbose) std::fprintf(stderr, "  tap %s\n", t.path.c_str());
            return _game.Tap(t);
        }
    return false;
}

bool AutoPlayer::Act() {
    const std::string scene = _game.SceneName();
    if (scene == "タイトル") return InTitle();
    if (scene == "絵本") return InBook();
    if (scene == "エンディング") {
        _game.Advance(1);  // the closing book plays by itself
        return true;
    }
    if (scene == "スラム") return InTown();
    return Dismiss();
}

bool AutoPlayer::InTitle() {
    // After the story's end the start area only shakes the bookmark; the after-story starts from the shelf.
    if (TapName("TapToStart")) {
        _game.Advance(1);
        return true;
    }
    return false;
}

bool AutoPlayer::InBook() {
    if (TapName("TapScreen")) {
        _game.Step(2);
        return true;
    }
    return false;
}

bool AutoPlayer::Dismiss() {
    for (auto& t : _game.Targets())
        if (Contains(kCloseNames, t.object->name())) {
            _game.Advance(0.5);  // a dialog's contents come in first, as a reader sees them
            _game.Tap(t);
            _game.Step(2);
            return true;
        }
    return false;
}

bool AutoPlayer::InTown() {
    TownScene* town = TownScene::Instance();
    if (!town || !town->started()) return false;
    if (TapName("TapScreen")) {
        _game.Step(2);
        return true;
    }
    if (Dismiss()) return true;
    if (town->talk() && town->talk()->playing()) {
        _game.Step(3);
        return true;
    }
    return TownMove();
}

bool AutoPlayer::TownMove() {
    bool needPlan = !_planned || _move >= _plan.moves.size() ||
                    (!_plan.scenario.empty() && ScenarioData::HasReadScenario(_plan.scenario));
    // With no errand open, the rules are asked again only once something has changed or time has passed.
    if (needPlan && _planned && _plan.scenario.empty() && _progressKey == _emptyPlanKey && ++_emptyPlanWaits < 30)
        needPlan = false;
    if (needPlan) {
        _plan = PlanNextErrand();
        _move = 0;
        _planned = true;
        _tries.clear();
        if (!_plan.error.empty()) Note("planning: " + _plan.error);
        if (_verbose) {
            std::fprintf(stderr, "[%d taps, %.0f s] plan %s:", _game.taps(), _game.GameSeconds(), _plan.scenario.c_str());
            for (auto& pm : _plan.moves) std::fprintf(stderr, " [%s]", pm.text.c_str());
            std::fprintf(stderr, "\n");
        }
        if (_plan.scenario.empty()) {
            _emptyPlanKey = _progressKey;
            _emptyPlanWaits = 0;
            if (_verbose) std::fprintf(stderr, "  no errand: %s\n", StateText().c_str());
        }
    }
    if (_plan.scenario.empty()) {
        {
            // Nothing the rules let a player do: pick up cans, ride on or wait, as a player would.
            if (TapName("空き缶")) return true;
            if (MapState::IsMoving()) {
                _game.Advance(2);
                return true;
            }
            return false;
        }
    }
    if (_move >= _plan.moves.size()) {
        // The errand's scenario plays where the bicycle already is: let it come.
        _game.Advance(1);
        _planned = false;
        return true;
    }
    const PlanMove& m = _plan.moves[_move];
    using K = PlanMove::Kind;
    auto next = [&] {
        ++_move;
        return true;
    };
    switch (m.kind) {
        case K::Go:
            if (AtShop(m.place)) return next();
            if (MapState::IsShop()) return TapName("出るボタン") || TapName("購入とじるボタン") || TapName("売却とじるボタン");
            return Ride(m.place);
        case K::RideOn:
            if (MapState::IsShop()) return next();
            _game.PassRealTime(20);
            return true;
        case K::Leave:
            if (!MapState::IsShop()) return next();
            return TapName("出るボタン") || TapName("購入とじるボタン") || TapName("売却とじるボタン");
        case K::Buy:
            if (ItemData::Has::Get(m.item)) return next();
            if (TapName(m.item)) return true;
            if (TapName("買うボタン")) return true;
            return TapName("売却とじるボタン");
        case K::Sell:
            if (!ItemData::Has::Get(m.item)) return next();
            if (TapName("アイテム売るボタン")) return true;
            if (TapName(m.item)) return true;
            if (TapName("売るボタン")) return true;
            return TapName("購入とじるボタン");
        case K::Dig: {
            const std::string key = "dig" + std::to_string(_move);
            const std::string before = ItemData::Has::ListString() + "|" + std::to_string(_report.scenarios.size());
            if (!_tries.count(key)) _tries[key] = 0;
            if (_tries[key] > 0 && _progressKey.find(before) == std::string::npos) return next();
            if (ScavengeState::Stock() <= 0) {
                Note("the rubbish mountain had nothing left: waited for its stock on the real clock");
                _game.PassRealTime(600);
                return true;
            }
            ++_tries[key];
            if (TapName("スカベンジエリア") || TapName("ScavengeArea")) return true;
            if (TapName("スカベンジボタン")) return true;
            return TapName("購入とじるボタン") || TapName("売却とじるボタン");
        }
        case K::Earn:
            if (PlayerData::Deru() >= m.amount) return next();
            return EarnOnRoad();
        case K::Trade:
            if (ShopData::GetSales(m.place) >= m.amount) return next();
            return TradeRound(m.place, m.amount, 0);
        case K::Unknown:
            Note("a move the player does not know: " + m.text);
            return next();
    }
    return false;
}

bool AutoPlayer::Ride(const std::string& place) {
    const bool toPlace = MapState::IsMoving() && Here() == place;
    if (!toPlace) {
        if (TapName("MAP" + place)) {
            _game.Advance(1);
            return true;
        }
        if (_verbose) {
            std::fprintf(stderr, "  no MAP%s among:", place.c_str());
            for (auto& t : _game.Targets(true)) std::fprintf(stderr, " %s", t.path.c_str());
            std::fprintf(stderr, "\n");
        }
        if (TapName("MapButton")) {
            _game.Advance(1);  // the map slides up
            return true;
        }
        return false;
    }
    // On the way: the skip drone carries the bicycle when it is there; cans are picked up.
    if (TapName("スキップボタン")) return true;
    if (TapName("ドローン")) return true;
    for (auto& t : _game.Targets())
        if (t.object->name() == "空き缶") {
            _game.Tap(t);
            return true;
        }
    _game.PassRealTime(10);
    return true;
}

bool AutoPlayer::EarnOnRoad() {
    if (MapState::IsShop()) return TapName("出るボタン") || TapName("購入とじるボタン") || TapName("売却とじるボタン");
    for (auto& t : _game.Targets())
        if (t.object->name() == "空き缶") {
            _game.Tap(t);
            return true;
        }
    if (!MapState::IsMoving()) {
        // Cans lie on the road only while riding: ride to the farthest open place.
        if (TapName("MAP" + std::string(ToName(店舗::カフェ)))) return true;
        return TapName("MapButton");
    }
    _game.Advance(1);
    return true;
}

bool AutoPlayer::TradeRound(const std::string& place, int, int) {
    Note("trading towards a shop's sales is not played yet (" + place + ")");
    return false;
}

}  // namespace autoplay

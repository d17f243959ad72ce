#include "AutoPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/Scene.h"
#include "platform/ui/UiSystem.h"
#include "state/Chapters.h"
#include "state/DroneTimers.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "app/TimeExtensions.h"
#include "state/MapState.h"
#include "state/MoveState.h"
#include "state/Places.h"
#include "state/PlayerData.h"
#include "state/RecordStore.h"
#include "state/ScavengeState.h"
#include "state/ShopData.h"
#include "story/BuyRules.h"
#include "story/DestinationRules.h"
#include "story/LeaveRules.h"
#include "story/SellRules.h"
#include "support/StoryPlayer.h"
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
      << ",\n  \"skippedRealClockSeconds\": " << skippedSeconds << ",\n  \"rideClockSeconds\": " << rideSeconds
      << ",\n  \"stockWaitSeconds\": " << waitedSeconds << ",\n  \"realSeconds\": " << realSeconds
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
    std::snprintf(buf, sizeof buf,
                  "\n  taps %d; game time %.0f s of frames, %.0f s of rides on the clock, %.0f s waiting for stock (%.1f h "
                  "in all); real time %.1f s\n",
                  taps, gameSeconds, rideSeconds, waitedSeconds, (gameSeconds + skippedSeconds) / 3600, realSeconds);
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
    _started = started;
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
        const int tapsBefore = _game.taps();
        const double timeBefore = _game.GameSeconds() + _game.SkippedSeconds();
        const bool acted = Act();
        // A decision that neither taps nor lets time pass, over and over, is the player's own loop.
        if (acted && _game.taps() == tapsBefore && _game.GameSeconds() + _game.SkippedSeconds() == timeBefore) {
            if (++_emptyActs > 1000) {
                Stop("the player decided 1000 times without acting");
                break;
            }
        } else {
            _emptyActs = 0;
        }
        if (!acted) {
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
    if (_rounds) Note(std::to_string(_rounds) + " rounds of trading earned what the story asked for");
    _report.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return _report;
}

bool AutoPlayer::Reached() {
    using K = Goal::Kind;
    switch (_goal.kind) {
        case K::EndingA: return Contains(_report.endings, "エンドA");
        // From a fresh save each later ending comes after the earlier ones; all are asked for.
        case K::EndingB: return Contains(_report.endings, "エンドA") && Contains(_report.endings, "エンドB");
        case K::EndingC:
            return Contains(_report.endings, "エンドA") && Contains(_report.endings, "エンドB") &&
                   Contains(_report.endings, "エンドC");
        // To its end: the closing book has been read and the title is back and answers, on the shelf
        // with the tablet it unlocks.
        case K::AfterStory:
            return Contains(_report.endings, "エンドA") && Contains(_report.endings, "エンドB") &&
                   Contains(_report.endings, "エンドC") && Contains(_report.endings, "エンドBtS") &&
                   _game.SceneName() == "タイトル" && _game.Find("/TabletButton", false).has_value();
        case K::Collection: return ItemData::Collection::Rate() >= 1;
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
    // Scenarios read: the main routes' ids leave the list of next ids, the condition ones are flagged.
    const auto nextIds = ScenarioData::NextIDs();
    for (const auto& id : _nextIds)
        if (!Contains(nextIds, id) && ScenarioData::HasReadScenario(id) && !Contains(_report.scenarios, id))
            _report.scenarios.push_back(id);
    _nextIds = nextIds;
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
        << ItemData::Has::ListString() << '|' << deru / 500 << '|' << _move << '|' << _plan.scenario;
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
    o << "scene " << _game.SceneName() << " (loaded:";
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) o << " " << engine::SceneManager::GetSceneAt(i)->name();
    o << "), chapter " << ToName(ScenarioData::chapter()) << ", Deru "
      << PlayerData::Deru() << ", bag [" << ItemData::Has::ListString() << "], at " << Here()
      << (MapState::IsShop() ? " (shop)" : MapState::IsMoving() ? " (riding)" : " (stopped)") << ", town "
      << (TownScene::Instance() ? TownScene::Instance()->playerState() : "-") << ", errand " << _plan.scenario;
    if (_move < _plan.moves.size()) o << " move '" << _plan.moves[_move].text << "'";
    o << ", time scale " << engine::Time::timeScale();
    o << ", encyclopaedia " << int(ItemData::Collection::Rate() * 100) << " %";
    for (const auto& item : ItemData::ItemArray())
        if (ItemData::Collection::forCollection(item) && !ItemData::Collection::Get(item)) o << " -" << item;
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
    // The scene on screen: the active one, unless it is only loaded ahead (drawn beneath, nothing of it
    // tappable) while another still answers.
    std::string scene = _game.SceneName();
    const auto targets = _game.Targets(true);
    bool activeAnswers = false;
    for (auto& t : targets) activeAnswers = activeAnswers || t.path.rfind(scene + "/", 0) == 0;
    if (!activeAnswers && !targets.empty()) scene = targets.front().path.substr(0, targets.front().path.find('/'));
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
    // The after-story opens from the title's button once the collection is complete; after the story's
    // end the start area only shakes the bookmark.
    if (_goal.kind == Goal::Kind::AfterStory && GameState::HasEnded() && ItemData::Collection::Rate() >= 1 &&
        !Contains(_report.endings, "エンドBtS")) {
        if (TapName("RestartButton") || TapName("EpilogueButton")) {
            _game.Advance(1);
            return true;
        }
    }
    // Then the review request and the share of the collection come up once the story is over.
    if (TapName("CloseButton")) {
        _game.Advance(0.5);
        return true;
    }
    if (TapName("TapToStart")) {
        _game.Advance(1);
        return true;
    }
    if (GameState::HasEnded() && _goal.kind == Goal::Kind::AfterStory && ItemData::Collection::Rate() < 1) {
        Stop("the after-story stays locked until the collection is complete (" +
             std::to_string(int(ItemData::Collection::Rate() * 100)) + " %)");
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
        // The bottom menus (the map, the bag) have close buttons too; they are the errand's, not a dialog's.
        if (Contains(kCloseNames, t.object->name()) && t.path.find("/BottomMenu/") == std::string::npos) {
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
    // Dialogs that offer what the errand wants: the skip drone's ride, another dig at the mountain.
    const bool digging = _move < _plan.moves.size() && _plan.moves[_move].kind == PlanMove::Kind::Dig;
    if (MapState::IsMoving() && TapName("スキップボタン")) {
        _game.Advance(1);
        return true;
    }
    if (digging && TapName("動画スカベンジボタン")) {
        _game.Advance(1);
        return true;
    }
    if (Scavenging()) return true;
    if (Fevering()) return true;
    if (Dismiss()) return true;
    if (town->talk() && town->talk()->playing()) {
        _game.Step(3);
        return true;
    }
    return TownMove();
}

bool AutoPlayer::TownMove() {
    // The story moved on (a scene was read elsewhere, a chapter began): the errand is chosen again.
    std::string storyKey = std::string(ToName(ScenarioData::chapter())) + "|" + std::to_string(_report.scenarios.size());
    for (const auto& id : ScenarioData::NextIDs()) storyKey += "|" + id;
    bool needPlan = !_planned || _move >= _plan.moves.size() || storyKey != _planStoryKey ||
                    (!_plan.scenario.empty() && ScenarioData::HasReadScenario(_plan.scenario));
    // A move that many taps have not done (a refusal the rules' walk did not expect): choose again.
    if (_planned && _move < _plan.moves.size() && _game.taps() - _moveStartTaps > 60 &&
        _plan.moves[_move].kind != PlanMove::Kind::Earn && _plan.moves[_move].kind != PlanMove::Kind::Trade) {
        Note("a move took over 60 taps and was given up: '" + _plan.moves[_move].text + "' for " + _plan.scenario);
        needPlan = true;
    }
    // With no errand open, the rules are asked again only once something has changed or time has passed.
    if (needPlan && _planned && _plan.scenario.empty() && _progressKey == _emptyPlanKey && ++_emptyPlanWaits < 30)
        needPlan = false;
    if (needPlan) {
        _plan = PlanNextErrand();
        _planStoryKey = storyKey;
        _moveStartTaps = _game.taps();
        _move = 0;
        if (!_plan.scenario.empty()) Collect();
        _planned = true;
        _tries.clear();
        if (!_plan.error.empty()) Note("planning: " + _plan.error);
        if (_verbose) {
            std::fprintf(stderr, "[%d taps, %.0f s, real %.1f s] plan %s:", _game.taps(), _game.GameSeconds(),
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - _started).count(), _plan.scenario.c_str());
            for (auto& pm : _plan.moves) std::fprintf(stderr, " [%s]", pm.text.c_str());
            std::fprintf(stderr, "\n");
            for (auto& f : _plan.failed) std::fprintf(stderr, "    not done: %s\n", f.c_str());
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
            // After the story the music shop waits for a transmitter the trash drone drops: ride about
            // until it comes.
            if (WantsFeverDrone()) {
                if (TapFeverDrone()) return true;
                if (!MapState::IsMoving()) return EarnOnRoad();
            }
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
    using K = PlanMove::Kind;
    // A trade found outside any shop (the bicycle left while the move before it was taken as done):
    // back to the shop it was meant for.
    if ((_plan.moves[_move].kind == K::Buy || _plan.moves[_move].kind == K::Sell) && !MapState::IsShop() &&
        !_game.Find("/Map/とじるボタン", false)) {
        if (_move > 0 && _plan.moves[_move - 1].kind == K::Go) {
            --_move;
            return true;
        }
        if (_plan.moves[_move].kind == K::Buy) {
            const PlanMove go = ParseMove("go " + std::string(ToName(ItemData::Seller(_plan.moves[_move].item))));
            _plan.moves.insert(_plan.moves.begin() + long(_move), go);
            return true;
        }
    }
    const PlanMove& m = _plan.moves[_move];
    auto next = [&] {
        ++_move;
        _moveStartTaps = _game.taps();
        return true;
    };
    switch (m.kind) {
        case K::Go:
            if (AtShop(m.place)) return next();
            // Told "we can't leave yet", a person takes the map, which still rides away from a shop.
            if (MapState::IsShop() && LeaveRules::Judge()) return Ride(m.place);
            if (MapState::IsShop()) return TapName("出るボタン") || TapName("購入とじるボタン") || TapName("売却とじるボタン");
            return Ride(m.place);
        case K::RideOn:
            if (MapState::IsShop()) return next();
            WaitOnTheRoad();
            return true;
        case K::Leave:
            if (!MapState::IsShop()) return next();
            return TapName("出るボタン") || TapName("購入とじるボタン") || TapName("売却とじるボタン");
        case K::Buy:
            if (ItemData::Has::Get(m.item)) return next();
            if (TapName(m.item)) return true;
            if (Reveal("/BuyMenu/", m.item)) return true;
            if (_game.Find("購入とじるボタン", false)) {
                // The row is dimmed (sold out, too dear): a player closes the menu and does without.
                Note("a row the player meant to buy was not tappable: " + m.item);
                _avoid[m.item] = _game.taps() + 400;
                TapName("購入とじるボタン");
                return next();
            }
            if (TapName("買うボタン")) {
                _game.Advance(0.5);
                return true;
            }
            if (AtShop(Here()) && _game.Find("出るボタン", false)) {
                Note("the shop's buy button was not there: " + Here());
                _avoid[Here()] = _game.taps() + 400;
                return next();
            }
            return TapName("売却とじるボタン");
        case K::Sell:
            if (!ItemData::Has::Get(m.item)) return next();
            if (TapName("アイテム売るボタン")) return true;
            if (TapName(m.item)) {
                _game.Advance(0.5);
                return true;
            }
            if (Reveal("/ItemBox/", m.item)) return true;
            if (_game.Find("売却とじるボタン", false) && ++_tries["sell" + m.item] > 3) {
                Note("an item the player meant to sell was not tappable in the bag: " + m.item);
                TapName("売却とじるボタン");
                return next();
            }
            if (TapName("売るボタン")) {
                _game.Advance(0.5);
                return true;
            }
            return TapName("購入とじるボタン");
        case K::Dig: {
            // The scavenging mode: the pile counts one tap a second, ten of them find something, and the
            // find is taken with its button.
            const std::string key = "dig@" + std::to_string(_move);
            if (!_tries.count(key)) _tries[key] = _scavenges;
            if (_scavenges > _tries[key]) return next();
            if (!AtShop(std::string(ToName(店舗::ゴミ山)))) {
                const PlanMove go = ParseMove("go " + std::string(ToName(店舗::ゴミ山)));
                _plan.moves.insert(_plan.moves.begin() + long(_move), go);
                return true;
            }
            if (!_game.Find("スカベンジボタン", false)) {
                _game.Advance(0.5);  // the front is still coming in, or a talk is about to start
                return true;
            }
            if (ScavengeState::Stock() <= 0) {
                // Nothing left in the pile: it fills again with time, seen on the next visit.
                Note("the rubbish mountain had nothing left: rode away and came back later");
                _game.PassRealTime(1800);
                _report.waitedSeconds += 1800;
                std::vector<PlanMove> away;
                for (店舗 p : {店舗::なんでも屋, 店舗::花屋, 店舗::カフェ})
                    if (DestinationRules::CanGo(p)) {
                        away.push_back(ParseMove("go " + std::string(ToName(p))));
                        break;
                    }
                away.push_back(ParseMove("go " + std::string(ToName(店舗::ゴミ山))));
                _plan.moves.insert(_plan.moves.begin() + long(_move), away.begin(), away.end());
                return true;
            }
            if (TapName("スカベンジボタン")) {
                _game.Advance(1);
                return true;
            }
            return TapName("購入とじるボタン") || TapName("売却とじるボタン");
        }
        case K::Earn:
            if (PlayerData::Deru() >= m.amount) return next();
            if (TradeRound("")) return true;
            return EarnOnRoad();
        case K::Trade:
            if (ShopData::GetSales(m.place) >= m.amount) return next();
            if (TradeRound(m.place)) return true;
            // Sold out: the shelves fill again with time, seen on the next visit.
            Note("no goods to trade at " + m.place + ": rode away and came back later");
            _game.PassRealTime(1200);
            _report.waitedSeconds += 1200;
            {
                std::vector<PlanMove> away;
                for (店舗 p : {店舗::花屋, 店舗::なんでも屋, 店舗::カフェ, 店舗::本屋})
                    if (std::string(ToName(p)) != m.place && DestinationRules::CanGo(p)) {
                        away.push_back(ParseMove("go " + std::string(ToName(p))));
                        break;
                    }
                away.push_back(ParseMove("go " + m.place));
                _plan.moves.insert(_plan.moves.begin() + long(_move), away.begin(), away.end());
            }
            return true;
        case K::Unknown:
            Note("a move the player does not know: " + m.text);
            return next();
    }
    return false;
}

bool AutoPlayer::Reveal(const std::string& menu, const std::string& name) {
    // A row out of the list's window: the list is dragged to bring it in, as a player scrolls.
    std::optional<engine::ui::TappableTarget> from;
    for (auto& t : _game.Targets())
        if (t.path.find(menu) != std::string::npos && t.path.find("/Content/") != std::string::npos) {
            from = t;
            break;
        }
    if (!from) return false;
    engine::GameObject* content = from->object->parent();
    while (content && content->name() != "Content") content = content->parent();
    engine::GameObject* row = content ? content->FindDeep(name, false) : nullptr;
    if (!row) return false;
    auto at = engine::ui::UiSystem::ScreenPointOf(*row);
    if (!at) return false;
    const std::string key = "reveal" + name;
    if (++_tries[key] > 8) return false;
    engine::Vec2 by = from->centre - *at;
    const float len = std::sqrt(by.x * by.x + by.y * by.y);
    if (len > 500) by = by * (500 / len);
    _game.Drag(*from, by, 12);
    _game.Advance(0.6);  // the list settles
    return true;
}

bool AutoPlayer::Scavenging() {
    engine::GameObject* mode = engine::HeadlessDriver::Find("スラム/UI/Mode/ScavengeMode");
    const bool shown = mode && mode->activeInHierarchy();
    if (_inScavenge && !shown) ++_scavenges;
    _inScavenge = shown;
    if (!shown) return false;
    for (const char* name : {"とじるボタン", "アイテム獲得", "TapScreen", "ゴミ山"})
        for (auto& t : _game.Targets(true))
            if (t.object->name() == name && t.path.find("/ScavengeMode/") != std::string::npos) {
                _game.Tap(t);
                _game.Advance(std::string(name) == "ゴミ山" ? 1.05 : 0.5);  // the pile counts a tap a second
                return true;
            }
    _game.Step(3);
    return true;
}

bool AutoPlayer::Fevering() {
    engine::GameObject* mode = engine::HeadlessDriver::Find("スラム/UI/Mode/FeverMode");
    if (!mode || !mode->activeInHierarchy()) return false;
    // The drops fall past: the transmitter first (the story's), then what pays.
    for (const char* name : {"送信機", "ミニロボ", "空き缶"})
        if (TapName(name)) {
            _game.Step(1);
            return true;
        }
    if (Dismiss()) return true;
    _game.Step(3);
    return true;
}

bool AutoPlayer::WantsFeverDrone() const {
    return GameState::その後() && DroneTimers::FeverIsReady();
}

bool AutoPlayer::TapFeverDrone() {
    for (auto& t : _game.Targets())
        if (t.object->name() == "ゴミ箱" && t.path.find("/Drones/") != std::string::npos) {
            if (_verbose) std::fprintf(stderr, "  tap %s\n", t.path.c_str());
            _game.Tap(t);
            _game.Advance(1);
            return true;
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
        // Standing outside the shop just left, the map does not ride to it: a person rides round by
        // another place.
        if (Here() == place && !MapState::IsShop() && !MapState::IsMoving() && _game.Find("/Map/とじるボタン", false)) {
            for (店舗 p : {店舗::花屋, 店舗::なんでも屋, 店舗::カフェ, 店舗::本屋, 店舗::音楽屋})
                if (std::string(ToName(p)) != place && DestinationRules::CanGo(p) && TapName("MAP" + std::string(ToName(p)))) {
                    Note("rode round by another place to go back into the shop just left: " + place);
                    _game.Advance(1);
                    return true;
                }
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
    // A detour chosen on the way leaves the map open, and the bicycle waits while it is: close it.
    if (auto close = _game.Find("/Map/とじるボタン", false)) {
        _game.Tap(*close);
        _game.Advance(0.5);
        return true;
    }
    // On the way: the skip drone carries the bicycle when it is there; cans are picked up.
    if (WantsFeverDrone() && TapFeverDrone()) return true;
    if (TapName("スキップボタン")) return true;
    if (TapName("ドローン")) return true;
    for (auto& t : _game.Targets())
        if (t.object->name() == "空き缶") {
            _game.Tap(t);
            return true;
        }
    WaitOnTheRoad();
    return true;
}

void AutoPlayer::WaitOnTheRoad() {
    // The long part of a ride passes on the clock alone; its end is watched frame by frame, as a player
    // sees the shop front come in.
    const double rest = double(MoveState::RestTime(false)) / double(TimeExtensions::TicksPerSecond);
    if (rest > 40 && rest < 1e7) {
        _game.PassRealTime(std::min(rest - 30, 600.0));
        _report.rideSeconds += std::min(rest - 30, 600.0);
    }
    _game.Advance(1.1);  // the town looks at the ride's clock once a second
}

bool AutoPlayer::EarnOnRoad() {
    if (MapState::IsShop()) return TapName("出るボタン") || TapName("購入とじるボタン") || TapName("売却とじるボタン");
    for (auto& t : _game.Targets())
        if (t.object->name() == "空き缶") {
            _game.Tap(t);
            return true;
        }
    if (!MapState::IsMoving()) {
        // Cans lie on the road only while riding: ride to another open place.
        for (店舗 p : {店舗::カフェ, 店舗::花屋, 店舗::本屋, 店舗::音楽屋})
            if (std::string(ToName(p)) != Here() && DestinationRules::CanGo(p) && TapName("MAP" + std::string(ToName(p))))
                return true;
        return TapName("MapButton");
    }
    _game.Advance(1);
    return true;
}

void AutoPlayer::Collect() {
    // For the encyclopaedia (and the after-story behind it): an item never held is fetched first, when
    // the shelves or the mountain offer it now — once the story has ended the town is closed.
    if (_goal.kind != Goal::Kind::Collection && _goal.kind != Goal::Kind::AfterStory) return;
    if (ItemData::Collection::Rate() >= 1 || GameState::その後()) return;
    if (ItemData::Has::Count() >= ItemData::Has::Max - 1) return;
    for (const auto& item : ItemData::ItemArray()) {
        if (!ItemData::Collection::forCollection(item) || ItemData::Collection::Get(item) || Avoided(item)) continue;
        const 店舗 seller = ItemData::Seller(item);
        const std::string place(ToName(seller));
        if (!DestinationRules::CanGo(seller) && !AtShop(place)) continue;
        std::vector<PlanMove> fetch;
        if (seller == 店舗::ゴミ山) {
            // The pile gives its finds in its own order: dig on while one still missing can be found now.
            const auto finds = ItemData::ItemList(店舗::ゴミ山);
            if (std::find(finds.begin(), finds.end(), item) == finds.end() || !ScavengeState::NextItem(false)) continue;
            // A visit digs while the bag has room: the finds come in their own order.
            fetch = {ParseMove("go " + place)};
            const int digs = std::clamp(ItemData::Has::Max - 1 - ItemData::Has::Count(), 1, 4);
            for (int i = 0; i < digs; ++i) fetch.push_back(ParseMove("dig"));
        } else {
            const auto rows = BuyRules::Rows(seller);
            if (std::find(rows.begin(), rows.end(), item) == rows.end() || !BuyRules::RowTappable(item)) continue;
            if (BuyRules::Price(item) > PlayerData::Deru() || BuyRules::Judge(item, BuyRules::Price(item))) continue;
            fetch = {ParseMove("go " + place), ParseMove("buy " + item)};
        }
        // An errand that starts where the bicycle stands (a sale here) is come back to.
        const bool errandHere = !_plan.moves.empty() && _plan.moves.front().kind != PlanMove::Kind::Go;
        if (MapState::IsShop() && errandHere && Here() != place) fetch.push_back(ParseMove("go " + Here()));
        _avoid[item] = _game.taps() + 300;  // tried once in a while, not on every plan
        if (_verbose) std::fprintf(stderr, "  collecting %s at %s\n", item.c_str(), place.c_str());
        _plan.moves.insert(_plan.moves.begin(), fetch.begin(), fetch.end());
        return;
    }
}

bool AutoPlayer::Avoided(const std::string& what) const {
    auto it = _avoid.find(what);
    return it != _avoid.end() && it->second > _game.taps();
}

bool AutoPlayer::TradeRound(const std::string& only) {
    // A round as a player plans it from the price tags: the shop whose goods sell on for the most, a
    // bagful bought there, each sold where it pays most. The round's moves go before the errand's.
    const auto& wanted = StoryPlayer::WantedItems();
    int bestProfit = 0;
    std::string bestShop;
    std::vector<std::pair<std::string, std::string>> bestGoods;  // item, buyer
    for (店舗 shop : {店舗::花屋, 店舗::音楽屋, 店舗::なんでも屋, 店舗::本屋, 店舗::カフェ}) {
        const std::string name(ToName(shop));
        if (!only.empty() && name != only) continue;
        if (Avoided(name)) continue;
        if (!DestinationRules::CanGo(shop) && !AtShop(name)) continue;
        int money = PlayerData::Deru(), room = ItemData::Has::Max - ItemData::Has::Count(), profit = 0;
        std::vector<std::tuple<int, std::string, std::string, int>> options;  // profit, item, buyer, price
        for (const auto& item : BuyRules::Rows(shop)) {
            if (std::find(wanted.begin(), wanted.end(), item) != wanted.end() || ItemData::Has::Get(item)) continue;
            if (!BuyRules::RowTappable(item) || !ItemData::InItemBox(item) || Avoided(item)) continue;
            const int price = BuyRules::Price(item);
            if (BuyRules::Judge(item, price)) continue;
            int sale = 0;
            std::string buyer;
            for (店舗 b : {店舗::花屋, 店舗::音楽屋, 店舗::なんでも屋, 店舗::本屋, 店舗::カフェ}) {
                if (b == shop || !DestinationRules::CanGo(b) || SellRules::Judge(item, b)) continue;
                if (SellRules::Price(item, b) > sale) sale = SellRules::Price(item, b), buyer = std::string(ToName(b));
            }
            // Selling below the price still counts towards a shop's sales.
            if (!buyer.empty() && (sale > price || !only.empty())) options.emplace_back(sale - price, item, buyer, price);
        }
        std::sort(options.rbegin(), options.rend());
        std::vector<std::pair<std::string, std::string>> goods;
        for (auto& [p, item, buyer, price] : options) {
            if (room <= 0 || price > money) continue;
            money -= price, --room, profit += p;
            goods.emplace_back(item, buyer);
        }
        if (!goods.empty() && (bestShop.empty() || profit > bestProfit)) bestProfit = profit, bestShop = name, bestGoods = goods;
    }
    std::vector<PlanMove> round;
    // What the bag holds from an earlier round is sold first, where it pays most.
    for (const auto& item : SellRules::BagItems()) {
        if (std::find(wanted.begin(), wanted.end(), item) != wanted.end()) continue;
        int sale = 0;
        std::string buyer;
        for (店舗 b : {店舗::花屋, 店舗::音楽屋, 店舗::なんでも屋, 店舗::本屋, 店舗::カフェ}) {
            if (!DestinationRules::CanGo(b) && !AtShop(std::string(ToName(b)))) continue;
            if (SellRules::Judge(item, b)) continue;
            if (SellRules::Price(item, b) > sale) sale = SellRules::Price(item, b), buyer = std::string(ToName(b));
        }
        if (buyer.empty()) continue;
        round.push_back(ParseMove("go " + buyer));
        round.push_back(ParseMove("sell " + item));
    }
    if (!round.empty()) {
        _plan.moves.insert(_plan.moves.begin() + long(_move), round.begin(), round.end());
        _moveStartTaps = _game.taps();
        return true;
    }
    if (bestShop.empty()) return false;
    round.push_back(ParseMove("go " + bestShop));
    for (auto& [item, buyer] : bestGoods) round.push_back(ParseMove("buy " + item));
    std::sort(bestGoods.begin(), bestGoods.end(), [](auto& a, auto& b) { return a.second < b.second; });
    std::string at;
    for (auto& [item, buyer] : bestGoods) {
        if (buyer != at) round.push_back(ParseMove("go " + buyer)), at = buyer;
        round.push_back(ParseMove("sell " + item));
    }
    _plan.moves.insert(_plan.moves.begin() + long(_move), round.begin(), round.end());
    _moveStartTaps = _game.taps();
    ++_rounds;
    if (_verbose) std::fprintf(stderr, "  trading round at %s, %zu goods, profit %d\n", bestShop.c_str(), bestGoods.size(), bestProfit);
    return true;
}

}  // namespace autoplay

/*
 * Plays the town's talks: skits of several rows and single lines that close by themselves.
 * SkitTalk and PlaySkit fill _textList and start WaitTalking, which frames the whole run, from
 * hiding the buttons to the trade or the leaving that follows. NextTalk takes rows off the front,
 * and AfterActions runs a row's action lines through SetAction before it either lets the player go
 * on or moves on by itself. An empty queue is the sign that a skit is over, so actions that add
 * rows or take time must keep it filled.
 */
#include "town/TalkSet.h"

#include <cstdlib>
#include <filesystem>

#include "app/BrinwickDebug.h"
#include "app/BrinwickTime.h"
#include "game/SlumUtil.h"
#include "masterdata/GssDataHelper.h"
#include "masterdata/GssObject.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Selectable.h"
#include "sound/BGM.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/PlayerData.h"
#include "state/ScavengeState.h"
#include "state/ShopData.h"
#include "story/BuyRules.h"
#include "story/ScenarioData.h"
#include "text/SlumText.h"
#include "transitions/SceneChanger.h"
#include "town/Player.h"
#include "town/Talker.h"
#include "town/TownParts.h"
#include "town/UIChanger.h"
#include "views/UIView.h"

namespace {

// Keeps the queue from being empty while the last row's action runs. It is recognised by comparing
// whole rows, and it has no text or action, so it does nothing if it is played.
const TalkSet::Row kPlaceholder{"", "アクション待ち", "", ""};
// Both separators are three bytes in UTF-8, so code steps over them by their size and not by one.
constexpr std::string_view kColon = "：";
constexpr std::string_view kAnd = "＆";

// Empty lines are kept: an empty text gives one empty line, and "a" with a line break after it
// gives "a" and an empty line. SetAction ignores the empty ones.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Rows may be shorter than four cells; a missing cell reads as empty. Cell 1 is the speaker, 2 the
// text and 3 the actions.
std::string Cell(const TalkSet::Row& row, std::size_t i) {
    return i < row.size() ? row[i] : std::string();
}

// Gives at least one piece, the whole text when the separator does not occur. The separator must
// not be empty, or the search would never move forward.
std::vector<std::string> Split(std::string_view text, std::string_view by) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (auto p = text.find(by); p != std::string_view::npos; p = text.find(by, start)) {
        out.emplace_back(text.substr(start, p - start));
        start = p + by.size();
    }
    out.emplace_back(text.substr(start));
    return out;
}

std::string WorkbookOf(std::string_view sheet) {
    for (const auto& w : GssDataHelper::Workbooks())
        if (w && GssDataHelper::GetTable(sheet, w->AssetName())) return w->AssetName();
    return "?";
}

}  // namespace

void TalkSet::Init(Player* player, TownShopFront* shop, UIChanger* changer, PostAction callback1,
                   SceneAction callback2) {
    _player = player;
    _shop = shop;
    _uiChanger = changer;
    _postAction = std::move(callback1);
    _sceneAction = std::move(callback2);
}

// --- conditions -------------------------------------------------------------------------------------------

bool TalkSet::matchCondition(std::string_view part) {
    auto stem = [&](std::string_view suffix) { return std::string(part.substr(0, part.size() - suffix.size())); };
    if (EndsWith(part, "未訪問")) return !GameState::訪問済み(stem("未訪問"));
    if (EndsWith(part, "訪問済")) return GameState::訪問済み(stem("訪問済"));
    if (EndsWith(part, "未読")) return !ScenarioData::HasReadScenario(stem("未読"));
    if (EndsWith(part, "既読")) return ScenarioData::HasReadScenario(stem("既読"));
    // The longer ending has to be tested first, because 未獲得 also ends with 獲得: the other way
    // round, 鏡未獲得 would ask whether an item called 鏡未 had been bought.
    if (EndsWith(part, "未獲得")) return !ItemData::HasBought::Get(stem("未獲得"));
    if (EndsWith(part, "獲得")) return ItemData::HasBought::Get(stem("獲得"));
    if (EndsWith(part, "なし")) return !ItemData::Has::Get(stem("なし"));
    if (EndsWith(part, "所持")) return ItemData::Has::Get(stem("所持"));
    if (part == "花屋ミッションクリア") return ShopData::MissionCompleted("FL");
    if (part == "花屋ミッション途中") return !ShopData::MissionCompleted("FL");
    // This pair leaves no gap: 999999 is still below a million, and exactly 1000000 is 以上.
    if (part == "100万デル以上") return PlayerData::Deru() > 999999;
    if (part == "100万デル未満") return PlayerData::Deru() < 1000000;
    if (part == "エンドA後") return ScenarioData::HasReadEnding::PostEndA();
    if (part == "エンドB後") return !ScenarioData::HasReadEnding::PostEndA();
    if (part == "三章A" || part == "三章B" || part == "三章C") return ToName(ScenarioData::chapter()) == part;
    // An unknown condition counts as not met: it drops a row that joins its parts with ＆ and adds
    // nothing to a choice made with |.
    return false;
}

// Only the first 条件 line decides, and a row without one always plays. "条件：鏡所持＆三章A" needs both
// parts, while with | one is enough. A line that contains | is split there only, so ＆ does not
// separate parts in it.
bool TalkSet::matchConditions(std::string_view actions) {
    const std::string prefix = "条件" + std::string(kColon);
    for (const auto& line : Lines(actions)) {
        if (line.rfind(prefix, 0) != 0) continue;
        const std::string rest = line.substr(prefix.size());
        if (rest.find('|') != std::string::npos) {
            for (const auto& part : Split(rest, "|"))
                if (matchCondition(part)) return true;
            return false;
        }
        for (const auto& part : Split(rest, kAnd))
            if (!matchCondition(part)) return false;
        return true;
    }
    return true;
}

// --- talkers and the next button ---------------------------------------------------------------------------

Talker* TalkSet::ShopTalker() const {
    return _shop ? _shop->talker() : nullptr;
}

// An empty speaker means コリベ, and a name that is neither of the two companions falls through to
// the clerk. The answer is null when that talker is not there.
Talker* TalkSet::TalkerOf(std::string_view speaker) const {
    if (speaker.empty() || speaker == "コリベ") return _player ? _player->kolibe() : nullptr;
    if (speaker == "少年") return _player ? _player->boy() : nullptr;
    return ShopTalker();
}

bool TalkSet::SomeoneTalking() const {
    if (_player && _player->talking()) return true;
    auto* clerk = ShopTalker();
    return clerk && clerk->talking();
}

void TalkSet::SetNextInteractable(bool on) {
    if (!_next) return;
    if (auto* b = _next->GetComponent<engine::ui::Button>()) b->interactable = on;
}

bool TalkSet::nextInteractable() const {
    // False while a line is typing even if the button itself is enabled; OnMessage relies on this
    // to finish the line first and go on with the next tap.
    if (!_next || !_next->activeInHierarchy() || !_canGoOn || typing()) return false;
    auto* b = _next->GetComponent<engine::ui::Button>();
    return !b || b->interactable;
}

bool TalkSet::typing() const {
    for (std::string_view speaker : {"コリベ", "少年", "店員"})
        if (auto* t = TalkerOf(speaker); t && t->typing()) return true;
    return false;
}

void TalkSet::ShowNext(bool on) {
    if (!_next) return;
    if (auto* v = _next->GetComponent<UIView>()) {
        if (on)
            v->Show(0);
        else
            v->Hide(0);
    }
    _next->SetActive(on);
}

void TalkSet::SetSkipHook(bool on) {
    // Clearing first means a repeated call does not leave two Skip hooks, which would run the
    // queue twice for one tap.
    Brinwick::Debug::OnTapSkipButton.Clear();
    if (on) Brinwick::Debug::OnTapSkipButton.Add([this] { Skip(); });
}

void TalkSet::ResetFukidasi() {
    // This is the id TalkFukidasi gives its delayed close, so a close still pending from an
    // earlier line cannot hide the balloon of the next one.
    engine::Tweens::Kill("TalkSet");
    if (_player) {
        if (auto* b = _player->boy()) b->Stop();
        if (auto* k = _player->kolibe()) k->Stop();
    }
    if (auto* c = ShopTalker()) c->Stop();
    SetNextInteractable(false);
    _canGoOn = false;
    _showingOneTalk = false;
}

void TalkSet::Hide() {
    ResetFukidasi();
    ShowNext(false);
}

void TalkSet::OnDisable() {
    // The hook holds a pointer to this object, so it must not outlast the object's active time.
    Brinwick::Debug::OnTapSkipButton.Clear();
}

void TalkSet::OnMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message != "OnClick") return;
    auto* const* clicked = std::get_if<engine::GameObject*>(&arg);
    if (!clicked || !*clicked) return;
    const std::string& name = (*clicked)->name();
    if (name == "TapScreen") {
        // A tap while the line is still typing shows all of it; the next tap goes on.
        if (typing()) {
            for (std::string_view speaker : {"コリベ", "少年", "店員"})
                if (auto* t = TalkerOf(speaker)) t->ShowAll();
        } else if (nextInteractable()) {
            NextTalk();
        }
    } else if ((name == "DropItemScreen" || name == "ClearScreen") && _showingOneTalk) {
        // A one-line talk can be tapped away like this only after DelayedClosable has set the
        // flag.
        ResetFukidasi();
    }
}

// --- skits -------------------------------------------------------------------------------------------------

bool TalkSet::StartSkit(const std::vector<std::string>& timingSet, double delay) {
    // Timings are tried in order until one has rows. One without rows still starts its own
    // WaitTalking, which looks for a one-line talk instead.
    for (const auto& timing : timingSet)
        if (SkitTalk(timing, std::nullopt, delay)) return true;
    return false;
}

bool TalkSet::StartSkit(const std::string& timing, double delay) {
    return SkitTalk(timing, std::nullopt, delay);
}

bool TalkSet::StartItemSkit(const std::string& timing, const std::string& item) {
    return SkitTalk(timing, item, 0);
}

bool TalkSet::SkitTalk(const std::string& timing, std::optional<std::string> item, double delay) {
    // A scenario that is due goes before the theme skit of the same timing.
    std::optional<std::string> sheet = ScenarioData::SetNextScenario(timing, item);
    std::optional<std::vector<Row>> rows;
    if (sheet) {
        rows = SlumText::ScenarioSkit(*sheet);
        _sheet = *sheet;
    } else {
        rows = SlumText::ThemeSkit(timing, item);
        // Only a label for warnings, such as 購入/鏡.
        _sheet = timing + (item ? "/" + *item : std::string());
    }
    _textList.clear();
    _rowNo = 0;
    if (rows)
        for (auto& r : *rows) _textList.push_back(std::move(r));
    const bool hasRows = !_textList.empty();
    // Started even without rows, because the one-line talk, the trade and the leaving are all
    // handled there. hasRows is passed along since the queue will have changed by the time the
    // task needs the answer.
    StartTask(WaitTalking(timing, std::move(item), delay, hasRows));
    return hasRows;
}

bool TalkSet::PlaySkit(std::vector<Row> rows, std::string source, double delay) {
    _sheet = std::move(source);
    _textList.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    _rowNo = 0;
    const bool hasRows = !_textList.empty();
    // With no timing and no item, WaitTalking passes over its trade, leaving and visiting steps.
    StartTask(WaitTalking("", std::nullopt, delay, hasRows));
    return hasRows;
}

void TalkSet::Skip() {
    // Each tap shows the next row; action rows move on by themselves, so a bounded number of taps always
    // runs the queue out.
    for (int guard = 0; guard < 1000 && !_textList.empty(); ++guard) {
        _canGoOn = true;
        SetNextInteractable(true);
        // Going through NextTalk instead of clearing the queue still starts the actions of the
        // skipped rows, so items and scenes they set are not lost.
        NextTalk();
    }
}

void TalkSet::NextTalk() {
    ResetFukidasi();
    if (_textList.empty()) return;
    Row row;
    // Rows whose conditions fail are dropped without balloon or action, which lets a sheet list
    // alternatives: of two rows marked 鏡所持 and 鏡なし only the fitting one plays. If no remaining row
    // fits, the queue ends up empty and the skit is over.
    for (;;) {
        if (_textList.empty()) return;
        row = std::move(_textList.front());
        _textList.pop_front();
        // Dropped rows are counted too, as are rows inserted by actions.
        ++_rowNo;
        if (matchConditions(Cell(row, 3))) break;
    }
    const std::string speaker = Cell(row, 1);
    const std::string text = Cell(row, 2);
    if (!text.empty())
        if (auto* talker = TalkerOf(speaker)) {
            talker->Talk(text, false, speaker == "少年" && GameState::IsGrownBoy());
            // The tap that completes the typing is taken before the row's actions have run.
            if (talker->typing()) SetNextInteractable(true);
        }
    // A row without text has nothing to wait for a tap on, so it is told to go on by itself.
    StartTask(AfterActions(Cell(row, 3), text.empty()));
}

engine::Task TalkSet::AfterActions(std::string action, bool nextTalk) {
    if (!action.empty())
        for (const auto& line : Lines(action)) co_await SetAction(line);
    co_await Brinwick::Time::Wait(0.25);
    if (!nextTalk) {
        _canGoOn = true;
        SetNextInteractable(true);
        co_return;
    }
    // A row without text must not run on behind an open picture book: it waits for the book to
    // close and then one more second.
    if (ehonOpen && ehonOpen()) {
        auto open = [] { return ehonOpen && ehonOpen(); };
        co_await engine::WaitWhile{std::move(open)};
        co_await Brinwick::Time::Wait(1);
    }
    NextTalk();
}

void TalkSet::WarnUnknown(std::string_view action) const {
    engine::LogWarning("TalkSet: " + WorkbookOf(_sheet) + " / " + _sheet + " / row " + std::to_string(_rowNo) +
                       ": action " + std::string(action) + " is not defined.");
}

engine::Task TalkSet::OpenEhon(std::string part) {
    Brinwick::Debug::OnTapSkipButton.Clear();
    ScenarioData::ehonPart = part;
    if (!std::filesystem::exists(engine::AssetPath("scenes/絵本.json"))) {
        // No picture-book scene in this build: the part is read at once.
        engine::LogInfo("picture book " + part + " (stand-in)");
        co_return;
    }
    SceneChanger::AddScene("絵本");
    BGM::Set("Main", 0.5);
    // Returns a second after the scene is added, not when the book is closed; the wait for closing
    // is in AfterActions.
    co_await Brinwick::Time::Wait(1);
}

engine::Task TalkSet::SetAction(std::string action) {
    if (action.empty()) co_return;
    // The row being played has already left the queue. Without the placeholder, the last row's
    // action would run with an empty queue and WaitTalking would end the skit in the middle of it.
    if (_textList.empty()) _textList.push_back(kPlaceholder);
    bool known = false;
    if (const int change = SlumText::DeruAction(action); change != 0) {
        known = true;
        SlumUtil::PlaySoundDelayed("所持金増減", 0.25);
        // The overlay gets the balance before and after as one text: 500 with a change of 300
        // gives "500/800". The balance itself is not written in this step.
        const int old = PlayerData::Deru();
        // Named locals, not temporaries, inside co_await (see docs/engine.md).
        const std::string overlay = "HeaderMenu";
        const std::string amounts = std::to_string(old) + "/" + std::to_string(old + change);
        if (_uiChanger) co_await _uiChanger->WaitOverlay(overlay, amounts);
    }
    // Split at the first full-width colon: 待機：1.5 gives the target 待機 and the word 1.5, and later
    // colons stay in the word.
    if (const auto colon = action.find(kColon); colon != std::string::npos) {
        const std::string target = action.substr(0, colon);
        const std::string word = action.substr(colon + kColon.size());
        // Set for unknown targets as well; they are reported at the end of this chain, so the
        // check at the bottom does not warn a second time.
        known = true;
        if (target == "店員") {
            if (word == "コリベと登場") {
                if (_player) _player->SetKolibe("Toなんでも屋");
                const std::string appear = "登場";
                if (_shop) co_await _shop->WaitAction(appear);
            } else if (_shop) {
                co_await _shop->WaitAction(word);
            }
        } else if (target == "シーン") {
            // A stop during the ride also puts a row at the end of the queue that resumes from the
            // present position. It has no text, so it runs without a tap once the other rows are
            // through.
            if (word == "停止" && MapState::IsMoving())
                _textList.push_back({"", "", "", "再開" + std::string(kColon) + std::to_string(MapState::現在地点())});
            if (_sceneAction) co_await _sceneAction(word);
        } else if (target == "再開") {
            // The position goes back first, so that boarding starts from where the ride was
            // stopped.
            MapState::Set現在地点(std::strtof(word.c_str(), nullptr));
            const std::string board = "乗車";
            if (ScenarioData::PostAction().value_or("") != "最寄店舗" && _sceneAction) co_await _sceneAction(board);
        } else if (target == "待機") {
            // A word that is not a number reads as 0 and gives no pause.
            co_await Brinwick::Time::Wait(std::strtod(word.c_str(), nullptr));
        } else if (target == "コリベ") {
            if (word == "少年の元に戻る") {
                if (_player) _player->SetKolibe("To少年");
            } else if (_player && _player->kolibe()) {
                co_await _player->kolibe()->WaitAction(word);
            }
        } else if (target == "シナリオ") {
            // A scenario already read is not inserted again. Its rows go in front of those still
            // waiting, pushed in reverse to keep their order: with C waiting, pushing B and then A
            // gives A, B, C.
            if (!ScenarioData::HasReadScenario(word)) {
                if (auto rows = SlumText::ScenarioSkit(Scenario{word}.skitSheet()))
                    for (auto it = rows->rbegin(); it != rows->rend(); ++it) _textList.push_front(*it);
                ScenarioData::additionalScenario = word;
            }
        } else if (target == "アイテム") {
            // 鏡獲得 puts 鏡 in the bag and 鏡なし takes it out; another ending changes nothing and is
            // reported.
            if (EndsWith(word, "獲得"))
                ItemData::Has::Set(word.substr(0, word.size() - std::string_view("獲得").size()), true);
            else if (EndsWith(word, "なし"))
                ItemData::Has::Set(word.substr(0, word.size() - std::string_view("なし").size()), false);
            else
                WarnUnknown(action);
        } else if (target == "少年") {
            if (_player) co_await _player->WaitAction(word, _textList.empty());
        } else if (target == "獲得ダイアログ") {
            SlumUtil::PlaySoundDelayed("イベントアイテム獲得", 0.25);
            const std::string overlay = "GetResult";
            if (_uiChanger) co_await _uiChanger->WaitOverlay(overlay, word);
        } else if (target == "絵本") {
            co_await OpenEhon(word);
        } else if (target != "条件") {
            // Condition lines come through here with the other lines of the cell. NextTalk has
            // already judged them, so they pass in silence.
            WarnUnknown(action);
        }
    }
    if (action == "チュートリアル表示") {
        known = true;
        if (_player && _player->kolibe()) _player->kolibe()->Stop();
        if (_uiChanger) {
            _uiChanger->HideOverlay();
            const std::string overlay = "Tutorial";
            co_await _uiChanger->WaitOverlay(overlay);
        }
    } else if (action == "たのまれごと表示") {
        known = true;
        if (_uiChanger) {
            _uiChanger->HideOverlay();
            const std::string overlay = "Request";
            co_await _uiChanger->WaitOverlay(overlay);
        }
    } else if (action == "地図表示") {
        known = true;
        // Not awaited, unlike the tutorial and the request: the skit goes on with the map open,
        // and WaitTalking hides it at the end.
        if (_uiChanger) _uiChanger->ShowOverlay("MapView");
    } else if (action == "ゴミ山解放演出") {
        known = true;
        ScavengeState::SetIsWaitingFor("解放");
    }
    if (!known) WarnUnknown(action);
    // Taken out only if it is still in front. When the action has inserted rows before it, it
    // stays and later passes as a blank row.
    if (!_textList.empty() && _textList.front() == kPlaceholder) _textList.pop_front();
}

engine::Task TalkSet::WaitTalking(std::string timing, std::optional<std::string> item, double delay, bool hasRows) {
    // Read before the first wait, because the destination may have changed by the time the talk is
    // over.
    std::string location(ToName(MapState::目的地()));
    bool oneTalkShown = false;
    if (hasRows) {
        ++_playing;
        ResetFukidasi();
        if (_uiChanger) _uiChanger->Hide(0.25f);
        co_await Brinwick::Time::Wait(delay);
        NextTalk();
        SetSkipHook(true);
        ShowNext(true);
        // The queue is already empty when the last row is taken, while its balloon is still up.
        // The second wait holds the end back until that line is gone, which the player's next tap
        // brings about through NextTalk.
        co_await engine::WaitWhile{[this] { return !_textList.empty(); }};
        co_await engine::WaitWhile{[this] { return SomeoneTalking(); }};
        ShowNext(false);
        co_await Brinwick::Time::Wait(0.25);
        SetSkipHook(false);
        if (_uiChanger) _uiChanger->Show(true);
        // Fetched before EndReading, as it belongs to the scenario being closed, and handed on
        // only after the skit no longer counts as playing.
        const std::string post = ScenarioData::PostAction().value_or("");
        ScenarioData::EndReading();
        --_playing;
        if (_postAction) _postAction(post);
        if (const std::string next = ScenarioData::NextScene(); next != "スラム") {
            if (_uiChanger) _uiChanger->Hide(0);
            if (onSceneChange) onSceneChange(next);
            // When the story moves to another scene, the trade, leaving and visiting steps below
            // are not reached.
            co_return;
        }
        if (_uiChanger) {
            _uiChanger->HideOverlay("MapView");
            _uiChanger->HideOverlay("Tutorial");
        }
    } else {
        co_await Brinwick::Time::Wait(delay * 0.5);
        // The place's own line goes first and the player's side speaks only if there is none, so
        // at most one of them is shown.
        oneTalkShown = OneTalk(location, timing, item) || OneTalk("プレイヤー", timing, item);
    }
    // Such an item gets its talk but no trade: without an item the whole block below is passed
    // over.
    if (item && ItemData::NoBuyItem(*item)) item.reset();
    if (item) {
        if (_uiChanger) _uiChanger->Hide(0);
        const bool purchase = timing == "購入";
        // Only a sale that follows a skit has its sound held back for a full second; a purchase,
        // or a sale without a skit, has it after a quarter.
        SlumUtil::PlaySoundDelayed("所持金増減", !purchase && hasRows ? 1.0 : 0.25);
        const std::string result = purchase ? "GetResult" : "SellResult";
        if (hasRows && _uiChanger) co_await _uiChanger->WaitOverlay(result, *item);
        // Kept from before the trade, because the header display further down needs both the old
        // and the new balance.
        const int before = PlayerData::Deru();
        // Checked again at the commit: a talk that ends twice, or late, never buys what cannot be
        // bought now (an item already in the bag included: its row is sold out) or sells what has
        // left the bag.
        const bool still = purchase ? BuyRules::RowTappable(*item) && !BuyRules::Judge(*item, BuyRules::Price(*item))
                                    : ItemData::Has::Get(*item);
        if (still) ItemData::Transaction(purchase, *item);
        else engine::LogWarning("TalkSet: the trade of " + *item + " is no longer possible and was not made");
        if (ScenarioData::HasNextScenario("条件達成時")) {
            const std::string overlay = "HeaderMenu";
            const std::string amounts = std::to_string(before) + "/" + std::to_string(PlayerData::Deru());
            if (_uiChanger) co_await _uiChanger->WaitOverlay(overlay, amounts);
            // Starts a skit with a WaitTalking of its own, so the closing 後 talk of this trade is
            // left out.
            SkitTalk("条件達成時", std::nullopt, 0);
        } else {
            if (_uiChanger) _uiChanger->Show(true);
            // OneTalk stands on the left of || so that it is called even when a line was shown
            // earlier; the other way round, 購入後 would be skipped in that case.
            oneTalkShown = OneTalk(location, timing + "後", item) || oneTalkShown;
        }
    }
    if (timing == "退店時") {
        MapState::ToRoad();
        if (_uiChanger) _uiChanger->HideOverlay();
        // Leaves a second for the parting line before the town is told that the shop has been
        // left.
        if (oneTalkShown) co_await Brinwick::Time::Wait(1);
        if (_postAction) _postAction("退店");
    } else if (timing == "訪問時" && location != "ゴミ山") {
        if (auto shop = 店舗FromName(location)) MapState::SetLast(*shop);
    }
}

// --- one-line talks ----------------------------------------------------------------------------------------

bool TalkSet::OneTalk(const std::string& timing) {
    return OneTalk(std::string(ToName(MapState::目的地())), timing, std::nullopt);
}

bool TalkSet::OneTalk(std::string speaker, const std::string& timing, std::optional<std::string> condition) {
    // Resolved before the lookup, since the speaker's name is both the key to the text and the
    // choice of the balloon.
    if (speaker == "プレイヤー") speaker = GameState::少年ひとり() ? "少年" : "コリベ";
    std::optional<std::string_view> cond;
    if (condition) cond = *condition;
    const auto text = SlumText::OneTalk(speaker, timing, cond);
    // The balloons now showing are left untouched when there is no line to replace them.
    if (!text || text->empty()) return false;
    ResetFukidasi();
    if (timing == "売却前") {
        // One text holds two thoughts, the boy's before the tab and the clerk's after it. Without
        // a tab the boy gets it all and the clerk an empty text.
        const auto tab = text->find('\t');
        const std::string first = text->substr(0, tab);
        const std::string second = tab == std::string::npos ? std::string() : text->substr(tab + 1);
        if (_player && _player->boy()) _player->boy()->Think(first, false);
        if (auto* clerk = ShopTalker()) clerk->Think(second, false);
        return true;
    }
    if (auto* talker = TalkerOf(speaker)) talker->Talk(*text, true, speaker == "少年" && GameState::IsGrownBoy());
    // The task of the previous line must end first, or it could change the flag while the new line
    // is showing.
    _closable.Stop();
    _closable = StartTask(DelayedClosable());
    return true;
}

engine::Task TalkSet::DelayedClosable() {
    // For the first quarter of a second the flag stays off, so a tap that follows at once does not
    // close the line before it can be seen.
    co_await Brinwick::Time::Wait(0.25);
    _showingOneTalk = true;
    co_await engine::WaitWhile{[this] { return SomeoneTalking(); }};
    _showingOneTalk = false;
}

void TalkSet::Register() {
    engine::RegisterComponent<TalkSet>("TalkSet").Field("_next", &TalkSet::_next);
}

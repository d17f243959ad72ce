/*
 * Works out from a saved list of next scenario ids what can be read now and what plays at a given
 * moment, and applies what finishing a scenario changes. Queries go through ForEachReadable, which
 * filters candidate ids by chapter, condition and read state; SetNextScenario and SetEhon then
 * park their pick in reading. EndReading empties reading again and drives the changes:
 * UnlockNextID moves a route on, HasRead marks condition scenarios, GameEnd starts the next loop.
 * The chapter is not stored here but derived from the main id on each call, so changing the list
 * can change the chapter.
 */
#include "story/ScenarioData.h"

#include <algorithm>
#include <cmath>

#include "app/BrinwickDebug.h"
#include "platform/Log.h"
#include "state/DroneTimers.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/PlayerData.h"
#include "state/RecordFrame.h"
#include "state/RecordSheets.h"
#include "state/RecordStore.h"
#include "state/RecordText.h"
#include "state/ScavengeState.h"
#include "state/ShopData.h"
#include "story/ScenarioCondition.h"

using RecordText::Contains;
using RecordText::EndsWith;

std::optional<Scenario> ScenarioData::reading;
std::optional<std::string> ScenarioData::ehonPart;
std::optional<std::string> ScenarioData::additionalScenario;

namespace {

void Analytics(std::string_view e1, std::string_view e2, std::string_view e3) {
    RecordFrame::SendAnalyticsEvent(e1, e2, e3);
}

std::string ChapterName() { return std::string(ToName(ScenarioData::chapter())); }

}  // namespace

// --- queries ------------------------------------------------------------------------------------------

std::vector<std::string> ScenarioData::NextIDs() { return RecordStore::LoadList(nextIdsKey, {std::string(startID)}); }

bool ScenarioData::IsStarting() {
    NextIDs();  // a fresh save is starting: the first read writes the start id
    // Compares the raw stored text, so this holds only while the start id is the sole entry.
    return RecordStore::RawText(nextIdsKey) == startID;
}

bool ScenarioData::ExistsInNextIDs(std::string_view id) { return Contains(RecordText::Join(NextIDs(), ","), id); }

std::vector<std::string> ScenarioData::MissionList() {
    std::vector<std::string> routes;
    for (const auto& id : NextIDs()) routes.push_back(Scenario::RouteOf(id));
    return routes;
}

// The first entry of the route wins. A route with no entry gives an empty id, which
// ForEachReadable skips and chapter() turns into the first chapter.
std::string ScenarioData::GetNextID(std::string_view route) {
    for (auto& id : NextIDs())
        if (Scenario::RouteOf(id) == route) return id;
    return {};
}

std::string ScenarioData::NextMainID() { return GetNextID("Main"); }
Scenario ScenarioData::GetNextScenario(std::string_view route) { return Scenario(GetNextID(route)); }
Scenario ScenarioData::MainScenario() { return GetNextScenario("Main"); }

章 ScenarioData::chapter() {
    // A main id always names a chapter; anything else (no main id at all) counts as the first.
    return 章FromName(Scenario::TableTitleOf(NextMainID())).value_or(章::一章);
}

std::optional<std::string> ScenarioData::StoryState() { return MainScenario().attr("仕様"); }

// Scenarios of the condition table have no place in a route, so a saved flag tells whether they
// were read. For the others position decides: with the route's next id at index 3, index 2 counts
// as read and index 3 itself does not.
bool ScenarioData::HasReadScenario(std::string_view id) {
    if (Scenario::TableTitleOf(id) == "条件") return HasRead::Get(id);
    return Scenario::IndexInChapterOf(id) < Scenario::IndexInChapterOf(GetNextID(Scenario::RouteOf(id)));
}

// The order of the candidates is a priority: the main scenario, then KL, then the other routes in
// list order, then the condition scenarios. Callers that stop at the first match depend on it.
void ScenarioData::ForEachReadable(const std::function<bool(const Scenario&)>& visit) {
    std::vector<std::string> candidates;
    // The main and KL ids come up again in the loop over NextIDs, so repeats are dropped here. The
    // linear search keeps each id at its first position, which a sorted set would lose.
    auto add = [&](std::string id) {
        if (std::find(candidates.begin(), candidates.end(), id) == candidates.end()) candidates.push_back(std::move(id));
    };
    add(NextMainID());
    if (GameState::コリベ正常()) {
        add(GetNextID("KL"));
        for (auto& id : NextIDs()) add(std::move(id));
    }
    if (!GameState::その後() && !GameState::少年ひとり()) {
        for (const auto& id : RecordSheets::IdList("リスト/-/条件")) add(id);
    }
    for (auto& id : candidates) {
        if (id.empty()) continue;
        if (Contains(id, "/")) engine::LogError("Scenario ID Contains \"/\" : " + id);
        Scenario s(std::move(id));
        // Condition scenarios marked as repeatable without limit never get a read flag from
        // EndReading, so they pass the last test again after each reading.
        if (s.category.empty() || !matchChapter(s.attr("章")) || !matchConditions(s) || HasReadScenario(s.id)) continue;
        if (visit(s)) return;
    }
}

std::vector<Scenario> ScenarioData::ReadableScenarios() {
    std::vector<Scenario> list;
    ForEachReadable([&](const Scenario& s) {
        list.push_back(s);
        return false;
    });
    return list;
}

bool ScenarioData::hasUnreadScenario() {
    bool any = false;
    // The assignment is also the visitor's answer, so the walk ends at the first readable
    // scenario.
    ForEachReadable([&](const Scenario&) { return any = true; });
    return any;
}

// Readable scenarios of other categories are passed over, even when they come first; without a
// picture book or an ending the scene stays the slum.
std::string ScenarioData::NextScene() {
    std::string scene = "スラム";
    ForEachReadable([&](const Scenario& s) {
        if (s.category != "絵本" && s.category != "エンディング") return false;
        scene = s.category;
        return true;
    });
    return scene;
}

std::optional<Scenario> ScenarioData::NextScenario(std::optional<std::string_view> timing,
                                                   std::optional<std::string_view> category) {
    const bool atShop = MapState::IsShop();
    // At a shop that equals the last place, nothing is offered for a visit, and a missing timing
    // counts as a visit. Other timings, such as a purchase, still go through.
    if ((!timing || *timing == "訪問時") && atShop && MapState::Last() == MapState::目的地()) return std::nullopt;
    // An explicit category wins; otherwise it is the shop's name, or the road when not at a shop.
    const std::string wantedCategory =
        category ? std::string(*category) : atShop ? std::string(ToName(MapState::目的地())) : std::string("ロード");
    std::string wanted(timing.value_or(""));
    // These three moments are written as no trigger in the scenario data, so they are cut out
    // before comparing: "訪問時" becomes "". A timing such as "条件達成時" stays whole and needs a
    // scenario with exactly that trigger.
    for (auto moment : {"乗車前", "移動中", "訪問時"}) wanted = RecordText::ReplaceAll(std::move(wanted), moment, "");
    std::optional<Scenario> found;
    // A picture book matches whatever the category and timing, so one that comes earlier in the
    // walk holds back the scenario that belongs to the moment.
    ForEachReadable([&](const Scenario& s) {
        // An absent trigger and an empty one both mean "no trigger".
        if (s.category == "絵本" || (s.category == wantedCategory && s.trigger().value_or("") == wanted)) {
            found = s;
            return true;
        }
        return false;
    });
    return found;
}

bool ScenarioData::HasNextScenario(std::optional<std::string_view> timing, std::optional<std::string_view> category) {
    return NextScenario(timing, category).has_value();
}

// Tries the bare timing first, then the item put in front of it: item X with timing "購入" asks for
// the trigger "X購入". When neither matches, reading is emptied as well, so an earlier pick does not
// linger.
std::optional<std::string> ScenarioData::SetNextScenario(std::optional<std::string_view> timing,
                                                         std::optional<std::string_view> item) {
    auto s = NextScenario(timing);
    if (!s && item) s = NextScenario(std::string(*item) + std::string(timing.value_or("")));
    reading = s;
    if (!reading) return std::nullopt;
    return reading->skitSheet();
}

// A set ehonPart names the sheet directly and leaves reading as it was. Finding no book also
// leaves reading alone, unlike SetNextScenario, which clears it.
std::optional<std::string> ScenarioData::SetEhon() {
    if (ehonPart) return "絵本/ID/" + *ehonPart;
    std::optional<Scenario> found;
    ForEachReadable([&](const Scenario& s) {
        if (s.category != "絵本") return false;
        found = s;
        return true;
    });
    if (!found) return std::nullopt;
    reading = std::move(found);
    return reading->skitSheet();
}

// Gives the first line that is not the clerk's, without the boy's prefix: from "店員：A" followed by
// "少年：B" the result is "B".
std::optional<std::string> ScenarioData::SceneState() {
    auto s = NextScenario(std::nullopt, std::nullopt);
    if (!s || !s->initialState()) return std::nullopt;
    for (const auto& line : RecordText::Split(*s->initialState(), "\n")) {
        if (RecordText::StartsWith(line, "店員：")) continue;
        return RecordText::ReplaceAll(line, "少年：", "");
    }
    return std::nullopt;
}

// The visit comes before the condition trigger. If the visit lookup is refused because the shop
// equals the last place, the second lookup can still find a scenario.
std::optional<std::string> ScenarioData::ShopState(std::string_view shop) {
    auto s = NextScenario(std::string_view("訪問時"), shop);
    if (!s) s = NextScenario(std::string_view("条件達成時"), shop);
    if (!s) return std::nullopt;
    return s->initialState();
}

bool ScenarioData::CanUnlock(std::string_view id) { return matchConditions(Scenario(std::string(id))); }

// A scenario without a condition has no parts and so holds, even while the memory is lost, because
// the memory rule in matchCondition is applied per part.
bool ScenarioData::matchConditions(const Scenario& scenario) {
    const std::string cond = scenario.condition().value_or("");
    for (const auto& part : ScenarioCondition::Split(cond))
        if (!matchCondition(part, scenario)) return false;
    return true;
}

bool ScenarioData::matchCondition(std::string_view part, const Scenario& scenario) {
    using K = ScenarioCondition::Kind;
    const auto p = ScenarioCondition::Parse(part);
    const bool noMemory = GameState::コリベ記憶なし();
    // While her memory is lost only "コリベ記憶なし" holds; otherwise it never does.
    if (noMemory || p.kind == K::コリベ記憶なし) return noMemory && p.kind == K::コリベ記憶なし;
    switch (p.kind) {
        case K::Deru: return PlayerData::Deru() >= p.number;
        case K::Has: return ItemData::Has::Get(p.operand);
        case K::Lacks: return !ItemData::Has::Get(p.operand);
        case K::Sold: return ItemData::HasSold::Get(p.operand, std::string_view(scenario.category));
        case K::Read: return HasReadScenario(p.operand);
        case K::Unread: return !HasReadScenario(p.operand);
        case K::Unlocked: {
            const auto ids = NextIDs();
            return std::find(ids.begin(), ids.end(), p.operand) != ids.end();
        }
        case K::Sales: return ShopData::GetSales() >= scenario.salesCondition();
        case K::Arrived: return MapState::IsShop() && ToName(MapState::目的地()) == p.operand;
        case K::Endings: return HasReadEnding::Count() >= p.number;
        // Reached by unknown parts and by bad endings in 読, so a misspelt condition keeps its
        // scenario unreadable instead of opening it.
        default: return false;
    }
}

// No text fits any chapter. A plain text needs only to occur in the chapter name, so "三章" fits the
// name "三章B". With "以外" the rest is compared with the whole name: "三章B以外" fails only in "三章B".
bool ScenarioData::matchChapter(std::optional<std::string_view> text) {
    if (!text || text->empty()) return true;
    const std::string chapter = ChapterName();
    if (EndsWith(*text, "以外")) return RecordText::DropSuffix(*text, "以外") != chapter;
    return Contains(chapter, *text);
}

std::optional<std::string> ScenarioData::ReadingId() {
    if (!reading) return std::nullopt;
    return reading->id;
}

std::optional<std::string> ScenarioData::PostAction() {
    if (!reading) return std::nullopt;
    return reading->attr("後");
}

bool ScenarioData::IsEnding() { return reading && reading->isEnding(); }

// --- read lists -----------------------------------------------------------------------------------------

bool ScenarioData::HasRead::Get(std::string_view id) { return RecordStore::Flag(Key, id); }

void ScenarioData::HasRead::Set(std::string_view id, bool value) {
    RecordStore::SetFlag(Key, id, value);
    MapState::Reset();
}

bool ScenarioData::HasReadEnding::Get(std::string_view name) { return RecordStore::Flag(Key, name); }

void ScenarioData::HasReadEnding::Set(std::string_view name, bool value) {
    // Cleared first, so an ending reached again moves to the end of the list.
    RecordStore::SetFlag(Key, name, !value);
    RecordStore::SetFlag(Key, name, value);
    if (!value) return;
    if (name == "エンドC") GameState::Setクリア済み(true);
    // The cleared flag set here keeps a second arrival at this ending from unlocking the tablet
    // again.
    if (name == "エンドBtS" && !GameState::BtSクリア済み()) {
        GameState::Setタブレット解放(true);
        GameState::SetBtSクリア済み(true);
    }
}

int ScenarioData::HasReadEnding::Count() { return static_cast<int>(RecordStore::FlagMembers(Key).size()); }

// Reads the order of the list, which Set maintains by moving a repeated ending to the back. A
// alone or B then A gives true; A then B, or no A at all, gives false.
bool ScenarioData::HasReadEnding::PostEndA() {
    const auto list = RecordStore::FlagMembers(Key);
    auto a = std::find(list.begin(), list.end(), "エンドA");
    auto b = std::find(list.begin(), list.end(), "エンドB");
    if (a == list.end()) return false;
    return b == list.end() || b < a;
}

// --- commands -------------------------------------------------------------------------------------------

void ScenarioData::SetNextID(std::string_view id) {
    const std::string route = Scenario::RouteOf(id);
    // Must be asked before the list changes; comparing it with the answer after the replacement
    // shows whether this very call started the mission.
    const bool startedBefore = ShopData::MissionStarted(route);
    RecordStore::Replace(nextIdsKey, GetNextID(route), id);
    if (!startedBefore && ShopData::MissionStarted(route)) {
        // A route whose mission has just started goes to the end of the list.
        RecordStore::SetFlag(nextIdsKey, id, false);
        RecordStore::SetFlag(nextIdsKey, id, true);
    }
    Analytics("FunnelStep", "Step", id);
}

// Ids joined by "/" are alternatives, of which one is set. A single id is set even when its
// condition fails, because the given text is the starting choice.
void ScenarioData::UnlockNextID(std::string_view ids) {
    std::string chosen(ids);
    for (const auto& id : RecordText::Split(ids, "/"))
        if (matchConditions(Scenario(id))) chosen = id;  // the last one that holds
    // Taken before SetNextID, since a new main id changes what chapter() answers.
    const 章 before = chapter();
    SetNextID(chosen);
    if (chapter() != before) {
        OnChapterChanged();
        Analytics("ChapterEnd", "Chapter", ToName(before));
        Analytics("ChapterEnd", "ChapterLevel", std::to_string(static_cast<int>(before)));
    }
    GameState::Reset();
}

void ScenarioData::EndReading() {
    if (!reading) return;
    // Taken out of reading before anything else runs, so the nested EndReading at the end can put
    // its own scenario there.
    const Scenario s = std::move(*reading);
    reading.reset();
    // Taken now: a chapter change or an ending on the way removes save entries, and the data-reset
    // notice that follows clears the transient state, which would drop the scenario to finish with this one.
    const std::optional<std::string> extra = additionalScenario;
    Analytics("FunnelStep", "Step", s.id + "_End");
    // Main scenarios report their row in the main order list instead of the index in the chapter.
    // A negative level is not reported.
    int level = s.indexInChapter();
    if (s.isMain()) {
        level = RecordSheets::RowIndex("リスト" + s.sheetSuffix() + "/メインシナリオ", s.id, "ID");
    }
    if (level >= 0) Analytics("ScenarioEnd", "Scenario" + s.routeID, std::to_string(level));
    // A condition scenario belongs to no route, so it gets a read flag instead of moving one on,
    // unless its attributes allow unlimited repeats.
    if (s.tableTitle != "条件") {
        UnlockNextID(s.nextScenario().value_or(""));
    } else if (s.attr("仕様") != std::optional<std::string>("回数無制限")) {
        HasRead::Set(s.id, true);
    }
    if (auto unlocks = s.attr("解放")) {
        // Here "/" separates ids that are all unlocked, one call each, whereas in the
        // next-scenario text above it separates alternatives.
        for (const auto& id : RecordText::Split(*unlocks, "/")) UnlockNextID(id);
    }
    const auto setting = s.attr("設定");
    MapState::Set(setting ? std::optional<std::string_view>(*setting) : std::nullopt);
    // Runs after the scenario's own unlocks, so a main id set by GameEnd replaces the one they
    // set.
    if (s.isEnding()) GameEnd(s.attr("ENDING", ""));
    if (extra) {
        // Cleared before the nested call, which would otherwise pick up the same id again and
        // never end.
        additionalScenario.reset();
        EndReading(*extra);
    }
}

void ScenarioData::EndReading(std::string_view id) {
    reading = Scenario(std::string(id));
    EndReading();
}

// Finishes the route's next scenario without playing it, with the same consequences as a real
// reading.
void ScenarioData::GoToNextID(std::string_view route) {
    reading = GetNextScenario(route);
    EndReading();
}

// Only a route that is in the middle of its story jumps to its end: FL, for example, goes to
// "FL-NE-1". A name without a route does nothing.
void ScenarioData::GoToEnd(std::string_view shop) {
    auto route = ShopData::Shop2ID(shop);
    if (!route) return;
    const Scenario next = GetNextScenario(*route);
    if (next.inMiddle()) UnlockNextID(next.routeID + "-NE-1");
}

void ScenarioData::GameEnd(std::string_view endTitle) {
    // Has to come first, because the choice of the next loop below counts the ending just reached:
    // with B already held, reaching A leads to "3章C-1".
    HasReadEnding::Set(endTitle, true);
    for (const auto& id : RecordStore::FlagMembers(HasRead::Key)) {
        if (Scenario(id).attr("仕様") == std::optional<std::string>("周回で既読リセット")) HasRead::Set(id, false);
    }
    const 章 now = chapter();
    // In these two chapters no new loop begins, so the main id, the bag and the purchases stay as
    // they are.
    if (now != 章::エンドC章 && now != 章::BtS章) {
        UnlockNextID(HasReadEnding::Get("エンドA") && HasReadEnding::Get("エンドB") ? "3章C-1" : "3章B-1");
        ItemData::Has::Clear();
        ItemData::HasBought::Set("通行証A", false);
        ItemData::HasBought::Set("アトリエ", false);
    }
    Analytics("ScenarioEnd", "Ending", endTitle);
}

void ScenarioData::Restart(int chapterNumber) {
    RecordStore::ResetMainGame();
    std::string ids;
    switch (chapterNumber) {
        case -1: ids = "BtS章-1,FL-IF-1,MS-IF-1,CF-IF-1,AL-IF-1,BK-IF-1"; break;
        case 1: ids = "1章-1"; break;
        case 2: ids = "2章-1"; break;
        case 3: ids = "3章A-1"; break;
        case 4: ids = "3章C-1"; break;
        default: break;
    }
    RecordStore::SaveList(nextIdsKey, RecordText::SplitNonEmptyText(ids, ","));
    if (chapterNumber == -1) PlayerData::SetDeru(static_cast<int>(RecordSheets::Number("デル初期値", "BtS章")));
    // Starts the mission routes at their first scenario, FL at "FL-1" for instance. AL is left out
    // and gets its own id below from chapter number 3 on.
    if (chapterNumber >= 2) {
        for (auto id : GameState::MissionID())
            if (id != "AL") SetNextID(std::string(id) + "-1");
    }
    if (chapterNumber >= 3) {
        // Comes after the loop above, so BK ends on "BK-2" even if the loop has set "BK-1".
        for (auto id : {"AL-1-1", "BK-2", "KL-END"}) SetNextID(id);
        PlayerData::SetDeru(static_cast<int>(RecordSheets::Number("デル初期値", "三章(クリア後)")));
        // "3章C-1" is otherwise reached through GameEnd only with both endings held, so a direct
        // start there records them too.
        if (chapterNumber == 4) {
            HasReadEnding::Set("エンドA", true);
            HasReadEnding::Set("エンドB", true);
        }
    }
    Brinwick::Debug::RebuildMenu();
}

// Relies on the list already holding the new main id, as UnlockNextID ensures. Money is set only
// on entering the two chapters that GameEnd loops back to; elsewhere the player keeps the current
// amount.
void ScenarioData::OnChapterChanged() {
    DroneTimers::SkipReset();
    DroneTimers::FeverReset();
    ScavengeState::ResetStock();
    const 章 now = chapter();
    if (now == 章::三章B || now == 章::三章C)
        PlayerData::SetDeru(static_cast<int>(RecordSheets::Number("デル初期値", ToName(now))));
}

void ScenarioData::Reset() {
    reading.reset();
    ehonPart.reset();
    additionalScenario.reset();
}

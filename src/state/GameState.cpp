/*
 * Answers questions about the player's progress, mostly by comparing the current goal, the chapter
 * and the next scenario ids with fixed texts. Goal is the hub: it is computed once from the
 * chapter's list sheet and then kept, so whoever changes the progression must call Reset before
 * the tests built on it see the change. The meta flags bypass that cache and go straight to the
 * record store. The goal texts compared here must match the sheet's titles letter by letter.
 */
#include "state/GameState.h"

#include <optional>
#include <vector>

#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/RecordSheets.h"
#include "state/RecordStore.h"
#include "state/RecordText.h"
#include "state/ShopData.h"
#include "story/ScenarioData.h"

using RecordText::StartsWith;

namespace {

// No value means not computed yet; an empty string is a computed result meaning there is no goal.
std::optional<std::string>& CachedGoal() {
    static std::optional<std::string> goal;
    return goal;
}

bool Meta(std::string_view member) { return RecordStore::Flag(GameState::KeyMeta, member); }
void SetMeta(std::string_view member, bool value) { RecordStore::SetFlag(GameState::KeyMeta, member, value); }

// Finds the row of the next main scenario and walks up to the nearest row of category 目標. With
// goals in rows 0 and 4 and the next scenario in row 6, the title of row 4 is the goal.
std::string ComputeGoal() {
    const 章 chapter = ScenarioData::chapter();
    if (chapter == 章::BtS章) return {};
    const std::string sheet = "リスト/-/" + std::string(ToName(chapter));
    auto categories = RecordSheets::Column(sheet, "カテゴリ");
    auto titles = RecordSheets::Column(sheet, "タイトル");
    if (!categories || !titles) return {};
    const std::string next = ScenarioData::NextMainID();
    // An id ending in "-END" starts at the chapter's last row, so the last goal stays in force
    // when the chapter's scenarios are through.
    int row = RecordText::EndsWith(next, "-END") ? static_cast<int>(categories->size()) - 1
                                                 : RecordSheets::RowIndex(sheet, next, "ID");
    // A negative row, from an empty sheet or an id without a row, skips the loop and gives no
    // goal.
    for (; row >= 0; --row) {
        const auto r = static_cast<std::size_t>(row);
        if (r < categories->size() && (*categories)[r] == "目標") return r < titles->size() ? (*titles)[r] : std::string{};
    }
    return {};
}

}  // namespace

bool GameState::レビュー済み() { return Meta("Review1"); }
void GameState::Setレビュー済み(bool value) { SetMeta("Review1", value); }
bool GameState::クリア済み() { return Meta("GameClear"); }
void GameState::Setクリア済み(bool value) { SetMeta("GameClear", value); }
bool GameState::BtSクリア済み() { return Meta("BtSClear"); }
void GameState::SetBtSクリア済み(bool value) { SetMeta("BtSClear", value); }
bool GameState::タブレット解放() { return Meta("UnlockTablet"); }
void GameState::Setタブレット解放(bool value) { SetMeta("UnlockTablet", value); }
bool GameState::アイテム図鑑シェア() { return Meta("ItemComplete"); }
void GameState::Setアイテム図鑑シェア(bool value) { SetMeta("ItemComplete", value); }
bool GameState::アイテム図鑑シェア済み() { return Meta("ItemCompleteDone"); }
void GameState::Setアイテム図鑑シェア済み(bool value) { SetMeta("ItemCompleteDone", value); }

bool GameState::その後() { return ScenarioData::ExistsInNextIDs("BtS章"); }
// その後 looks at the next ids only, so the cleared flag keeps this true once the after-story has
// nothing left to read.
bool GameState::BtS開始済み() { return BtSクリア済み() || その後(); }

std::string GameState::Goal() {
    auto& cached = CachedGoal();
    if (cached) return *cached;
    cached = std::string{};  // cached before computing, so a nested ask during the computation sees no goal
    cached = ComputeGoal();
    return *cached;
}

std::string GameState::GoalPage() {
    const std::string goal = Goal();
    // The page is the text before the first dot: "b.初スカベンジ" gives "b". A goal without a dot, such
    // as "[T]買う", is returned whole.
    std::string page = goal.substr(0, goal.find('.'));
    if (コリベミッション中()) {
        auto index = ShopData::HintPageIndex();
        // During this mission the page gets the hint's index, as in "c_" plus the index; without a
        // hint it falls back to page "b".
        return index ? page + "_" + *index : std::string("b");
    }
    return page;
}

bool GameState::IsTutorial() { return StartsWith(Goal(), "[T]"); }
bool GameState::空き缶チュートリアル() { return Goal() == "[T]空き缶"; }
bool GameState::スカベンジ初回() { return Goal() == "b.初スカベンジ"; }
bool GameState::コリベミッション中() { return Goal() == "c.コリベミッション"; }
bool GameState::少年ひとり() {
    const std::string goal = Goal();
    return goal == "d.充電器を探さないと" || goal == "x.少年ひとり";
}
bool GameState::コリベ記憶なし() { return Goal() == "f.コリベの記憶を戻したい"; }
bool GameState::コリベ正常() { return !少年ひとり() && !コリベ記憶なし(); }
bool GameState::なんでも屋未登場() { return ScenarioData::chapter() == 章::一章; }
bool GameState::スカベンジ回数カウント中() {
    const std::string lv = ShopData::MissionLV("AL");
    return lv == "2-1" || lv == "3-1";
}

// Judges the shop the player is heading for. In chapter one the answer depends on the shop alone;
// later either the story state names the absence, as in "花屋不在", or the shop's next mission
// scenario carries 仕様 "不在".
bool GameState::店員不在() {
    const 店舗 shop = MapState::目的地();
    if (ScenarioData::chapter() == 章::一章) return shop == 店舗::なんでも屋;
    const std::string shopName(ToName(shop));
    if (ScenarioData::StoryState() == shopName + "不在") return true;
    auto id = ShopData::Shop2ID(shopName);
    // A scenario without the attribute compares unequal, so the clerk counts as present.
    if (id && IsMissionID(*id)) return ScenarioData::GetNextScenario(*id).attr("仕様") == std::optional<std::string>("不在");
    return false;
}

bool GameState::IsGrownBoy() { return その後() || ScenarioData::chapter() == 章::三章C; }
bool GameState::isEpilogue() { return ScenarioData::chapter() == 章::エンドC章; }
bool GameState::HasEnded() {
    const std::string next = ScenarioData::NextMainID();
    return next == "エンドC章-END" || next == "BtS章-END";
}

const std::array<std::string_view, 5>& GameState::MissionID() {
    static constexpr std::array<std::string_view, 5> ids = {"FL", "MS", "AL", "BK", "CF"};
    return ids;
}

bool GameState::IsMissionID(std::string_view id) {
    for (auto m : MissionID())
        if (m == id) return true;
    return false;
}

// Fills two lists from the goal and lets enabled win over disabled; whatever is in neither list is
// allowed outside the tutorial and refused inside it. With the goal "[T]買う", "買う" is allowed, "売る"
// is refused, and "出る" is allowed once the tutorial item has been bought.
bool GameState::機能有効(std::string_view function) {
    if (その後()) return true;
    std::vector<std::string_view> enabled, disabled;
    const std::string goal = Goal();
    if (goal == "[T]空き缶") {
        enabled.push_back("空き缶");
    } else if (goal == "[T]買う") {
        enabled.push_back("買う");
        if (ItemData::HasBought::Get(チュートリアルアイテム)) enabled.push_back("出る");
    } else if (goal == "[T]売る") {
        enabled.push_back("売る");
    } else if (goal == "b.初スカベンジ") {
        // Leaving is blocked until the bag holds the item this goal asks for; the other functions
        // stay usable.
        if (!ItemData::Has::Get(チュートリアルアイテム_スカベンジ)) disabled.push_back("出る");
    } else if (goal == "d.充電器を探さないと") {
        if (!ItemData::Has::Get("充電器")) disabled.push_back("出る");
    }
    if (function == "ドローン" && (少年ひとり() || コリベ記憶なし())) disabled.push_back("ドローン");
    auto in = [&](const std::vector<std::string_view>& list) {
        for (auto f : list)
            if (f == function) return true;
        return false;
    };
    if (in(enabled)) return true;
    if (in(disabled)) return false;
    return !IsTutorial();
}

bool GameState::訪問済み(店舗 shop) {
    // The after-story opens every place, whichever scenarios have been read.
    if (その後()) return true;
    switch (shop) {
        case 店舗::花屋: return ScenarioData::HasReadScenario("1章-6");
        case 店舗::音楽屋: return ScenarioData::HasReadScenario("1章-9");
        // Either scenario is enough, since the place can be reached by both routes.
        case 店舗::なんでも屋: return ScenarioData::HasReadScenario("OT-3") || ScenarioData::HasReadScenario("2章-3");
        case 店舗::本屋: return ScenarioData::HasReadScenario("OT-5") || ScenarioData::HasReadScenario("BK-1");
        case 店舗::カフェ: return ScenarioData::HasReadScenario("CF-1");
        default: return true;
    }
}

bool GameState::訪問済み(std::string_view shopName) {
    auto shop = 店舗FromName(shopName);
    // A name that is no place has no story gate, like the bicycle shop.
    return shop ? 訪問済み(*shop) : true;
}

void GameState::送信機会話終了() {
    const auto ids = ScenarioData::NextIDs();
    // The scenario is ended only if it is among the next ids and the item is in the bag; otherwise
    // the call changes nothing.
    bool holds = false;
    for (const auto& id : ids) holds = holds || id == "MS-IF-2";
    if (holds && ItemData::Has::Get("送信機")) ScenarioData::EndReading("MS-IF-2");
}

void GameState::InitMode() {
    // Only ever sets the flag, so a flag from an earlier game survives when the ending is not
    // recorded as read.
    if (ScenarioData::HasReadEnding::Get("エンドC")) Setクリア済み(true);
}

void GameState::Reset() {
    // The goal is dropped before the listeners run, so a listener that asks for it gets a fresh
    // one.
    CachedGoal().reset();
    MapState::Reset();
    _onStatusChanged.Raise();
}

engine::HandlerId GameState::AddListener(std::function<void()> action) { return _onStatusChanged.Add(std::move(action)); }
void GameState::RemoveListener(engine::HandlerId id) { _onStatusChanged.Remove(id); }


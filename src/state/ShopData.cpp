/*
 * Answers how far each shop's route has progressed, what has been sold there, which hints to show
 * and whether an item may appear for sale. Levels come from the route's next scenario as text such
 * as "2-1", which Convert2Int turns into a pair for comparison. Hints and 商品追加 build on those
 * levels and on scenario state, and both switch to separate rules once GameState::その後() holds.
 * Only the sales totals are written here, through RecordStore.
 */
#include "state/ShopData.h"

#include "state/AppearanceCondition.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/RecordSheets.h"
#include "state/RecordStore.h"
#include "state/RecordText.h"
#include "story/ScenarioData.h"

namespace {

struct RouteShop {
    std::string_view shop;
    std::string_view id;
};
// Both lookup directions scan this table, so names and ids must each stay unique. A shop without a
// row has no route id and therefore no hint.
constexpr RouteShop kRoutes[] = {
    {"花屋", "FL"}, {"音楽屋", "MS"}, {"なんでも屋", "AL"},
    {"本屋", "BK"}, {"カフェ", "CF"}, {"コリベ", "KL"},
};

// The minor part counts only when the majors are equal: {2, 0} satisfies {1, 3}, while {1, 2} does
// not.
bool AtLeast(const std::array<int, 2>& have, const std::array<int, 2>& need) {
    return have[0] == need[0] ? have[1] >= need[1] : have[0] >= need[0];
}

}  // namespace

std::optional<std::string> ShopData::Shop2ID(std::string_view shopName) {
    for (const auto& r : kRoutes)
        if (r.shop == shopName) return std::string(r.id);
    return std::nullopt;
}

std::optional<std::string> ShopData::Shop2ID(店舗 shop) {
    return Shop2ID(ToName(shop));
}

std::optional<std::string> ShopData::ID2Shop(std::string_view id) {
    for (const auto& r : kRoutes)
        if (r.id == id) return std::string(r.shop);
    return std::nullopt;
}

int ShopData::GetSales() {
    return GetSales(MapState::目的地());
}
int ShopData::GetSales(std::string_view shopName) {
    return RecordStore::MapInt(KeySales, shopName);
}
int ShopData::GetSales(店舗 shop) {
    return GetSales(ToName(shop));
}
void ShopData::SetSales(std::string_view shopName, int totalSales) {
    RecordStore::SetMapInt(KeySales, shopName, totalSales);
}
void ShopData::AddSales(std::string_view shopName, int addSales) {
    SetSales(shopName, GetSales(shopName) + addSales);
}

// Sales still needed for the next "FL" scenario: a condition of 500 with 320 sold gives 180. It is
// zero or negative once the condition is met.
int ShopData::GetFlowersSalesGap() {
    return ScenarioData::GetNextScenario("FL").salesCondition() - GetSales(店舗::花屋);
}

std::string ShopData::MissionLV(std::string_view route) {
    const Scenario next = ScenarioData::GetNextScenario(route);
    // This level has no dash, so Convert2Int reads it as {0, 0}.
    if (next.isNormalEnd()) return "0";
    return next.attr("ミッションLV", InitialLV);
}

std::array<int, 2> ShopData::Convert2Int(std::string_view lv) {
    // A level that is not made of integers is a fault of the scenario data; its parts read as 0.
    const std::size_t dash = lv.find('-');
    const int major = RecordText::ParseInt(lv.substr(0, dash)).value_or(0);
    const int minor =
        dash == std::string_view::npos ? 0 : RecordText::ParseInt(lv.substr(dash + 1)).value_or(0);
    return {major, minor};
}

std::array<int, 2> ShopData::MissionLV_R(std::string_view route) {
    return Convert2Int(MissionLV(route));
}
std::array<int, 2> ShopData::MissionLV_S(店舗 shop) {
    return MissionLVByShop(ToName(shop));
}
std::array<int, 2> ShopData::MissionLVByShop(std::string_view shopName) {
    return MissionLV_R(Shop2ID(shopName).value_or(""));
}

// In the その後 state the level is not consulted; a route counts as started only while its next
// scenario is in the middle.
bool ShopData::MissionStarted(std::string_view route) {
    if (GameState::その後()) return ScenarioData::GetNextScenario(route).inMiddle();
    return MissionLV(route) != InitialLV;
}

bool ShopData::MissionCompleted(std::string_view route) {
    // "4-0" counts as completed and "3-3" does not.
    return MissionLV_R(route)[0] > 3;
}

// Each pair is a shop name and a hint key such as "LV2-1", not the hint text. The text is looked
// up only to leave out keys for which the sheet has nothing to show.
std::vector<std::pair<std::string, std::string>> ShopData::Hints() {
    std::vector<std::pair<std::string, std::string>> hints;
    for (const auto& route : ScenarioData::MissionList()) {
        if (route == "Main" || route == "KL") continue;
        // A request that its chapter does not allow yet is not shown: the player could not act on it.
        if (!ScenarioData::matchChapter(ScenarioData::GetNextScenario(route).attr("章"))) continue;
        auto hint = Hint(route);
        auto shop = ID2Shop(route);
        if (!hint || !shop) continue;
        if (hint->empty()) continue;
        const auto text = RecordSheets::Data("ヒント", *hint, *shop);
        if (text && !text->empty()) hints.emplace_back(*shop, *hint);
    }
    return hints;
}

std::optional<std::string> ShopData::Hint(std::string_view route) {
    auto shop = ID2Shop(route);
    if (!shop) return std::nullopt;
    return GameState::その後() ? HintBtS(*shop) : HintNormal(*shop);
}

std::optional<std::string> ShopData::HintNormal(std::string_view shopName) {
    auto route = Shop2ID(shopName);
    if (!route) return std::nullopt;
    std::string lv = MissionLV(*route);
    // A waiting bookshop scenario selects the second hint of the level: "2-1" becomes "2-2", and
    // the key "LV2-2".
    if (shopName == "本屋" && ScenarioData::HasNextScenario(std::nullopt, std::string_view("本屋")))
        lv = RecordText::ReplaceAll(lv, "-1", "-2");
    return "LV" + lv;
}

std::optional<std::string> ShopData::HintBtS(std::string_view shopName) {
    auto route = Shop2ID(shopName);
    // Outside a running route there is no hint at all, so Hints skips the shop.
    if (!route || !ScenarioData::GetNextScenario(*route).inMiddle()) return std::nullopt;
    if (shopName == "本屋" && ScenarioData::CanUnlock("BK-IF-2")) return std::string("LV-BtS2");
    return std::string("LV-BtS1");
}

// Folds the "KL" level into the pages that exist: 1-0 and 1-1 give "1-1", 1-2 and 1-3 give "1-2",
// and 1-4 upwards gives "1-4". For majors 2 and 3 the minor only chooses between two pages, so 2-3
// gives "2-2". Majors 4 and 5 share one page; other majors have none.
std::optional<std::string> ShopData::HintPageIndex() {
    if (!ScenarioData::HasReadScenario("AL-1")) return std::nullopt;
    const auto [major, minor] = MissionLV_R("KL");
    if (major == 1) {
        if (minor < 0) return std::nullopt;
        if (minor <= 1) return std::string("1-1");
        if (minor <= 3) return std::string("1-2");
        return std::string("1-4");
    }
    if (major == 2 || major == 3) return std::to_string(major) + (minor <= 1 ? "-1" : "-2");
    if (major == 4 || major == 5) return std::string("4");
    return std::nullopt;
}

bool ShopData::商品追加(std::string_view item, 店舗 shop) {
    return 商品追加(item, ToName(shop));
}

bool ShopData::商品追加(std::string_view item, std::string_view /*shopName: does not change the answer*/) {
    const auto cond = AppearanceCondition::Parse(
        RecordSheets::Data(ItemData::Sheet, item, "購入/登場条件", ItemData::KeyColumn).value_or(""));
    using Kind = AppearanceCondition::Kind;
    // An item with no condition is never offered, in either game state.
    if (cond.kind == Kind::Empty) return false;
    if (GameState::その後()) {
        // Here every condition except a BtS one counts as met, without looking at levels or
        // chapters; a BtS condition needs just one of its ids among the next scenarios.
        if (cond.kind != Kind::BtS) return true;
        for (const auto& id : cond.btsIds)
            if (ScenarioData::ExistsInNextIDs(id)) return true;
        return false;
    }
    switch (cond.kind) {
        case Kind::BtS:
            return false;
        case Kind::Random:
            return true;
        case Kind::RouteLevel:
            return AtLeast(MissionLV_R(cond.route), Convert2Int(cond.levelText));
        default:
            break;
    }
    const std::string chapter(ToName(ScenarioData::chapter()));
    bool answer = false;
    // Terms are applied in order, not joined by "and": a Read or Unread term overwrites the answer
    // so far, while a Chapter term can only raise it to true. A matching Chapter followed by an
    // unread Read term gives false; the reverse order gives true. With no terms the answer stays
    // false.
    for (const auto& term : cond.terms) {
        using T = AppearanceCondition::Term::Kind;
        switch (term.kind) {
            case T::Read:
                // This break leaves only the switch, so a term for another chapter keeps the
                // earlier answer and the loop goes on.
                if (!term.chapter.empty() && term.chapter != chapter) break;  // restricted to another chapter
                answer = ScenarioData::HasReadScenario(term.id);
                break;
            case T::Unread:
                answer = !ScenarioData::HasReadScenario(term.id);
                break;
            case T::Chapter:
                if (term.text == chapter) answer = true;
                break;
        }
    }
    return answer;
}

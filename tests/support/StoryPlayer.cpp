/*
 * Plays the story without a screen, on the game's own rules and global state. Choices lists the
 * actions open now and Do carries one out, while Errand plans a chain of them to get one scenario
 * read. Play is the core: it reads a due scenario, applies its item rows and follow-up actions,
 * and may lead on through Post and Books to AtShop or Road and so to further scenes. A single call
 * can therefore move the player, which is why callers check the place again afterwards. Drop
 * follows state changes so that the next question is answered from the new records.
 */
#include "support/StoryPlayer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "masterdata/BrinwickGss.h"
#include "masterdata/GssDataHelper.h"
#include "masterdata/GssObject.h"
#include "platform/Random.h"
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/MoveState.h"
#include "state/PlayerData.h"
#include "state/RecordSheets.h"
#include "state/RecordText.h"
#include "state/ScavengeState.h"
#include "state/ShopData.h"
#include "story/BuyRules.h"
#include "story/DestinationRules.h"
#include "story/LeaveRules.h"
#include "story/ScavengeRules.h"
#include "story/ScenarioCondition.h"
#include "story/ScenarioData.h"
#include "story/SellRules.h"
#include "story/ShopButtonRules.h"
#include "text/SlumText.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using RecordText::EndsWith;
using RecordText::StartsWith;

// Cuts by byte length without checking the ending, so the caller must know that s ends with it or
// with another ending of the same length.
std::string DropEnd(const std::string& s, std::string_view end) { return s.substr(0, s.size() - end.size()); }

// The order counts: Choices lists destinations in it, and Errand takes its detour to the first
// other place that can be reached.
constexpr 店舗 kPlaces[] = {店舗::花屋, 店舗::音楽屋, 店舗::なんでも屋, 店舗::本屋,
                            店舗::カフェ, 店舗::自転車屋, 店舗::ゴミ山, 店舗::門};

// Every listed scenario's 仕様 attributes: (category, attributes text).
struct Listed {
    std::string category, attrs;
};
// Collected once, on the first call, so the master data must be installed before then; workbooks
// set later are not seen. Tables lacking either column are passed over, and the shorter column
// limits the pairs.
const std::vector<Listed>& AllListed() {
    static const std::vector<Listed> all = [] {
        std::vector<Listed> out;
        for (const auto& wb : GssDataHelper::Workbooks()) {
            for (const auto& table : wb->GetTableList()) {
                if (!StartsWith(table, "リスト/-/") && !StartsWith(table, "リスト_BtS/-/")) continue;
                const auto cats = Brinwick::Gss::GetColumn(table, "カテゴリ");
                const auto attrs = Brinwick::Gss::GetColumn(table, "仕様");
                if (!cats || !attrs) continue;
                for (size_t i = 0; i < cats->size() && i < attrs->size(); ++i) out.push_back(Listed{(*cats)[i], (*attrs)[i]});
            }
        }
        return out;
    }();
    return all;
}

// Finds the first line of the form name：value and returns the value. A missing attribute and an
// empty one both give an empty string.
std::string Attr(const std::string& attrs, std::string_view name) {
    for (const auto& line : RecordText::Split(attrs, "\n")) {
        if (StartsWith(line, std::string(name) + "：")) return line.substr(name.size() + std::string("：").size());
    }
    return "";
}

}  // namespace

std::string StoryPlayer::Action::Text() const {
    switch (kind) {
        case Kind::Go: return "go " + std::string(ToName(place));
        case Kind::Leave: return "leave " + std::string(ToName(place));
        case Kind::Buy: return "buy " + item;
        case Kind::Sell: return "sell " + item;
        case Kind::Dig: return "dig";
        case Kind::Trade: return "trade at " + std::string(ToName(place)) + " to " + std::to_string(amount);
        case Kind::Earn: return "earn to " + std::to_string(amount);
        case Kind::Arrive: return "ride on to " + std::string(ToName(place));
    }
    return "";
}

void StoryPlayer::Drop() {
    // What follows the records; the caches derived from the master data stay, since it never changes here.
    ScenarioData::Reset();
    GameState::Reset();
    // The riding speed is kept apart from the two resets above and has to be cleared as well.
    MoveState::ResetSpeed();
}

// Gathers the items whose possession, absence or sale a listed scenario asks for, and those whose
// purchase triggers one. A bare 購入 names no item and is left out, as are names ItemData does not
// know. The set makes the list sorted and free of duplicates.
const std::vector<std::string>& StoryPlayer::WantedItems() {
    static const std::vector<std::string> items = [] {
        std::set<std::string> out;
        for (const auto& l : AllListed()) {
            for (const auto& part : ScenarioCondition::Split(Attr(l.attrs, "条件"))) {
                const auto p = ScenarioCondition::Parse(part);
                using K = ScenarioCondition::Kind;
                if (p.kind == K::Has || p.kind == K::Lacks || p.kind == K::Sold) out.insert(p.operand);
            }
            const std::string trigger = Attr(l.attrs, "契機");
            if (EndsWith(trigger, "購入") && trigger != "購入") out.insert(DropEnd(trigger, "購入"));
        }
        std::vector<std::string> v;
        for (const auto& item : out)
            if (ItemData::Contains(item)) v.push_back(item);
        return v;
    }();
    return items;
}

// Zero, the amounts in money conditions and the prices of wanted items, in ascending order as
// Floor and Choices need them. Do rounds money down to these, so an amount the story compares with
// must be among them.
const std::vector<int>& StoryPlayer::MoneyMarks() {
    static const std::vector<int> marks = [] {
        std::set<int> out{0};
        for (const auto& l : AllListed()) {
            for (const auto& part : ScenarioCondition::Split(Attr(l.attrs, "条件"))) {
                const auto p = ScenarioCondition::Parse(part);
                if (p.kind == ScenarioCondition::Kind::Deru) out.insert(p.number);
            }
        }
        for (const auto& item : WantedItems())
            if (ItemData::Price(item) > 0) out.insert(ItemData::Price(item));
        return std::vector<int>(out.begin(), out.end());
    }();
    return marks;
}

// Zero and the amounts of conditions that begin with 売上, for all shops together. For example
// 売上500デル loses both words and leaves 500; the remainder must start with a number, or std::stoi
// throws.
const std::vector<int>& StoryPlayer::SalesMarks() {
    static const std::vector<int> marks = [] {
        std::set<int> out{0};
        for (const auto& l : AllListed()) {
            const std::string cond = Attr(l.attrs, "条件");
            if (StartsWith(cond, "売上")) out.insert(std::stoi(RecordText::ReplaceAll(RecordText::ReplaceAll(cond, "売上", ""), "デル", "")));
        }
        return std::vector<int>(out.begin(), out.end());
    }();
    return marks;
}

// Tells whether having read this scenario can change a later answer: some scenario condition or an
// item's 購入/登場条件 names it, or its id begins with SP-.
bool StoryPlayer::ReadMatters(const std::string& id) {
    static const std::set<std::string> asked = [] {
        std::set<std::string> out;
        for (const auto& l : AllListed()) {
            for (const auto& part : ScenarioCondition::Split(Attr(l.attrs, "条件"))) {
                const auto p = ScenarioCondition::Parse(part);
                if (p.kind == ScenarioCondition::Kind::Read || p.kind == ScenarioCondition::Kind::Unread)
                    out.insert(p.operand);
            }
        }
        for (const auto& item : ItemData::ItemArray()) {
            for (const auto& term : RecordText::Split(ItemData::Value(item, "購入/登場条件").value_or(""), "/")) {
                if (!EndsWith(term, "既読") && !EndsWith(term, "未読")) continue;
                // 既読 and 未読 have the same length in bytes, so one cut serves both endings.
                const std::string ref = DropEnd(term, "既読");
                // Only what follows the first & is the scenario id; a term without one is taken
                // whole.
                out.insert(ref.substr(ref.find('&') == std::string::npos ? 0 : ref.find('&') + 1));
            }
        }
        return out;
    }();
    return StartsWith(id, "SP-") || asked.count(id) > 0;
}

// Gives the largest mark not above the value, provided the marks ascend. With marks 0, 100 and 250
// a value of 180 becomes 100; when no mark is low enough the answer is 0.
int StoryPlayer::Floor(const std::vector<int>& marks, int value) {
    int best = 0;
    for (int m : marks)
        if (m <= value) best = m;
    return best;
}

namespace {
// The sales marks a shop's own scenarios compare with.
std::vector<int> SalesMarksOf(店舗 shop) {
    std::vector<int> out;
    for (const auto& l : AllListed()) {
        const std::string cond = Attr(l.attrs, "条件");
        if (l.category == ToName(shop) && StartsWith(cond, "売上"))
            out.push_back(std::stoi(RecordText::ReplaceAll(RecordText::ReplaceAll(cond, "売上", ""), "デル", "")));
    }
    // Choices takes the first mark above the current sales, so they have to ascend.
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

// Drops stale caches first, then plays the picture book or ending that may be due, and last
// whatever waits on the road or in the shop where the player stands.
void StoryPlayer::Begin() {
    Drop();
    Books();
    Road();
}

// Lists each action the rules allow in the present state. In a shop these are digging, buying,
// selling, trading and leaving; outside they are riding, arriving and earning. It is not a pure
// query, since an empty mountain is restocked on the way.
std::vector<StoryPlayer::Action> StoryPlayer::Choices() {
    using K = Action::Kind;
    std::vector<Action> out;
    const 店舗 here = MapState::目的地();
    if (MapState::IsShop()) {
        if (here == 店舗::ゴミ山) {
            if (ScavengeState::Stock() <= 0) ScavengeState::ResetStock();  // the mountain refills meanwhile
            if (ScavengeRules::CanScavenge()) out.push_back({K::Dig, here, "", 0});
        }
        const auto& wanted = WantedItems();
        for (const auto& item : BuyRules::Rows(here)) {
            // Goods no scenario asks about are left out, which keeps the number of branches small.
            if (std::find(wanted.begin(), wanted.end(), item) == wanted.end()) continue;
            if (!ShopButtonRules::Tappable("買う") || !BuyRules::RowTappable(item)) continue;
            const auto refusal = BuyRules::Judge(item, BuyRules::Price(item));
            // A refusal told as a skit is still worth choosing, because Do then plays that scene
            // instead of buying.
            if (!refusal || refusal->form == TownRefusal::Form::Skit) out.push_back({K::Buy, here, item, 0});
        }
        for (const auto& item : SellRules::BagItems())
            if (SellRules::CanSell(item)) out.push_back({K::Sell, here, item, 0});
        for (int mark : SalesMarksOf(here)) {
            // Passes over marks already reached; the first one above the sales is the only one
            // offered, and the loop ends there.
            if (mark <= ShopData::GetSales(here)) continue;
            if (!ShopButtonRules::Tappable("買う") || ItemData::Has::IsOverMax()) break;
            bool any = false;
            for (const auto& item : BuyRules::Rows(here)) any = any || BuyRules::RowTappable(item);
            if (any) out.push_back({K::Trade, here, "", mark});
            break;
        }
        if (!LeaveRules::Judge()) out.push_back({K::Leave, here, "", 0});
        return out;
    }
    if (GameState::機能有効("マップ")) {
        for (店舗 place : kPlaces)
            if (DestinationRules::CanGo(place)) out.push_back({K::Go, place, "", 0});
    }
    if (MapState::IsMoving() && !GameState::IsTutorial()) out.push_back({K::Arrive, here, "", 0});
    if (GameState::機能有効("空き缶")) {
        const int money = PlayerData::Deru();
        std::set<int> targets;
        for (int m : MoneyMarks()) {
            // Just the next mark above the present money is taken. With marks 0, 100, 250 and 400
            // and 100 in hand, that is 250.
            if (m > money) {
                targets.insert(m);
                break;
            }
        }
        for (店舗 place : kPlaces) {
            for (const auto& item : ItemData::ItemList(place)) {
                const auto& wanted = WantedItems();
                if (std::find(wanted.begin(), wanted.end(), item) == wanted.end() || ItemData::Has::Get(item)) continue;
                // Prices of wanted items not yet owned are offered directly, even beyond the next
                // mark. The set removes a price that equals the mark or another price.
                if (ItemData::Price(item) > money) targets.insert(ItemData::Price(item));
            }
        }
        for (int t : targets) out.push_back({K::Earn, here, "", t});
    }
    return out;
}

// Carries out one action and plays the scenes it sets off. False means the rules refused it; true
// means it was taken, which does not promise that the item was bought or the place reached, since
// a scene may have stepped in.
bool StoryPlayer::Do(const Action& a) {
    using K = Action::Kind;
    engine::Random().Seed(2024);  // the mountain's queue and every other draw follow the state alone
    switch (a.kind) {
        case K::Leave:
            if (!Leave()) return false;
            break;
        case K::Go: {
            if (!GameState::機能有効("マップ") || !DestinationRules::CanGo(a.place)) return false;
            const auto answer = DestinationRules::Judge(a.place).answer;
            // No ride is needed here, so the clock counts neither minutes nor a ride.
            if (answer == DestinationRules::Answer::ArriveHere) {
                MapState::Arrive();
                Drop();
                AtShop();
                break;
            }
            // A ride already under way continues from its present point; otherwise it starts at
            // the address of the shop he stands at.
            const float start = MapState::IsMoving() ? MapState::現在地点() : MoveState::Address(MapState::目的地());
            {
                const float loop = MoveState::TotalDistance();
                const float d = std::abs(MoveState::Address(a.place) - std::fmod(start, loop));
                const std::string chapter(ToName(ScenarioData::chapter()));
                // The road is a loop, so the shorter way round counts. On a loop of 100, from 90
                // to 10 the difference is 80 and the other way 20, so 20 is divided by the speed.
                _clock.rideMinutes[chapter] += std::min(d, loop - d) / MoveState::speed();
                _clock.rides[chapter]++;
            }
            // Must come before GoShop, which is given the new destination. When already riding,
            // the shop last left stays recorded.
            if (!MapState::IsMoving()) MapState::SetLast(MapState::目的地());
            MapState::GoShop(a.place, start);
            Drop();
            Road();  // what happens on the way
            // A scene on the way may have ended the ride or changed its goal, so he arrives only
            // if still riding to the chosen place. In the tutorial the ride is left unfinished.
            if (MapState::IsMoving() && MapState::目的地() == a.place && !GameState::IsTutorial()) {
                GameState::送信機会話終了();
                MapState::Arrive(a.place);
                Drop();
                AtShop();
            }
            break;
        }
        case K::Arrive:
            if (!MapState::IsMoving()) return false;
            GameState::送信機会話終了();
            MapState::Arrive();
            Drop();
            AtShop();
            break;
        case K::Earn:
            if (!GameState::機能有効("空き缶") || PlayerData::Deru() >= a.amount) return false;
            {
                const std::string chapter(ToName(ScenarioData::chapter()));
                // Notes only the difference, so it has to be taken before SetDeru overwrites the
                // old amount.
                _clock.earned[chapter] += a.amount - PlayerData::Deru();
                _clock.rate[chapter] = EarnPerMinute();
            }
            PlayerData::SetDeru(a.amount);
            Drop();
            Road();
            break;
        case K::Trade: {
            // Rounds of buying the shop's goods (and selling them on) until its sales reach the amount.
            int bag = 0;
            auto rows = BuyRules::Rows(a.place);
            std::vector<int> prices;
            for (const auto& item : rows) prices.push_back(BuyRules::Price(item));
            std::sort(prices.rbegin(), prices.rend());
            // One round is taken as buying the eight dearest goods. If they come to 300 and 700 is
            // still needed, that is ceil(2.33), or 3 rounds.
            for (size_t i = 0; i < prices.size() && i < 8; ++i) bag += prices[i];
            const int needed = a.amount - ShopData::GetSales(a.place);
            if (bag > 0 && needed > 0)
                _clock.tradeMinutes[std::string(ToName(ScenarioData::chapter()))] += kRoundMinutes * std::ceil(double(needed) / bag);
            // Sales are set straight to the goal; money and bag stay as they were, and only the
            // clock carries the cost of the rounds.
            ShopData::SetSales(std::string(ToName(a.place)), a.amount);
        }
            Drop();
            Play("条件達成時");
            break;
        case K::Buy: {
            const auto refusal = BuyRules::Judge(a.item, BuyRules::Price(a.item));
            // The refusal's own scene plays and nothing is bought, yet the action counts as done.
            if (refusal && refusal->form == TownRefusal::Form::Skit) {
                Play(refusal->timing);
                break;
            }
            if (!BuyRules::CanBuy(a.item)) return false;
            // The purchase scene plays before the transaction, so its conditions see the bag and
            // money from before the purchase. The 条件達成時 scene below sees them afterwards.
            Play("購入", a.item);
            ItemData::Transaction(true, a.item);
            Drop();
            Play("条件達成時");
            break;
        }
        case K::Sell:
            if (!SellRules::CanSell(a.item)) return false;
            Play("売却", a.item);
            ItemData::Transaction(false, a.item);
            Drop();
            Play("条件達成時");
            break;
        case K::Dig: {
            if (ScavengeState::Stock() <= 0) ScavengeState::ResetStock();  // the mountain refills meanwhile
            if (!ScavengeRules::CanScavenge()) return false;
            // This dig draws nothing from the mountain's queue: it marks the opening scene as
            // read, without running its rows, and always yields the 充電器.
            if (GameState::少年ひとり()) {
                if (ScenarioData::SetNextScenario("スカベンジ開始")) {
                    _read.push_back(*ScenarioData::ReadingId());
                    ScenarioData::EndReading();
                }
                ItemData::Has::Set("充電器", true);
                Drop();
                Books();
                break;
            }
            Dug();
            break;
        }
    }
    // Money and sales are kept at the marks the story compares them with: every comparison answers the
    // same, and states that differ only in spare change are one state.
    PlayerData::SetDeru(Floor(MoneyMarks(), PlayerData::Deru()));
    // Sales are rounded like money, but against the marks of all shops together. Zero is skipped,
    // so a shop that never sold gets no record written.
    for (店舗 shop : {店舗::花屋, 店舗::音楽屋, 店舗::なんでも屋, 店舗::本屋, 店舗::カフェ}) {
        const std::string name(ToName(shop));
        const int sales = ShopData::GetSales(name);
        if (sales != 0) ShopData::SetSales(name, Floor(SalesMarks(), sales));
    }
    Drop();
    return true;
}

// --- errands -------------------------------------------------------------------------------------------

std::vector<std::string> StoryPlayer::Targets() const {
    std::vector<std::string> out;
    // Keeps the order of NextIDs while dropping repeats.
    for (const auto& id : ScenarioData::NextIDs())
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    if (!GameState::その後() && !GameState::少年ひとり()) {
        for (const auto& id : RecordSheets::IdList("リスト/-/条件")) {
            const Scenario s(id);
            // From the condition list only unread scenarios of the current chapter are added.
            if (ScenarioData::HasRead::Get(id) || !ScenarioData::matchChapter(s.attr("章"))) continue;
            out.push_back(id);
        }
    }
    return out;
}

// Records an action's text only after Do accepted it, so _moves holds the steps really taken by
// the current errand.
bool StoryPlayer::DoMove(const Action& a) {
    if (!Do(a)) return false;
    _moves.push_back(a.Text());
    return true;
}

// Brings the player into the given shop, leaving the present one first if need be. It answers by
// where he stands at the end, since scenes on leaving or riding can take him elsewhere.
bool StoryPlayer::GoTo(店舗 place) {
    if (MapState::IsShop() && MapState::目的地() == place) return true;
    if (MapState::IsShop() && LeaveRules::Judge() && GameState::機能有効("マップ") && DestinationRules::CanGo(place)) {
        // Where leaving is refused the map still takes him away (the first dig keeps 出る off, not the map).
        if (!DoMove({Action::Kind::Go, place, "", 0})) return false;
        return MapState::IsShop() && MapState::目的地() == place;
    }
    if (MapState::IsShop() && !DoMove({Action::Kind::Leave, MapState::目的地(), "", 0})) return false;
    if (MapState::IsShop()) return MapState::目的地() == place;  // the story took him somewhere
    if (!DoMove({Action::Kind::Go, place, "", 0})) return false;
    return MapState::IsShop() && MapState::目的地() == place;
}

// Earning happens on the road, so a shop is left first. If the story puts him into a shop again,
// only the money he has by then decides the answer.
bool StoryPlayer::EarnTo(int deru) {
    if (PlayerData::Deru() >= deru) return true;
    if (MapState::IsShop() && !DoMove({Action::Kind::Leave, MapState::目的地(), "", 0})) return false;
    if (MapState::IsShop()) return PlayerData::Deru() >= deru;
    return DoMove({Action::Kind::Earn, MapState::目的地(), "", deru});
}

// Goes to the first shop in this order that can be reached and sells there what no scenario asks
// about. True means such a shop was reached, even if nothing was sold, and he is then no longer
// where he was.
bool StoryPlayer::SellJunk() {
    const auto& wanted = WantedItems();
    for (店舗 shop : {店舗::なんでも屋, 店舗::本屋, 店舗::カフェ, 店舗::花屋, 店舗::音楽屋}) {
        if (!GoTo(shop)) continue;
        for (const auto& item : SellRules::BagItems()) {
            if (std::find(wanted.begin(), wanted.end(), item) != wanted.end()) continue;
            if (SellRules::CanSell(item)) DoMove({Action::Kind::Sell, shop, item, 0});
        }
        return true;
    }
    return false;
}

bool StoryPlayer::Dig() {
    if (!GoTo(店舗::ゴミ山)) return false;
    // Makes room at six items already, before the find is added. Selling takes him away from the
    // mountain, hence the second ride back.
    if (ItemData::Has::Count() >= 6 && !GameState::少年ひとり()) {
        if (!SellJunk() || !GoTo(店舗::ゴミ山)) return false;
    }
    return DoMove({Action::Kind::Dig, 店舗::ゴミ山, "", 0});
}

bool StoryPlayer::Obtain(const std::string& item) {
    if (ItemData::Has::Get(item)) return true;
    const 店舗 seller = ItemData::Seller(item);
    if (seller == 店舗::ゴミ山) {
        for (int i = 0; i < 12 && !ItemData::Has::Get(item); ++i) {
            const auto next = ScavengeState::NextItem(false);
            // With nothing left to find the search ends, except while 少年ひとり holds, because that
            // dig does not ask NextItem.
            if (!next && !GameState::少年ひとり()) return false;
            if (!Dig()) return false;
        }
        return ItemData::Has::Get(item);
    }
    const auto rows = BuyRules::Rows(seller);
    if (std::find(rows.begin(), rows.end(), item) == rows.end()) return false;
    // The order matters: EarnTo leaves the shop when money is short, so the ride to the seller has
    // to come after it.
    if (!EarnTo(BuyRules::Price(item)) || !GoTo(seller)) return false;
    if (ItemData::Has::Count() >= 7 && (!SellJunk() || !GoTo(seller))) return false;
    // The item is checked as well, since a buy answered by a refusal scene also counts as a
    // successful action.
    return DoMove({Action::Kind::Buy, seller, item, 0}) && ItemData::Has::Get(item);
}

// Tries to get one scenario read by first meeting its conditions and then causing its trigger. The
// result says whether it was read during this call; one read beforehand gives false with no moves.
// Failure can still leave moves made and state changed.
bool StoryPlayer::Errand(const std::string& id) {
    _moves.clear();
    auto done = [&] { return ScenarioData::HasReadScenario(id); };
    const Scenario s(id);
    if (done()) return false;
    const auto place = 店舗FromName(s.category);
    using K = ScenarioCondition::Kind;
    if (s.category.empty()) {
        // A level without a scene: the general store's digs are counted.
        if (!GameState::スカベンジ回数カウント中()) return false;
        for (int i = 0; i < 6 && !done(); ++i)
            if (!Dig()) return false;
        return done();
    }
    for (const auto& part : ScenarioCondition::Split(s.condition().value_or(""))) {
        // Meeting one condition may already have played the scene, and then the rest is not
        // needed.
        if (done()) return true;
        const auto p = ScenarioCondition::Parse(part);
        bool ok = true;
        if (p.kind == K::Has) {
            ok = Obtain(p.operand);
        } else if (p.kind == K::Sold && place) {
            // A sale to this very shop on an earlier visit is enough; otherwise the item is
            // obtained, carried there and sold.
            ok = ItemData::HasSold::Get(p.operand, *place) ||
                 (Obtain(p.operand) && GoTo(*place) && DoMove({Action::Kind::Sell, *place, p.operand, 0}));
        } else if (p.kind == K::Deru) {
            ok = EarnTo(p.number);
        } else if (p.kind == K::Sales && place) {
            ok = GoTo(*place);
            if (ok && ShopData::GetSales(*place) < s.salesCondition())
                ok = DoMove({Action::Kind::Trade, *place, "", s.salesCondition()});
        }
        // Even a failed step may have led through the wanted scene, so the answer is asked anew
        // instead of being plain false.
        if (!ok) return done();
    }
    if (done()) return true;
    const std::string trigger = s.trigger().value_or("");
    if (place && RecordText::EndsWith(trigger, "購入") && trigger != "購入") {
        const std::string item = DropEnd(trigger, "購入");
        // EarnTo may have left the shop for the road, so he has to ride back before buying.
        if (!GoTo(*place) || !EarnTo(BuyRules::Price(item)) || !GoTo(*place)) return done();
        DoMove({Action::Kind::Buy, *place, item, 0});
    } else if (place && trigger == "退店時") {
        if (GoTo(*place)) DoMove({Action::Kind::Leave, *place, "", 0});
    } else if (trigger == "スカベンジ開始") {
        Dig();
    } else if (place) {
        GoTo(*place);
        if (!done() && MapState::IsShop() && MapState::目的地() == *place) {
            // Already in the shop, its arrival passed: ride somewhere else and come back.
            if (DoMove({Action::Kind::Leave, *place, "", 0})) {
                for (店舗 other : kPlaces) {
                    if (other == *place || !DestinationRules::CanGo(other)) continue;
                    if (GoTo(other)) GoTo(*place);
                    // Only the first other place that can be reached is tried, whether or not the
                    // detour works.
                    break;
                }
            }
        }
    } else if (s.category == "ロード" && MapState::IsShop()) {
        DoMove({Action::Kind::Leave, MapState::目的地(), "", 0});
    }
    return done();
}

// Takes the next find, then updates counter, last place and stock, and puts it into the bag before
// AtShop, so scenes due at the mountain already see the item. Returns the find, or nothing if
// there was none.
std::optional<std::string> StoryPlayer::Dug() {
    const auto item = ScavengeState::NextItem(true);
    if (GameState::スカベンジ回数カウント中()) ScenarioData::GoToNextID("AL");
    MapState::SetLast(店舗::ゴミ山);
    // While スカベンジ初回 holds, a dig costs no stock.
    if (!GameState::スカベンジ初回()) ScavengeState::Consume();
    if (item) ItemData::Has::Set(*item, true);
    Drop();
    AtShop();
    return item;
}

// Estimates the best gain from one bag: for each shop it adds up the largest margins, as many as
// the bag holds, and the best shop wins. An item bought for 100 that another shop takes for 150
// adds 50; goods without gain add nothing.
int StoryPlayer::RestockProfit() {
    int best = 0;
    for (店舗 shop : {店舗::花屋, 店舗::音楽屋, 店舗::なんでも屋, 店舗::本屋, 店舗::カフェ}) {
        std::vector<int> profits;
        for (const auto& item : BuyRules::Rows(shop)) {
            if (!ItemData::InItemBox(item)) continue;
            int sale = 0;
            for (店舗 buyer : {店舗::花屋, 店舗::音楽屋, 店舗::なんでも屋, 店舗::本屋, 店舗::カフェ})
                if (buyer != shop) sale = std::max(sale, ItemData::Price(item, buyer));
            if (sale > BuyRules::Price(item)) profits.push_back(sale - BuyRules::Price(item));
        }
        std::sort(profits.rbegin(), profits.rend());
        int sum = 0;
        for (size_t i = 0; i < profits.size() && i < static_cast<size_t>(ItemData::Has::Max); ++i) sum += profits[i];
        best = std::max(best, sum);
    }
    return best;
}

double StoryPlayer::EarnPerMinute() {
    const 章 chapter = ScenarioData::chapter();
    // The fever drone comes once an hour from chapter two on; its payout is tripled by the bonus from then
    // on, and doubled or tripled again in the later passes.
    double fever = 0;
    if (chapter != 章::一章) {
        const double bonus = chapter == 章::三章B ? 2 : (chapter == 章::三章C || chapter == 章::エンドC章) ? 3 : 1;
        // The payout is per hour, so it is divided by 60. With a bonus of 2 a minute is worth 6 /
        // 60, a tenth of kFeverPayout.
        fever = 3 * bonus * kFeverPayout / 60;
    }
    return kCansPerMinute + RestockProfit() / kRoundMinutes + fever;
}

// Hands over the ids read so far and leaves the list empty, so the next call reports only newer
// ones.
std::vector<std::string> StoryPlayer::TakeRead() { return std::exchange(_read, {}); }

// --- the town's moments, as the town plays them --------------------------------------------------------

void StoryPlayer::Books() {
    bool any = false;
    // At most ten books or endings in a row, so a scene that stays due cannot hold the loop
    // forever.
    for (int guard = 0; guard < 10; ++guard) {
        const std::string scene = ScenarioData::NextScene();
        if (scene == "絵本") {
            if (!ScenarioData::SetEhon()) return;
            const std::string id = *ScenarioData::ReadingId();
            MapState::SetLast(店舗::カフェ);
            ScenarioData::EndReading();
            _read.push_back(id);
        } else if (scene == "エンディング") {
            const std::string id = ScenarioData::NextMainID();
            ScenarioData::EndReading(id);
            _read.push_back(id);
        } else {
            break;
        }
        any = true;
        Drop();
    }
    // Back in the town, the screen is rebuilt where the bicycle stands, and what is due there plays.
    if (any && ScenarioData::NextScene() == "スラム") {
        if (MapState::IsShop()) {
            AtShop();
        } else {
            Road();
        }
    }
}

// Reads the scenario due at this moment, if there is one, and returns its id; an empty string
// means nothing was due. Follow-up scenes run inside the call, so place, money and bag may all
// differ on return.
std::string StoryPlayer::Play(std::string_view timing, std::optional<std::string> item) {
    const auto sheet = ScenarioData::SetNextScenario(timing, item);
    if (!sheet) return "";
    const std::string id = *ScenarioData::ReadingId();
    RunRows(SlumText::SkitWithoutOneLine(*sheet).value_or(Rows{}));
    // The follow-up actions and the additional scenario are copied before EndReading closes the
    // scenario they belong to.
    const auto post = ScenarioData::PostAction();
    const auto additional = ScenarioData::additionalScenario;
    _clock.scenes[std::string(ToName(ScenarioData::chapter()))]++;
    ScenarioData::EndReading();
    _read.push_back(id);
    if (additional) _read.push_back(*additional);
    Drop();
    // Runs after EndReading and Drop, so conditions met by this scene already count for whatever
    // the actions set off.
    if (post) Post(*post);
    Books();
    return id;
}

// Plays what is due on standing in a shop. The gate has a scene of its own; elsewhere a 条件達成時
// scene takes the place of the 訪問時 one, so at most one of the two is started here.
void StoryPlayer::AtShop() {
    const 店舗 shop = MapState::目的地();
    if (GameState::isEpilogue()) {
        ScenarioData::GoToEnd(ToName(shop));  // the shop front settles a request left half done
        Drop();
    }
    if (shop == 店舗::門) {
        Play("門到着");
        return;
    }
    if (!Play("条件達成時").empty()) return;
    Play("訪問時");
    // The visit scene may have sent him off, so the shop is noted only if he is still in one. The
    // mountain is noted by Dug instead.
    if (shop != 店舗::ゴミ山 && MapState::IsShop()) MapState::SetLast(shop);
}

void StoryPlayer::Road() {
    // Plays up to four scenes on the road, 条件達成時 before 乗車前 in each round, and stops when neither
    // is due or a scene has brought him into a shop.
    for (int guard = 0; guard < 4 && !MapState::IsShop(); ++guard) {
        if (Play("条件達成時").empty() && Play("乗車前").empty()) break;
    }
    if (MapState::IsShop()) AtShop();
}

bool StoryPlayer::Leave() {
    if (!MapState::IsShop() || LeaveRules::Judge() || !ShopButtonRules::Tappable("出る")) return false;
    // Played while he still stands in the shop. The scene may itself put him on the road, hence
    // the check before ToRoad.
    Play("退店時");
    if (MapState::IsShop()) MapState::ToRoad();
    Drop();
    Road();
    return true;
}

// Applies a scene's follow-up actions, separated by slashes, from left to right, each seeing the
// result of the one before. If the town is up next, the shop or road he ends on plays its scenes.
void StoryPlayer::Post(const std::string& actions) {
    for (const auto& piece : RecordText::Split(actions, "/")) {
        // Tested first, so a piece with an equals sign goes to the map state whatever its ending.
        if (piece.find('=') != std::string::npos) {
            MapState::Set(piece);
        } else if (EndsWith(piece, "売却")) {
            ItemData::Transaction(false, DropEnd(piece, "売却"));
        } else if (SlumText::DeruAction(piece) != 0) {
            PlayerData::SetDeru(PlayerData::Deru() + SlumText::DeruAction(piece));
        } else if (piece == "本屋解放チェック") {
            if (ScenarioData::CanUnlock("BK-IF-2")) ScenarioData::UnlockNextID("BK-IF-2");
        } else if (piece == "退店") {
            MapState::ToRoad();
        } else if (piece == "乗車") {
            MapState::GoShop(店舗::自転車屋, 0);
        } else if (piece == "到着" || piece == "到着(暗転)" || piece == "到着(眠り)") {
            MapState::Arrive();
        }
        Drop();
    }
    if (ScenarioData::NextScene() != "スラム") return;
    if (MapState::IsShop()) {
        AtShop();
    } else {
        Road();
    }
}

namespace {
// Judges one part of a row condition by its ending. 未獲得 must be tested before 獲得, since it ends
// with the same characters. A part of unknown form counts as met.
bool RowPart(const std::string& p) {
    if (EndsWith(p, "未訪問")) return !GameState::訪問済み(DropEnd(p, "未訪問"));
    if (EndsWith(p, "訪問済")) return GameState::訪問済み(DropEnd(p, "訪問済"));
    if (EndsWith(p, "未読")) return !ScenarioData::HasReadScenario(DropEnd(p, "未読"));
    if (EndsWith(p, "既読")) return ScenarioData::HasReadScenario(DropEnd(p, "既読"));
    if (EndsWith(p, "未獲得")) return !ItemData::HasBought::Get(DropEnd(p, "未獲得"));
    if (EndsWith(p, "獲得")) return ItemData::HasBought::Get(DropEnd(p, "獲得"));
    if (EndsWith(p, "なし")) return !ItemData::Has::Get(DropEnd(p, "なし"));
    if (EndsWith(p, "所持")) return ItemData::Has::Get(DropEnd(p, "所持"));
    if (p == "エンドA後") return ScenarioData::HasReadEnding::PostEndA();
    if (p == "エンドB後") return !ScenarioData::HasReadEnding::PostEndA();
    if (StartsWith(p, "三章")) return ToName(ScenarioData::chapter()) == p;
    return true;
}
// The first 条件： line decides. With | one true part is enough, with ＆ all must hold: A既読＆B未読 shows
// the row only when A is read and B is not. Without such a line the row is shown.
bool RowShown(const std::string& actions) {
    for (const auto& line : RecordText::Split(actions, "\n")) {
        if (!StartsWith(line, "条件：")) continue;
        const std::string rest = line.substr(std::string("条件：").size());
        if (rest.find('|') != std::string::npos) {
            for (const auto& p : RecordText::Split(rest, "|"))
                if (RowPart(p)) return true;
            return false;
        }
        for (const auto& p : RecordText::Split(rest, "＆"))
            if (!RowPart(p)) return false;
        return true;
    }
    return true;
}
}  // namespace

// Applies what the shown rows do to the bag and pulls in the scenarios they name. The rows are
// taken by value because the list grows while it is walked.
void StoryPlayer::RunRows(Rows rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (row.size() < 4 || !RowShown(row[3])) continue;
        for (const auto& line : RecordText::Split(row[3], "\n")) {
            if (StartsWith(line, "アイテム：")) {
                const std::string w = line.substr(std::string("アイテム：").size());
                // A name ending in 獲得 puts the item into the bag, anything else takes it out; the
                // other ending, なし, has the same length.
                ItemData::Has::Set(EndsWith(w, "獲得") ? DropEnd(w, "獲得") : DropEnd(w, "なし"), EndsWith(w, "獲得"));
            } else if (StartsWith(line, "シナリオ：")) {
                const std::string id = line.substr(std::string("シナリオ：").size());
                if (ScenarioData::HasReadScenario(id)) continue;
                const auto more = SlumText::SkitWithoutOneLine(Scenario(id).skitSheet()).value_or(Rows{});
                // Placed right after the current row, the added rows run next, before the rest of
                // the scene, and may name further scenarios themselves.
                rows.insert(rows.begin() + static_cast<long>(i) + 1, more.begin(), more.end());
                // Play picks this up to list the id as read too. It holds a single id, so the last
                // scenario added is the one kept.
                ScenarioData::additionalScenario = id;
            }
        }
    }
}

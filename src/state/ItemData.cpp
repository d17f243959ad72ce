/*
 * Answers item questions from the item sheet and records what happens to items as flags in the
 * record store. A trade runs from Transaction to Has::Set, which also writes the bought or sold
 * history, and a purchase goes on to the encyclopaedia. Prices are worked out from the sheet on
 * demand; only the sale rates are cached, until ClearCache. MapState's destination is the trading
 * partner throughout, so it must be set before an item leaves the bag.
 */
#include "state/ItemData.h"

#include <cmath>
#include <map>

#include "platform/Log.h"
#include "state/GameState.h"
#include "state/MapState.h"
#include "state/PlayerData.h"
#include "state/RecordSheets.h"
#include "state/RecordStore.h"
#include "state/RecordText.h"
#include "state/ShopData.h"
#include "story/ScenarioData.h"

namespace {

std::map<std::string, float, std::less<>>& PriceRates() {
    static std::map<std::string, float, std::less<>> rates;
    return rates;
}

const std::map<std::string, float, std::less<>>& PriceRateTable() {
    auto& rates = PriceRates();
    if (rates.empty()) {
        if (auto classes = RecordSheets::Column("数値データ/売却レート", "Key")) {
            for (const auto& c : *classes)
                if (!c.empty()) rates[c] = static_cast<float>(RecordSheets::Number("売却レート", c));
        }
        // Set last, so "-" is 0 whatever the sheet says. It also leaves the table non-empty, so a
        // missing sheet is not read again until ClearCache.
        rates["-"] = 0.0f;
    }
    return rates;
}

std::string SoldKey(std::string_view shopName) { return std::string(ItemData::HasSold::key) + std::string(shopName); }

constexpr std::string_view kMissionShops[] = {"花屋", "音楽屋", "なんでも屋", "本屋", "カフェ"};

}  // namespace

std::vector<std::string> ItemData::ItemArray() {
    auto column = RecordSheets::Column(Sheet, KeyColumn);
    return column ? *column : std::vector<std::string>{};
}

std::vector<std::string> ItemData::ItemList() { return ItemArray(); }

bool ItemData::Contains(std::string_view item) {
    for (const auto& i : ItemArray())
        if (i == item) return true;
    return false;
}

std::vector<std::string> ItemData::ItemList(店舗 shop) {
    const std::string_view name = ToName(shop);
    std::vector<std::string> items;
    auto keys = RecordSheets::Column(Sheet, KeyColumn);
    auto places = RecordSheets::Column(Sheet, "購入/入手場所");
    if (!keys || !places) return items;
    // Two whole columns, aligned row by row, rather than a lookup per item: a town rebuild asks every shop.
    for (std::size_t i = 0; i < keys->size() && i < places->size(); ++i) {
        // The place is compared first, so the appearance condition is judged only for this shop's
        // own items.
        if ((*places)[i] == name && ShopData::商品追加((*keys)[i], shop)) items.push_back(std::move((*keys)[i]));
    }
    return items;
}

std::optional<std::string> ItemData::Value(std::string_view item, std::string_view column) {
    return RecordSheets::Data(Sheet, item, column, KeyColumn);
}

// Both 特殊 and an unknown place end at ゴミ山, the latter with a log; Price then makes such items
// free.
店舗 ItemData::Seller(std::string_view item) {
    const std::string where = Value(item, "購入/入手場所").value_or("");
    if (where == "特殊") return 店舗::ゴミ山;
    if (auto shop = 店舗FromName(where)) return *shop;
    engine::LogError("ItemData.Seller : 商品データ " + std::string(item) + " 購入/入手場所 \"" + where + "\" is no shop.");
    return 店舗::ゴミ山;
}

// Three results besides a real price: -1 for 非売品, 0 for an empty name, and 0 with a log for a cell
// that is no number.
int ItemData::BasePrice(std::string_view item) {
    if (item.empty()) return 0;
    const std::string cell = Value(item, "購入/価格").value_or("");
    if (cell == "非売品") return -1;
    if (auto price = RecordText::ParseInt(cell)) return *price;
    engine::LogError("ItemData.BasePrice : 商品データ " + std::string(item) + " 購入/価格 \"" + cell + "\" is no price.");
    return 0;
}

int ItemData::Price(std::string_view item) { return Seller(item) == 店舗::ゴミ山 ? 0 : BasePrice(item); }

int ItemData::Price(std::string_view item, 店舗 buyer) { return Price(item, ToName(buyer)); }

// What the buyer pays: the base price times the rate of the class in the buyer's column. A missing
// cell counts as "-", rate 0.
int ItemData::Price(std::string_view item, std::string_view buyerName) {
    const int base = BasePrice(item);
    const std::string rateClass = Value(item, "売却/" + std::string(buyerName)).value_or("-");
    return RatedPrice(SaleRate(rateClass), base);
}

int ItemData::RatedPrice(float rate, int base) {
    // Single precision on purpose: the stored prices were made this way, and 0.1f × 5 must stay 0.5f.
    volatile float product = rate * static_cast<float>(base);
    // In the default rounding mode halves go to the even number: rate 0.5 gives 2 for a base of 5
    // (2.5) and 4 for a base of 7 (3.5).
    return static_cast<int>(std::nearbyint(product));
}

float ItemData::SaleRate(std::string_view rateClass) {
    const auto& rates = PriceRateTable();
    auto it = rates.find(rateClass.empty() ? std::string_view("-") : rateClass);
    if (it != rates.end()) return it->second;
    engine::LogError("ItemData.SaleRate : 売却レート \"" + std::string(rateClass) + "\" is not in 数値データ/売却レート.");
    return 0.0f;
}

bool ItemData::NoSellItem(std::string_view item, 店舗 buyer) { return NoSellItem(item, ToName(buyer)); }

bool ItemData::NoSellItem(std::string_view item, std::string_view buyerName) {
    if (item == "コリ" && ShopData::MissionLVByShop("コリベ")[0] < 2) return true;
    // A price that rounds to 0 also counts as refused: base 5 at rate 0.1 is 0.5, which becomes 0.
    return Price(item, buyerName) == 0;
}

bool ItemData::NoBuyItem(std::string_view item) { return ScenarioData::chapter() == 章::二章 && item == "通行証A"; }

bool ItemData::InItemBox(std::string_view item) {
    // The price test removes 非売品 items (-1), except those from ゴミ山, whose Price is 0 whatever
    // their cell says.
    return item != "アトリエ" && item != "充電器" && item != "耳ロボ" && Price(item) >= 0;
}

bool ItemData::IsSoldOut(std::string_view item) {
    // In the after-story the bag no longer matters: everything except KOLIBE counts as sold out.
    if (GameState::その後()) return item != "KOLIBE";
    return Has::Get(item);
}

// Books a trade with the current destination. Neither the balance nor the room in the bag is
// tested here, so a caller has to settle both beforehand. A purchase is charged at the seller's
// price, a sale at the destination's rate.
void ItemData::Transaction(bool buy, std::string_view item) {
    const 店舗 shop = MapState::目的地();
    if (buy) {
        const int price = Price(item);
        PlayerData::SetDeru(PlayerData::Deru() - price);
        Has::Set(item, true);
        ShopData::AddSales(ToName(shop), price);
    } else {
        PlayerData::SetDeru(PlayerData::Deru() + Price(item, shop));
        Has::Set(item, false);
    }
}

void ItemData::ClearCache() { PriceRates().clear(); }

// --- the bag ------------------------------------------------------------------------------------------

bool ItemData::Has::Get(std::string_view item) { return RecordStore::Flag(Key, item); }

void ItemData::Has::Set(std::string_view item, bool value) {
    // An unchanged flag returns early, so setting it twice adds no second entry to the histories.
    if (Get(item) == value) return;
    if (value) HasBought::Set(item, true);
    else HasSold::Set(item, MapState::目的地());
    RecordStore::SetFlag(Key, item, value);
}

// True as soon as the bag holds Max items, that is, when there is no room for one more.
bool ItemData::Has::IsOverMax() { return Count() > Max - 1; }
std::vector<std::string> ItemData::Has::List() { return RecordStore::FlagMembers(Key); }
int ItemData::Has::Count() { return static_cast<int>(List().size()); }

std::vector<std::string> ItemData::Has::ItemBoxList() {
    std::vector<std::string> list;
    for (auto& item : List())
        if (InItemBox(item)) list.push_back(std::move(item));
    return list;
}

std::string ItemData::Has::ListString() { return RecordStore::RawText(Key); }
void ItemData::Has::Clear() { RecordStore::Remove(Key); }
std::vector<std::string> ItemData::Has::TitleList() { return ItemArray(); }

// --- bought ---------------------------------------------------------------------------------------------

bool ItemData::HasBought::Get(std::string_view item) { return RecordStore::Flag(Key, item); }

void ItemData::HasBought::Set(std::string_view item, bool value) {
    RecordStore::SetFlag(Key, item, value);
    // The encyclopaedia follows in both directions: clearing the bought flag clears the entry
    // there too.
    Collection::Set(item, value);
}

int ItemData::HasBought::Count() { return static_cast<int>(RecordStore::FlagMembers(Key).size()); }
std::string ItemData::HasBought::ListString() { return RecordStore::RawText(Key); }
std::vector<std::string> ItemData::HasBought::TitleList() { return ItemArray(); }

// --- sold per shop --------------------------------------------------------------------------------------

std::string ItemData::HasSold::Get(std::string_view shopName) {
    if (shopName.empty()) return {};
    return RecordStore::LoadString(SoldKey(shopName));
}

void ItemData::HasSold::Set(std::string_view shopName, std::string_view value) {
    RecordStore::SaveString(SoldKey(shopName), value);
}

bool ItemData::HasSold::Get(std::string_view item, 店舗 shop) { return Get(item, ToName(shop)); }
bool ItemData::HasSold::Get(std::string_view item, std::string_view shopName) {
    return RecordStore::Flag(SoldKey(shopName), item);
}
// Marks one item in the shop's record, while the overload taking two texts replaces that whole
// record. The type of the second argument decides which one runs.
void ItemData::HasSold::Set(std::string_view item, 店舗 shop) { RecordStore::SetFlag(SoldKey(ToName(shop)), item, true); }

int ItemData::HasSold::Count() {
    int count = 0;
    // Counts per shop, so an item sold to two of these shops counts twice; sales to other places
    // are left out.
    for (auto shop : kMissionShops) count += static_cast<int>(RecordStore::FlagMembers(SoldKey(shop)).size());
    return count;
}

std::vector<std::string> ItemData::HasSold::TitleList() { return {std::begin(kMissionShops), std::end(kMissionShops)}; }

// --- the encyclopaedia ----------------------------------------------------------------------------------

bool ItemData::Collection::Get(std::string_view item) { return RecordStore::Flag(Key, item); }

void ItemData::Collection::Set(std::string_view item, bool value) {
    if (Get(item) != value) RecordStore::SetFlag(Key, item, value);
}

std::vector<std::string> ItemData::Collection::List() { return RecordStore::FlagMembers(Key); }

bool ItemData::Collection::forCollection(std::string_view item) {
    if (item == "通行証A" || item == "アトリエ") return false;
    if (RecordText::StartsWith(Value(item, "購入/登場条件").value_or(""), "BtS章")) return false;
    // BasePrice rather than Price, so a 非売品 item is left out even when it comes from ゴミ山.
    return BasePrice(item) >= 0;
}

float ItemData::Collection::Rate() {
    int items = 0, recorded = 0;
    for (const auto& item : ItemArray()) {
        if (!forCollection(item)) continue;
        ++items;
        if (Get(item)) ++recorded;
    }
    // With 3 of 4 eligible items recorded this is 0.75. No eligible items gives 0, so an empty
    // sheet never counts as completed.
    return items == 0 ? 0.0f : static_cast<float>(recorded) / static_cast<float>(items);
}

bool ItemData::Collection::IsCompleted() { return Rate() >= 1.0f; }

// Prepares the record at the start. An existing one is only cleared of duplicates, keeping the
// first of each: "バラ,コリ,バラ" becomes "バラ,コリ". A missing one is seeded from the bought items.
void ItemData::Collection::Init() {
    if (RecordStore::Has(Key)) {
        auto members = RecordText::SplitNonEmptyText(RecordStore::RawText(Key), ",");
        std::vector<std::string> unique;
        for (auto& m : members) {
            bool seen = false;
            for (const auto& u : unique) seen = seen || u == m;
            if (!seen) unique.push_back(std::move(m));
        }
        // Moving the texts out leaves the size of members unchanged, so the comparison still tells
        // whether a duplicate was dropped; without one nothing is written.
        if (unique.size() != members.size()) RecordStore::SaveList(Key, unique);
        return;
    }
    // Replaces the whole record as raw text, so it must come before the single entries added
    // below.
    RecordStore::SaveString(Key, RecordStore::RawText(HasBought::Key));
    if (GameState::クリア済み()) {
        for (auto item : {"バラ", "耳ロボ", "通行証B", "クローバー", "誕生日", "コリ"}) Set(item, true);
    }
}

std::vector<std::string> ItemData::Collection::TitleList() { return ItemArray(); }

/*
 * Decides whether an item can be sold at the current shop by combining the sell button, the bag
 * and the shop's own refusals.
 */
#include "story/SellRules.h"

#include <algorithm>

#include "state/ItemData.h"
#include "state/MapState.h"
#include "story/ShopButtonRules.h"

std::vector<std::string> SellRules::BagItems() { return ItemData::Has::ItemBoxList(); }

std::optional<TownRefusal> SellRules::Judge(std::string_view item, 店舗 shop) {
    if (ItemData::Seller(item) == shop) return TownRefusal::OneTalk("", "売却不可\n自商品");
    if (ItemData::NoSellItem(item, shop))
        return TownRefusal::OneTalk("コリベ", "売却不可", std::string(item), "なんでも屋専用");
    return std::nullopt;
}

bool SellRules::CanSell(std::string_view item) {
    // Judge looks at neither place nor bag, so both are settled first; off a shop the destination
    // is never judged.
    if (!MapState::IsShop() || !ShopButtonRules::Tappable("売る")) return false;
    const auto bag = BagItems();
    if (std::find(bag.begin(), bag.end(), item) == bag.end()) return false;
    return !Judge(item, MapState::目的地());
}

int SellRules::Price(std::string_view item, 店舗 shop) { return ItemData::Price(item, shop); }

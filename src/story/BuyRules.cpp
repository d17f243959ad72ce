/*
 * Decides what the buy menu lists and whether a purchase may go ahead. CanBuy runs the whole chain
 * for one item, from the place and the button over the row to Judge, and an empty result from
 * Judge means yes.
 */
#include "story/BuyRules.h"

#include <algorithm>

#include "state/ItemData.h"
#include "state/MapState.h"
#include "state/PlayerData.h"
#include "story/ShopButtonRules.h"

std::vector<std::string> BuyRules::Rows(店舗 shop) { return ItemData::ItemList(shop); }

bool BuyRules::RowTappable(std::string_view item) { return !ItemData::IsSoldOut(item); }

int BuyRules::Price(std::string_view item) { return ItemData::Price(item); }

std::optional<TownRefusal> BuyRules::Judge(std::string_view item, int price) {
    // Holding exactly the price is enough.
    if (PlayerData::Deru() < price) return TownRefusal::OneTalk("少年", "購入不可");
    if (ItemData::NoBuyItem(item)) return TownRefusal::Skit("購入不可_" + std::string(item));
    if (ItemData::Has::IsOverMax()) return TownRefusal::OneTalk("", "購入不可");
    return std::nullopt;
}

bool BuyRules::CanBuy(std::string_view item) {
    if (!MapState::IsShop() || !ShopButtonRules::Tappable("買う")) return false;
    // The destination is read only after IsShop has confirmed that it is a shop.
    const auto rows = Rows(MapState::目的地());
    if (std::find(rows.begin(), rows.end(), item) == rows.end()) return false;
    return RowTappable(item) && !Judge(item, Price(item));
}

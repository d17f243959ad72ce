#pragma once
// Buying at the shop where the bicycle stands: the rows the buy menu lists, which of them can be
// tapped, and the judgement of a tapped row (no refusal: the purchase talk "購入" runs and the
// transaction follows at its end).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/Places.h"
#include "story/TownRefusal.h"

class BuyRules {
public:
    // The goods the shop offers now, in list order.
    static std::vector<std::string> Rows(店舗 shop);
    // A row is untappable while the bag holds the item, and for all but "KOLIBE" after the story.
    static bool RowTappable(std::string_view item);
    // The price a row shows and asks.
    static int Price(std::string_view item);
    // Refused, in this order: money short (the boy's "購入不可"), the item not for sale now (the skit
    // "購入不可_" + item), the bag full ("購入不可" alone).
    static std::optional<TownRefusal> Judge(std::string_view item, int price);
    // Everything the screens check before the purchase talk: the buy button, the row, the judgement.
    static bool CanBuy(std::string_view item);
};

#pragma once
// Selling from the bag at the shop where the bicycle stands: which items the bag shows, and the
// judgement of a chosen item (no refusal: the clerk's "売却前" talk for the item, and the sell button
// can be tapped).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/Places.h"
#include "story/TownRefusal.h"

class SellRules {
public:
    // The items the bag shows, in bag order.
    static std::vector<std::string> BagItems();
    // Refused, in this order: the shop's own goods ("売却不可\n自商品"), a shop that does not buy the
    // item (Kolibe's "売却不可" for the item, else "なんでも屋専用").
    static std::optional<TownRefusal> Judge(std::string_view item, 店舗 shop);
    // Everything the screens check: the sell button, the bag showing the item, the judgement.
    static bool CanSell(std::string_view item);
    // What the shop pays.
    static int Price(std::string_view item, 店舗 shop);
};

#pragma once
// The item catalogue (sheet "商品データ") and the player's item records: the bag, the items ever bought,
// the items sold per shop and the encyclopaedia. Trades go through Transaction.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/Places.h"

class ItemData {
public:
    static constexpr std::string_view Sheet = "商品データ";
    static constexpr std::string_view KeyColumn = "購入/略称";

    static std::vector<std::string> ItemArray();
    static std::vector<std::string> ItemList();
    static bool Contains(std::string_view item);
    // The items the shop sells and offers now, in sheet order.
    static std::vector<std::string> ItemList(店舗 shop);
    static std::optional<std::string> Value(std::string_view item, std::string_view column);
    static 店舗 Seller(std::string_view item);
    static int BasePrice(std::string_view item);
    static int Price(std::string_view item);
    static int Price(std::string_view item, 店舗 buyer);
    static int Price(std::string_view item, std::string_view buyerName);
    // rate × base in single precision, rounded to the nearest integer with halves to even.
    static int RatedPrice(float rate, int base);
    static float SaleRate(std::string_view rateClass);
    static bool NoSellItem(std::string_view item, 店舗 buyer);
    static bool NoSellItem(std::string_view item, std::string_view buyerName);
    static bool NoBuyItem(std::string_view item);
    static bool InItemBox(std::string_view item);
    static bool IsSoldOut(std::string_view item);
    // Buy or sell at the shop the bicycle has arrived at; the caller has checked money and bag.
    static void Transaction(bool buy, std::string_view item);

    // Drops what was derived from the catalogue (the sale-rate table), for reloaded master data.
    static void ClearCache();

    class Has {
    public:
        static constexpr std::string_view Key = "IT:Has";
        static constexpr int Max = 8;
        static bool Get(std::string_view item);
        static void Set(std::string_view item, bool value);
        static bool IsOverMax();
        static std::vector<std::string> List();
        static int Count();
        static std::vector<std::string> ItemBoxList();
        static std::string ListString();
        static void Clear();
        static std::vector<std::string> TitleList();
    };

    class HasBought {
    public:
        static constexpr std::string_view Key = "IT:Bought";
        static bool Get(std::string_view item);
        static void Set(std::string_view item, bool value);
        static int Count();
        static std::string ListString();
        static std::vector<std::string> TitleList();
    };

    class HasSold {
    public:
        static constexpr std::string_view key = "IT:Sold";
        // The stored text of a shop's record (empty for an empty shop name), and storing it.
        static std::string Get(std::string_view shopName);
        static void Set(std::string_view shopName, std::string_view value);
        static bool Get(std::string_view item, 店舗 shop);
        static bool Get(std::string_view item, std::string_view shopName);
        static void Set(std::string_view item, 店舗 shop);
        static int Count();
        static std::vector<std::string> TitleList();
    };

    class Collection {
    public:
        static constexpr std::string_view Key = "Z:Collection";
        static bool Get(std::string_view item);
        static void Set(std::string_view item, bool value);
        static std::vector<std::string> List();
        static float Rate();
        static bool IsCompleted();
        static bool forCollection(std::string_view item);
        static void Init();
        static std::vector<std::string> TitleList();
    };
};

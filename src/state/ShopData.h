#pragma once
// What the game knows per shop: route ids, sales totals, mission levels, hints, and whether an item is
// on offer now (its appearance condition).
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/Places.h"

class ShopData {
public:
    static constexpr std::string_view InitialLV = "1-0";
    static constexpr std::string_view KeySales = "SH:Sales";

    static std::optional<std::string> Shop2ID(std::string_view shopName);
    static std::optional<std::string> Shop2ID(店舗 shop);
    static std::optional<std::string> ID2Shop(std::string_view id);

    static int GetSales();  // at the destination shop
    static int GetSales(std::string_view shopName);
    static int GetSales(店舗 shop);
    static void SetSales(std::string_view shopName, int totalSales);
    static void AddSales(std::string_view shopName, int addSales);
    static int GetFlowersSalesGap();

    static std::string MissionLV(std::string_view route);
    static std::array<int, 2> Convert2Int(std::string_view lv);
    static std::array<int, 2> MissionLV_R(std::string_view route);
    static std::array<int, 2> MissionLV_S(店舗 shop);
    static std::array<int, 2> MissionLVByShop(std::string_view shopName);
    static bool MissionStarted(std::string_view route);
    static bool MissionCompleted(std::string_view route);

    // Shop name -> hint key, for the mission routes that have a hint text now, in route order.
    static std::vector<std::pair<std::string, std::string>> Hints();
    static std::optional<std::string> Hint(std::string_view route);
    static std::optional<std::string> HintNormal(std::string_view shopName);
    static std::optional<std::string> HintBtS(std::string_view shopName);
    static std::optional<std::string> HintPageIndex();

    static bool 商品追加(std::string_view item, 店舗 shop);
    static bool 商品追加(std::string_view item, std::string_view shopName);
};

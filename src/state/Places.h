#pragma once
// The places of the town and the route ids of the five mission shops. Member names are the shop
// names used in save keys, sheet columns, object names and conditions.
#include <optional>
#include <string_view>

enum class 店舗 : int {
    花屋 = 0,
    音楽屋 = 1,
    なんでも屋 = 2,
    本屋 = 3,
    カフェ = 4,
    自転車屋 = 5,
    ゴミ山 = 6,
    門 = 7,
};
inline constexpr int 店舗Count = 8;

enum class 店舗ID : int {
    FL = 0,
    MS = 1,
    AL = 2,
    BK = 3,
    CF = 4,
};
inline constexpr int 店舗IDCount = 5;

// Member names; empty for a value outside the enumeration.
std::string_view ToName(店舗 value);
std::string_view ToName(店舗ID value);
std::optional<店舗> 店舗FromName(std::string_view name);
std::optional<店舗> 店舗FromValue(int value);
std::optional<店舗ID> 店舗IDFromName(std::string_view name);
std::optional<店舗ID> 店舗IDFromValue(int value);

/*
 * Translates shops and route ids to and from their names and numbers through two tables indexed by
 * enum value.
 */
#include "state/Places.h"

#include "app/EnumNames.h"

namespace {
// The order must follow the enum values. Stored shop records use these names, so renaming one
// makes older records unreadable as that shop.
constexpr std::array<std::string_view, 店舗Count> kShops = {
    "花屋", "音楽屋", "なんでも屋", "本屋", "カフェ", "自転車屋", "ゴミ山", "門",
};
constexpr std::array<std::string_view, 店舗IDCount> kIds = {"FL", "MS", "AL", "BK", "CF"};
}  // namespace

std::string_view ToName(店舗 value) {
    return EnumNames::Name(kShops, value);
}
std::string_view ToName(店舗ID value) {
    return EnumNames::Name(kIds, value);
}
std::optional<店舗> 店舗FromName(std::string_view name) {
    return EnumNames::FromName<店舗>(kShops, name);
}
std::optional<店舗> 店舗FromValue(int value) {
    return EnumNames::FromValue<店舗>(kShops, value);
}
std::optional<店舗ID> 店舗IDFromName(std::string_view name) {
    return EnumNames::FromName<店舗ID>(kIds, name);
}
std::optional<店舗ID> 店舗IDFromValue(int value) {
    return EnumNames::FromValue<店舗ID>(kIds, value);
}

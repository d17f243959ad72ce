/*
 * Binds the shared name-table lookups to the language enum.
 */
#include "app/LANGUAGE.h"

#include <array>

#include "app/EnumNames.h"

namespace {
// Order must match the enum's values: index 1 is 英語, so swapping entries would change saved
// settings' meaning.
constexpr std::array<std::string_view, LANGUAGECount> kNames = {"日本語", "英語", "韓国語", "ロシア語"};
}

std::string_view ToName(LANGUAGE value) {
    return EnumNames::Name(kNames, value);
}
std::optional<LANGUAGE> LANGUAGEFromName(std::string_view name) {
    return EnumNames::FromName<LANGUAGE>(kNames, name);
}
std::optional<LANGUAGE> LANGUAGEFromValue(int value) {
    return EnumNames::FromValue<LANGUAGE>(kNames, value);
}

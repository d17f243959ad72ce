#pragma once
// The languages of the game. Stored in the settings by member name ("日本語").
#include <optional>
#include <string_view>

enum class LANGUAGE : int {
    日本語 = 0,
    英語 = 1,
    韓国語 = 2,
    ロシア語 = 3,
};

inline constexpr int LANGUAGECount = 4;

std::string_view ToName(LANGUAGE value);
std::optional<LANGUAGE> LANGUAGEFromName(std::string_view name);
std::optional<LANGUAGE> LANGUAGEFromValue(int value);

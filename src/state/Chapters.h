#pragma once
// The chapters of the story. Member names are texts of the data model (sheet names, conditions, keys),
// so every enum here comes with its name <-> value conversion.
#include <optional>
#include <string_view>

enum class 章 : int {
    一章 = 0,
    二章 = 1,
    三章A = 2,
    三章B = 3,
    三章C = 4,
    エンドA章 = 5,
    エンドB章 = 6,
    エンドC章 = 7,
    BtS章 = 8,
};

inline constexpr int 章Count = 9;

// The member's name ("一章"); empty for a value outside the enumeration.
std::string_view ToName(章 value);
std::optional<章> 章FromName(std::string_view name);
std::optional<章> 章FromValue(int value);

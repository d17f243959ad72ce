/*
 * Converts enum values to names and back by using the value as an index into a name table. This
 * holds only for enums numbered from zero without gaps, in table order. Bad input yields an empty
 * view or no value.
 */
#pragma once
// Name <-> value lookups over a table of member names indexed by value, shared by the record enums.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace EnumNames {

template <typename E, std::size_t N>
std::string_view Name(const std::array<std::string_view, N>& names, E value) {
    const int i = static_cast<int>(value);
    return (i >= 0 && static_cast<std::size_t>(i) < N) ? names[static_cast<std::size_t>(i)]
                                                       : std::string_view{};
}

template <typename E, std::size_t N>
std::optional<E> FromName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(static_cast<int>(i));
    return std::nullopt;
}

// The table serves only to deduce N, the bound for the value.
template <typename E, std::size_t N>
std::optional<E> FromValue(const std::array<std::string_view, N>&, int value) {
    if (value < 0 || static_cast<std::size_t>(value) >= N) return std::nullopt;
    return static_cast<E>(value);
}

}  // namespace EnumNames

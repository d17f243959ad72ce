/*
 * Converts chapters to and from their names; kNames must keep the order of the enum values,
 * because the position stands for the value.
 */
#include "state/Chapters.h"

#include "app/EnumNames.h"

namespace {
constexpr std::array<std::string_view, 章Count> kNames = {
    "一章", "二章", "三章A", "三章B", "三章C", "エンドA章", "エンドB章", "エンドC章", "BtS章",
};
}  // namespace

std::string_view ToName(章 value) {
    return EnumNames::Name(kNames, value);
}
std::optional<章> 章FromName(std::string_view name) {
    return EnumNames::FromName<章>(kNames, name);
}
std::optional<章> 章FromValue(int value) {
    return EnumNames::FromValue<章>(kNames, value);
}

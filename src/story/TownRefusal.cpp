/*
 * Fills the fields by position, so the order of each list must follow the struct's declaration; a
 * skit carries nothing but its timing.
 */
#include "story/TownRefusal.h"

#include <utility>

TownRefusal TownRefusal::OneTalk(std::string speaker, std::string timing, std::optional<std::string> condition,
                                 std::optional<std::string> fallback) {
    return {Form::OneTalk, std::move(speaker), std::move(timing), std::move(condition), std::move(fallback)};
}

TownRefusal TownRefusal::Skit(std::string timing) { return {Form::Skit, "", std::move(timing), std::nullopt, std::nullopt}; }

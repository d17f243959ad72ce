#pragma once
// A request the town refuses, as the player is told it: a one-line talk of the conversation runner
// (speaker, timing, condition) or a skit started by its timing. A refused request changes no state.
#include <optional>
#include <string>

struct TownRefusal {
    enum class Form { OneTalk, Skit };

    Form form = Form::OneTalk;
    std::string speaker;  // one-line talk: who speaks; empty means the timing alone
    std::string timing;
    std::optional<std::string> condition;
    // One-line talk: the condition to use when no line exists for `condition`.
    std::optional<std::string> fallback;

    static TownRefusal OneTalk(std::string speaker, std::string timing,
                               std::optional<std::string> condition = std::nullopt,
                               std::optional<std::string> fallback = std::nullopt);
    static TownRefusal Skit(std::string timing);

    bool operator==(const TownRefusal&) const = default;
};

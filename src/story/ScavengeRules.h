#pragma once
// The scavenge button at the garbage mountain: start at once with a free charge, else offer the bonus
// dialog (whose button starts at once); when scavenging is not possible, Kolibe's "店舗選択不可" with
// "アイテムFULL" (bag full) or "ゴミ山ストックなし" (no stock), or nothing at all.
#include <optional>

#include "story/TownRefusal.h"

class ScavengeRules {
public:
    enum class Answer { StartFree, OpenDialog, Refused, Nothing };
    struct Judgement {
        Answer answer = Answer::Nothing;
        std::optional<TownRefusal> refusal;  // with Refused
        bool operator==(const Judgement&) const = default;
    };

    static Judgement Judge();
    // A scavenge can start now, with or without the bonus dialog.
    static bool CanScavenge();
};

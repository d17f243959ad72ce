/*
 * Translates condition text into typed parts: Split cuts it at "/", and Parse classifies one piece
 * by its prefix or suffix. The order of the tests matters, because the first match returns and
 * several endings overlap.
 */
#include "story/ScenarioCondition.h"

#include "state/RecordText.h"

using RecordText::DropSuffix;
using RecordText::EndsWith;
using RecordText::StartsWith;

ScenarioCondition::Part ScenarioCondition::Parse(std::string_view part) {
    Part p;
    // Has to come before the suffix rules, where "なし" would turn it into Lacks with the operand
    // "コリベ記憶".
    if (part == "コリベ記憶なし") {
        p.kind = Kind::コリベ記憶なし;
        return p;
    }
    // An item may itself end in "D" ("CD所持"); only a number before "D所持" is an amount of money.
    if (EndsWith(part, "D所持")) {
        // "500D所持" becomes Deru with 500. For "CD所持" the rest "C" is no number, so it falls
        // through to Has with the operand "CD".
        if (auto n = RecordText::ParseInt(DropSuffix(part, "D所持"))) {
            p.kind = Kind::Deru;
            p.number = *n;
            return p;
        }
    }
    struct Rule {
        std::string_view suffix;
        Kind kind;
    };
    static constexpr Rule kSuffixRules[] = {
        {"所持", Kind::Has}, {"なし", Kind::Lacks}, {"売却", Kind::Sold},
    };
    for (const auto& r : kSuffixRules) {
        if (EndsWith(part, r.suffix)) {
            p.kind = r.kind;
            p.operand = std::string(DropSuffix(part, r.suffix));
            return p;
        }
    }
    if (EndsWith(part, "読")) {
        // "読" with neither ending becomes BadRead, whose operand is left unset.
        if (EndsWith(part, "既読")) p.kind = Kind::Read;
        else if (EndsWith(part, "未読")) p.kind = Kind::Unread;
        else p.kind = Kind::BadRead;
        if (p.kind != Kind::BadRead) p.operand = std::string(DropSuffix(part, "既読"));
        return p;
    }
    if (EndsWith(part, "解放")) {
        p.kind = Kind::Unlocked;
        p.operand = std::string(DropSuffix(part, "解放"));
        return p;
    }
    // Only the kind is recorded; the amount is not parsed here.
    if (StartsWith(part, "売上")) {
        p.kind = Kind::Sales;
        return p;
    }
    if (EndsWith(part, "到着")) {
        p.kind = Kind::Arrived;
        p.operand = std::string(DropSuffix(part, "到着"));
        return p;
    }
    if (StartsWith(part, "エンド")) {
        std::string_view rest = part.substr(std::string_view("エンド").size());
        if (EndsWith(rest, "種")) {
            // "エンド3種" becomes Endings with 3. Without a readable number the part keeps its default
            // kind, as does text that matches no rule.
            if (auto n = RecordText::ParseInt(DropSuffix(rest, "種"))) {
                p.kind = Kind::Endings;
                p.number = *n;
            }
        }
    }
    return p;
}

std::vector<std::string> ScenarioCondition::Split(std::string_view condition) {
    return RecordText::SplitNonEmptyText(condition, "/");
}

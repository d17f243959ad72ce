#pragma once
// The scenario condition language: a "条件" attribute is parts joined by "/", all of which must hold.
// Parsing is separate from judging so the grammar can be read (and linted) without a running game.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ScenarioCondition {
public:
    enum class Kind {
        コリベ記憶なし,  // the part is exactly "コリベ記憶なし"
        Deru,            // n + "D所持": money >= n
        Has,             // item + "所持"
        Lacks,           // item + "なし"
        Sold,            // item + "売却": sold at the scenario's shop
        Read,            // id + "既読"
        Unread,          // id + "未読"
        BadRead,         // any other ending in "読": never holds
        Unlocked,        // id + "解放": the id list holds exactly that id
        Sales,           // begins with "売上": the destination's sales reach the scenario's target
        Arrived,         // shop + "到着"
        Endings,         // "エンド" + n + "種": at least n different endings reached
        Unknown,         // anything else: never holds
    };

    struct Part {
        Kind kind = Kind::Unknown;
        std::string operand;  // item, id or shop name
        int number = 0;       // amount for Deru, count for Endings
    };

    // Classifies one part by the first rule that applies, in the order the rules are tested.
    static Part Parse(std::string_view part);
    // The parts of a whole condition, in order; an empty condition has none.
    static std::vector<std::string> Split(std::string_view condition);
};

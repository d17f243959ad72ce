#pragma once
// The appearance condition of an item ("購入/登場条件"): when a shop offers it. Parsed apart from
// judging, so the judging rule (ShopData::商品追加) reads like the rule and tools can read the cells.
#include <string>
#include <string_view>
#include <vector>

class AppearanceCondition {
public:
    enum class Kind {
        Empty,       // never on offer
        BtS,         // "BtS章&" + ids joined by "|": after-story only, while one of the ids is a next id
        Random,      // "ランダム"
        RouteLevel,  // route (two characters) + level, e.g. "FL2-1"
        Terms,       // "/"-separated read, unread and chapter terms; the last applying term decides
    };

    struct Term {
        enum class Kind { Read, Unread, Chapter };
        Kind kind = Kind::Chapter;
        std::string id;       // scenario id for Read and Unread
        std::string chapter;  // Read only: the chapter the term is restricted to ("二章&CF-1既読"), or empty
        std::string text;     // Chapter: the term as written
    };

    Kind kind = Kind::Empty;
    std::vector<std::string> btsIds;
    std::string route;      // RouteLevel
    std::string levelText;  // RouteLevel: the level as written ("2-1", "3")
    std::vector<Term> terms;

    static AppearanceCondition Parse(std::string_view cond);
};

/*
 * Checks how a story condition is cut at slashes into parts, and how each part is sorted into a
 * kind that carries either a text operand or a number.
 */
#include <gtest/gtest.h>

#include "story/ScenarioCondition.h"

using K = ScenarioCondition::Kind;

TEST(ScenarioConditionParse, EachPartIsTakenByTheFirstRuleThatApplies) {
    // Order decides here: 1000D所持 has digits before the D and becomes an amount of 1000, while
    // CD所持 stays an item. A part that fits no rule, such as エンドX種 without a number, comes back as
    // Unknown with an empty operand and 0.
    struct Case {
        const char* part;
        K kind;
        const char* operand;
        int number;
    } cases[] = {
        {"コリベ記憶なし", K::コリベ記憶なし, "", 0},
        {"1000D所持", K::Deru, "", 1000},
        {"CD所持", K::Has, "CD", 0},  // an item whose name ends in D is still an item
        {"バラ所持", K::Has, "バラ", 0},
        {"バラなし", K::Lacks, "バラ", 0},
        {"バラ売却", K::Sold, "バラ", 0},
        {"FL-2既読", K::Read, "FL-2", 0},
        {"FL-2未読", K::Unread, "FL-2", 0},
        {"FL-2読", K::BadRead, "", 0},
        {"BK-IF-2解放", K::Unlocked, "BK-IF-2", 0},
        {"売上5000デル", K::Sales, "", 0},
        {"花屋到着", K::Arrived, "花屋", 0},
        {"エンド2種", K::Endings, "", 2},
        {"エンドX種", K::Unknown, "", 0},
        {"なにか", K::Unknown, "", 0},
        {"", K::Unknown, "", 0},
    };
    for (const auto& c : cases) {
        auto p = ScenarioCondition::Parse(c.part);
        EXPECT_EQ(p.kind, c.kind) << c.part;
        EXPECT_EQ(p.operand, c.operand) << c.part;
        EXPECT_EQ(p.number, c.number) << c.part;
    }
}

TEST(ScenarioConditionParse, SplitsAtSlashesAndAnEmptyConditionHasNoParts) {
    EXPECT_TRUE(ScenarioCondition::Split("").empty());
    EXPECT_EQ(ScenarioCondition::Split("バラ所持/耳ロボ所持"), (std::vector<std::string>{"バラ所持", "耳ロボ所持"}));
}

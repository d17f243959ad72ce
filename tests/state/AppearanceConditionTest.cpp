/*
 * Parses condition strings and checks the kind chosen and the fields filled from each.
 */
#include <gtest/gtest.h>

#include "state/AppearanceCondition.h"

using A = AppearanceCondition;
using T = AppearanceCondition::Term::Kind;

TEST(AppearanceConditionParse, KindsOfCondition) {
    EXPECT_EQ(A::Parse("").kind, A::Kind::Empty);
    EXPECT_EQ(A::Parse("ランダム").kind, A::Kind::Random);

    // The ids follow the "&" and are separated by "|".
    auto bts = A::Parse("BtS章&FL-IF-2|MS-IF-1");
    EXPECT_EQ(bts.kind, A::Kind::BtS);
    EXPECT_EQ(bts.btsIds, (std::vector<std::string>{"FL-IF-2", "MS-IF-1"}));

    // The route is the leading letters; the rest stays text, dash included.
    auto level = A::Parse("AL2-1");
    EXPECT_EQ(level.kind, A::Kind::RouteLevel);
    EXPECT_EQ(level.route, "AL");
    EXPECT_EQ(level.levelText, "2-1");
}

TEST(AppearanceConditionParse, TermsKeepTheirOrderAndChapterRestriction) {
    // "/" separates terms. In "二章&CF-1既読" the part before "&" becomes the chapter restriction, and
    // the ending 既読 selects Read and is cut from the id.
    auto c = A::Parse("1章-3既読/1章-5未読/二章&CF-1既読/三章A");
    ASSERT_EQ(c.kind, A::Kind::Terms);
    ASSERT_EQ(c.terms.size(), 4u);
    EXPECT_EQ(c.terms[0].kind, T::Read);
    EXPECT_EQ(c.terms[0].id, "1章-3");
    EXPECT_EQ(c.terms[0].chapter, "");
    EXPECT_EQ(c.terms[1].kind, T::Unread);
    EXPECT_EQ(c.terms[1].id, "1章-5");
    EXPECT_EQ(c.terms[2].kind, T::Read);
    EXPECT_EQ(c.terms[2].chapter, "二章");
    EXPECT_EQ(c.terms[2].id, "CF-1");
    EXPECT_EQ(c.terms[3].kind, T::Chapter);
    EXPECT_EQ(c.terms[3].text, "三章A");
}

/*
 * Checks that the chapter, shop and route id enums convert between value and name in both
 * directions, and that unknown names and values out of range give an empty result.
 */
#include <gtest/gtest.h>

#include "state/Chapters.h"
#include "state/Places.h"

TEST(Enums, ChapterNamesRoundTripWithTheirValues) {
    const std::pair<章, std::string_view> cases[] = {
        {章::一章, "一章"},         {章::二章, "二章"},         {章::三章A, "三章A"},
        {章::三章B, "三章B"},       {章::三章C, "三章C"},       {章::エンドA章, "エンドA章"},
        {章::エンドB章, "エンドB章"}, {章::エンドC章, "エンドC章"}, {章::BtS章, "BtS章"},
    };
    // Counts along with the rows, so the table must list the chapters in value order, from 0 to 8.
    int value = 0;
    for (auto [member, name] : cases) {
        EXPECT_EQ(static_cast<int>(member), value);
        EXPECT_EQ(ToName(member), name);
        EXPECT_EQ(章FromName(name), member);
        EXPECT_EQ(章FromValue(value), member);
        ++value;
    }
    // 三章 exists only with its letter A, B or C, and 9 is the first value past the last chapter.
    EXPECT_FALSE(章FromName("三章").has_value());
    EXPECT_FALSE(章FromValue(9).has_value());
    EXPECT_EQ(ToName(static_cast<章>(42)), "");
}

TEST(Enums, ShopAndRouteIdNames) {
    const std::string_view shops[] = {"花屋", "音楽屋", "なんでも屋", "本屋", "カフェ", "自転車屋", "ゴミ山", "門"};
    // The count comes from the enum's header, so a new shop also needs its name in the array
    // above, at the position of its value.
    for (int i = 0; i < 店舗Count; ++i) {
        auto shop = 店舗FromName(shops[i]);
        ASSERT_TRUE(shop.has_value()) << shops[i];
        EXPECT_EQ(static_cast<int>(*shop), i);
        EXPECT_EQ(ToName(*shop), shops[i]);
        EXPECT_EQ(店舗FromValue(i), shop);
    }
    const std::string_view ids[] = {"FL", "MS", "AL", "BK", "CF"};
    for (int i = 0; i < 店舗IDCount; ++i) {
        EXPECT_EQ(店舗IDFromName(ids[i]), 店舗IDFromValue(i));
        EXPECT_EQ(ToName(*店舗IDFromValue(i)), ids[i]);
    }
    EXPECT_FALSE(店舗FromName("コリベ").has_value());
    EXPECT_FALSE(店舗IDFromName("KL").has_value());
    EXPECT_FALSE(店舗FromValue(-1).has_value());
}

/*
 * Checks single tables against fixed examples and against the linear scans, then the lookups that
 * go through the shared workbook list, then JsonDictionary. Make builds a table straight from
 * lines, while Workbook goes through the import. The WorkbookList fixture installs its workbooks
 * in GssDataHelper, where the static Brinwick::Gss calls find them, and takes them out after each
 * test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "masterdata/BrinwickGss.h"
#include "masterdata/GssDataHelper.h"
#include "masterdata/GssLinearScan.h"
#include "masterdata/GssObject.h"
#include "masterdata/GssTable.h"

namespace {

using Rows = std::vector<GssTable::Row>;

GssTable Make(std::vector<std::string> titles, std::vector<std::string> lines) {
    return GssTable::FromData("T", std::move(titles), lines);
}

std::shared_ptr<GssObject> Workbook(const std::string& asset, const std::string& tag, const std::string& text,
                                    const std::string& sheets) {
    auto w = std::make_shared<GssObject>(asset);
    w->SHEET_LIST = sheets;
    w->TAG = tag;
    w->SetGss(text);
    return w;
}

// S is in both workbooks with different values and U only in B, so a test can tell which one
// answered. The list is static state, so TearDown empties it for the tests that follow.
struct WorkbookList : ::testing::Test {
    void SetUp() override {
        GssDataHelper::SetWorkbooks(
            {Workbook("A", "jp", "S\tKey\tValue\nS\tk\tfromA\n", "S"),
             Workbook("B", "en", "S\tKey\tValue\nS\tk\tfromB\nU\tID\nU\tu\n", "S,U")});
    }
    void TearDown() override { GssDataHelper::SetWorkbooks({}); }
};

}  // namespace

TEST(GssTable, FirstMatchWinsAndRangesTakeEveryMatch) {
    const GssTable t = Make({"Key", "Value", "Note"}, {"a\t1\tx", "b\t2\ty", "a\t3\tz", "short"});
    EXPECT_EQ(t.GetData("a", "Value", "Key"), "1");
    EXPECT_EQ(t.GetData("a", "Value"), "1");  // empty key column = first column
    EXPECT_EQ(t.GetData("y", "Key", "Note"), "b");
    EXPECT_EQ(t.GetRow("a")->at(2), "x");
    EXPECT_EQ(t.GetRowIndex("a"), 0);
    // The one-cell row has a key and an index, but no Value cell, so GetData gives none for it
    // below.
    EXPECT_EQ(t.GetRowIndex("short"), 3);
    EXPECT_EQ(t.GetRange("a", "Key"), (Rows{{"a", "1", "x"}, {"a", "3", "z"}}));
    EXPECT_EQ(t.GetRange("a", "Note", "Key"), (std::vector<std::string>{"x", "z"}));
    EXPECT_EQ(t.GetRange("none", "Key"), Rows{});
    // A row too short for the data column does not match; absent columns and keys answer none or -1.
    EXPECT_EQ(t.GetData("short", "Value"), std::nullopt);
    EXPECT_EQ(t.GetData("a", "Missing"), std::nullopt);
    EXPECT_EQ(t.GetData("a", "Value", "Missing"), std::nullopt);
    EXPECT_EQ(t.GetData("zzz", "Value"), std::nullopt);
    EXPECT_EQ(t.GetRowIndex("a", "Missing"), -1);
    EXPECT_EQ(t.GetRowIndex("zzz"), -1);
    EXPECT_EQ(t.GetRow("zzz"), std::nullopt);
    EXPECT_EQ(t.GetRange("a", "Missing"), std::nullopt);
    EXPECT_EQ(t.GetColumn("Missing"), std::nullopt);
    // A row without the cell gives an empty string, so the list keeps one entry per row.
    EXPECT_EQ(t.GetColumn("Value"), (std::vector<std::string>{"1", "2", "3", ""}));
    EXPECT_EQ(t.GetColumnIndex(""), 0);
    EXPECT_EQ(t.GetColumnIndex("Note"), 2);
    EXPECT_EQ(t.GetColumnIndex("note"), -1);
}

// k1 stops at the blank fourth row, so "after blank" is not part of its range. k2 stops where k3
// begins, and last at the end of the table.
TEST(GssTable, RangeFullRunsOverContinuationRowsToBlankRowOrNextKey) {
    const GssTable t = Make({"ID", "Text"}, {"k1\tline1", "\tline2", "\tline3", "\t", "\tafter blank",
                                             "k2\tx", "\ty", "k3\tz", "last\tonly"});
    EXPECT_EQ(t.GetRangeFull("k1", "ID")->size(), 3u);
    EXPECT_EQ(t.GetRangeFull("k1", "Text", "ID"), (std::vector<std::string>{"line1", "line2", "line3"}));
    EXPECT_EQ(t.GetRangeFull("k2"), (Rows{{"k2", "x"}, {"", "y"}}));
    EXPECT_EQ(t.GetRangeFull("last"), (Rows{{"last", "only"}}));
    EXPECT_EQ(t.GetRangeFull("none"), std::nullopt);
    EXPECT_EQ(t.GetRangeFull("k1", "Missing"), std::nullopt);
    EXPECT_EQ(t.GetRangeFull("k1", "Missing", "ID"), std::nullopt);
}

// The run reaches from the first matching title to the last, columns 1 to 3, and takes in X
// between them. The second row has just two cells, so its part is cut to g.
TEST(GssTable, ColumnsTakeTheRunOfTitlesContainingTheText) {
    const GssTable t = Make({"ID", "本文1", "X", "本文2", "Y"}, {"a\tb\tc\td\te", "f\tg"});
    EXPECT_EQ(t.GetColumns("本文"), (Rows{{"b", "c", "d"}, {"g"}}));
    EXPECT_EQ(t.GetColumns("無い"), std::nullopt);
    EXPECT_EQ(GssTable::Trim(std::vector<int>{1, 2, 3, 4}, 1, 2), (std::vector<int>{2, 3}));
    // Trim takes a start and a count; a count past the end is cut, here from five to one.
    EXPECT_EQ(GssTable::Trim(std::vector<int>{1, 2}, 1, 5), (std::vector<int>{2}));
}

TEST(GssTable, IndexedLookupsAgreeWithLinearScans) {
    // A fixed seed gives the same rows on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    const std::vector<std::string> titles = {"K", "V", "W"};
    auto cell = [&](int range) { return range == 0 ? std::string() : std::to_string(rng() % range); };
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> lines;
        for (int r = 0; r < 60; ++r) {
            const int width = static_cast<int>(rng() % 4);  // ragged rows and blank rows
            std::vector<std::string> cells;
            for (int c = 0; c < width; ++c) cells.push_back(rng() % 3 == 0 ? std::string() : cell(12));
            lines.push_back(GssText::JoinTabs(cells));
        }
        const GssTable t = Make(titles, lines);
        // Cells hold 0 to 11 or nothing. The loop also asks for the empty key, at -1, and for 12,
        // which no cell holds; Z is a column that does not exist.
        for (int k = -1; k < 13; ++k) {
            const std::string key = k < 0 ? std::string() : std::to_string(k);
            for (const char* kc : {"", "K", "V", "W", "Z"}) {
                EXPECT_EQ(t.GetRowIndex(key, kc), gss_linear::GetRowIndex(titles, lines, key, kc));
                EXPECT_EQ(t.GetRange(key, kc), gss_linear::GetRange(titles, lines, key, kc));
                EXPECT_EQ(t.GetRangeFull(key, kc), gss_linear::GetRangeFull(titles, lines, key, kc));
                for (const char* dc : {"K", "V", "W", "Z"})
                    EXPECT_EQ(t.GetData(key, dc, kc), gss_linear::GetData(titles, lines, key, dc, kc));
            }
        }
        // A copy rebuilds its own index and answers the same.
        const GssTable copy = t;
        EXPECT_EQ(copy.GetRange("3", "V"), t.GetRange("3", "V"));
    }
}

TEST_F(WorkbookList, FirstWorkbookInConfigurationOrderAnswers) {
    EXPECT_EQ(Brinwick::Gss::GetData("S", "k", "Value"), "fromA");
    EXPECT_EQ(Brinwick::Gss::GetColumnRange("S", "k", "Value", "", "B"), (std::vector<std::string>{"fromB"}));
    // The tag search passes over A, which comes first and has S as well, and lands on B.
    EXPECT_EQ(Brinwick::Gss::GetTableWithTag("S", "en"), GssDataHelper::GetTable("S", "B"));
    EXPECT_EQ(Brinwick::Gss::GetTableWithTag("U", "jp"), nullptr);
    // A named workbook is the only one searched; that B has U does not help.
    EXPECT_EQ(GssDataHelper::GetTable("U", "A"), nullptr);
    EXPECT_EQ(GssDataHelper::GetTable("S", "Nope"), nullptr);
    EXPECT_NE(Brinwick::Gss::GetTable("U"), nullptr);
    EXPECT_EQ(GssDataHelper::GetSheetList("B"), (std::vector<std::string>{"S", "U"}));
    EXPECT_EQ(Brinwick::Gss::GetTableList("B"), (std::vector<std::string>{"S", "U"}));
    EXPECT_EQ(Brinwick::Gss::GetTableList("Nope"), std::nullopt);
    EXPECT_EQ(Brinwick::Gss::GetColumn("U"), (std::vector<std::string>{"u"}));
    EXPECT_EQ(Brinwick::Gss::GetRowIndex("U", "u"), 0);
    // -1 means that the sheet exists but the key does not. A missing sheet gives 0, as the next
    // test shows.
    EXPECT_EQ(Brinwick::Gss::GetRowIndex("U", "x"), -1);
}

TEST_F(WorkbookList, MissingSheetAnswersNoneAndZeroForIndices) {
    using G = Brinwick::Gss;
    EXPECT_EQ(G::GetTable("X"), nullptr);
    EXPECT_EQ(G::GetSheet("X"), std::nullopt);
    EXPECT_EQ(G::GetTitleList("X"), std::nullopt);
    EXPECT_EQ(G::GetData("X", "k", "Value"), std::nullopt);
    EXPECT_EQ(G::GetRow("X", "k"), std::nullopt);
    EXPECT_EQ(G::GetRowRange("X", "k"), std::nullopt);
    EXPECT_EQ(G::GetRowRangeFull("X", "k"), std::nullopt);
    EXPECT_EQ(G::GetColumn("X"), std::nullopt);
    EXPECT_EQ(G::GetColumns("X", "V"), std::nullopt);
    EXPECT_EQ(G::GetColumnRange("X", "k", "Value"), std::nullopt);
    EXPECT_EQ(G::GetColumnRangeFull("X", "k", "Value"), std::nullopt);
    // 0 is also a valid index, so it does not show by itself that the sheet exists.
    EXPECT_EQ(G::GetRowIndex("X", "k"), 0);
    EXPECT_EQ(G::GetColumnIndex("X", "Value"), 0);
    EXPECT_EQ(G::GetColumnIndex("S", "Value"), 1);
    EXPECT_EQ(G::GetTitleList("S"), (std::vector<std::string>{"Key", "Value"}));
}

// TryAdd keeps the first value of a repeated key, but reading the stored lists keeps the last: x
// goes from 1 to 3 and stays in first place. z has no value at its position and is left out.
TEST(JsonDictionary, StoredListsRoundTripInOrderAndRepeatedKeysOverwrite) {
    JsonDictionary<std::string, int> d;
    EXPECT_TRUE(d.TryAdd("b", 1));
    EXPECT_TRUE(d.TryAdd("a", 2));
    EXPECT_FALSE(d.TryAdd("b", 3));
    d.OnBeforeSerialize();
    EXPECT_EQ(d.keys, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(d.vals, (std::vector<int>{1, 2}));
    JsonDictionary<std::string, int> e;
    e.keys = {"x", "y", "x", "z"};
    e.vals = {1, 2, 3};
    e.OnAfterDeserialize();
    ASSERT_EQ(e.Count(), 2u);
    EXPECT_EQ(*e.Find("x"), 3);
    EXPECT_EQ(e.Entries()[0].first, "x");
    EXPECT_EQ(e.Find("z"), nullptr);
}

/*
 * Feeds small hand-written sheets through GssObject::SetGss and checks the tables, findings,
 * exports and formulas that come out. The import settings go onto the workbook first, because
 * SetGss reads them while it cuts the text into tables. Dl writes one line per spreadsheet row, so
 * the place of a string in its list is the row number in addresses such as C5.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "masterdata/GssObject.h"
#include "masterdata/GssText.h"
#include "platform/Log.h"
#include "slumride_test_paths.h"

namespace {

// The download text of one sheet: each row prefixed by the sheet name and a tab.
std::string Dl(const std::string& sheet, const std::vector<std::string>& rows) {
    std::string out;
    for (const auto& r : rows) out += sheet + "\t" + r + "\n";
    return out;
}

std::vector<std::string> Names(const GssObject& w) {
    return w.GetTableList();
}

// The sink holds this, so the object must stay where it was built. The destructor puts the old
// sink back before lines is destroyed.
struct LogCapture {
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    engine::LogSink old;
    LogCapture() {
        old =
            engine::SetLogSink([this](engine::LogLevel l, std::string_view m) { lines.emplace_back(l, m); });
    }
    ~LogCapture() { engine::SetLogSink(std::move(old)); }
};

}  // namespace

// Indices count from 0. There are 26 one-letter and 676 two-letter names, so 25 is Z, 26 is AA,
// 701 is ZZ and 702 is AAA.
TEST(ExcelColumn, LettersForIndices) {
    const std::pair<int, const char*> cases[] = {{0, "A"},   {1, "B"},   {25, "Z"},   {26, "AA"},
                                                 {27, "AB"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
    for (auto [i, s] : cases) EXPECT_EQ(ExcelColumn(i), s) << i;
}

// 購入 stands over column 1 and carries over the two empty cells after it, until 売却 at column 4.
// Column 0 has no group to its left, so its title is ID with no slash.
TEST(GssImport, HeaderWrittenOnceSpansEmptyCellsAndRowsJoinWithSlash) {
    GssObject w("Master");
    w.SHEET_LIST = "商品データ";
    w.TITLE_LINES = 2;
    w.SetGss(Dl("商品データ", {"\t購入\t\t\t売却\t", "ID\t正式名称\t略称\t価格\t花屋\t音楽屋",
                               "item1\t花の種\t種\t120\t1.5\t0.5"}));
    const GssTable* t = w.GetTable("商品データ");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TitleList(), (std::vector<std::string>{"ID", "購入/正式名称", "購入/略称", "購入/価格",
                                                        "売却/花屋", "売却/音楽屋"}));
    ASSERT_EQ(t->RowCount(), 1);
    EXPECT_EQ(t->Data()[0], "item1\t花の種\t種\t120\t1.5\t0.5");
    EXPECT_EQ(t->TitleLines(), 2);
    EXPECT_EQ(t->GetData("item1", "購入/価格"), "120");
}

// Block names stand in row 1 at the first column of each block, here 0 and 3; SPLIT_ROWS equals
// the block width of three. TITLE_LINES counts the name row, yet the name goes into the table
// name, not into the titles.
TEST(GssImport, BlocksSplitSideBySideColumns) {
    GssObject w;
    w.SHEET_LIST = "S";
    w.SPLIT_ROWS = 3;
    w.TITLE_LINES = 2;
    w.SetGss(Dl("S", {"-\t\t\tアイテム会話\t\t", "ID\tA\tB\tID\tC\tD", "1\ta\tb\t2\tc\td", "3\te\tf"}));
    EXPECT_EQ(Names(w), (std::vector<std::string>{"S/-", "S/アイテム会話"}));
    const GssTable* left = w.GetTable("S/-");
    const GssTable* right = w.GetTable("S/アイテム会話");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->TitleList(), (std::vector<std::string>{"ID", "A", "B"}));
    EXPECT_EQ(right->TitleList(), (std::vector<std::string>{"ID", "C", "D"}));
    EXPECT_EQ(left->Data(), (std::vector<std::string>{"1\ta\tb", "3\te\tf"}));
    // The short last row has no cells in the right block.
    EXPECT_EQ(right->Data(), (std::vector<std::string>{"2\tc\td", ""}));
    EXPECT_EQ(w.GetTable("S"), nullptr);
}

// A non-empty cell in SPLIT_COLUMN opens a section, and its row is data too. The row before the
// first name is dropped, and the blank row after d closes 一章 without becoming a fifth entry.
TEST(GssImport, SectionsEndBeforeBlankRowsAndSkipLines) {
    GssObject w;
    w.SHEET_LIST = "数値データ";
    w.SPLIT_COLUMN = 0;
    w.SetGss(Dl("数値データ", {"種類\tKey\tValue", "\tnot in a section\t0", "一章\ta\t1", "\tb\t2", "\tc\t3",
                               "\td\t4", "\t\t", "二章\te\t5", "\tf\t6"}));
    EXPECT_EQ(Names(w), (std::vector<std::string>{"数値データ/一章", "数値データ/二章"}));
    const GssTable* one = w.GetTable("数値データ/一章");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetColumn("Key"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(w.GetTable("数値データ/二章")->GetColumn("Key"), (std::vector<std::string>{"e", "f"}));

    GssObject skip;
    skip.SHEET_LIST = "数値データ";
    skip.SPLIT_COLUMN = 0;
    skip.SPLIT_COL_SKIP_LINES = 1;
    skip.SetGss(Dl("数値データ",
                   {"種類\tKey\tValue", "一章\theader\t", "\ta\t1", "\t\t", "二章\theader\t", "\tb\t2"}));
    EXPECT_EQ(skip.GetTable("数値データ/一章")->GetColumn("Key"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(skip.GetTable("数値データ/二章")->GetColumn("Key"), (std::vector<std::string>{"b"}));
}

// Blocks are cut first, then each by its own first column. Row 6 is empty in the right block, so
// 会話/メモ has no 1章-2.
TEST(GssImport, BlocksThenSectionsNameTablesSheetBlockSection) {
    GssObject w("Story");
    w.SHEET_LIST = "会話";
    w.TITLE_LINES = 2;
    w.SPLIT_ROWS = 4;
    w.SPLIT_COLUMN = 0;
    w.TO_TRANSLATE = {"テキスト"};
    w.TAG = "jp";
    auto r = w.SetGss(Dl("会話", {"ID\t\t\t\tメモ\t\t\t", "ID\t話者\tテキスト\t仕様\tID\t内容\t\t",
                                  "1章-1\t少年\tやあ。<br>いい天気だね\t\t1章-1\t最初の会話\t\t",
                                  "\tコリベ\t「そうね」\t\t\t\t\t", "\t\t\t\t\t\t\t",
                                  "1章-2\t少年\t=C3\tTalk：終了\t\t\t\t"}));
    EXPECT_EQ(Names(w), (std::vector<std::string>{"会話/ID/1章-1", "会話/ID/1章-2", "会話/メモ/1章-1"}));
    const GssTable* first = w.GetTable("会話/ID/1章-1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->TitleList(), (std::vector<std::string>{"ID", "話者", "テキスト", "仕様"}));
    EXPECT_EQ(first->GetColumn("テキスト"), (std::vector<std::string>{"[refs]会話/C3", "[refs]会話/C4"}));
    EXPECT_EQ(w.GetTable("会話/ID/1章-2")->GetColumn("テキスト"),
              (std::vector<std::string>{"[refs]会話/C3"}));
    EXPECT_EQ(w.GetTable("会話/メモ/1章-1")->TitleList(),
              (std::vector<std::string>{"ID", "内容", "内容", "内容"}));
    // Only テキスト is in TO_TRANSLATE, so the memo text is not exported. The formula in C6 reuses the
    // reference of C3 and adds no text of its own.
    ASSERT_EQ(r.exports.size(), 2u);
    EXPECT_EQ(r.exports[0].address, "会話/C3");
    EXPECT_EQ(r.exports[0].text, "やあ。\nいい天気だね");
    EXPECT_EQ(r.exports[1].text, "｢そうね｣");
    EXPECT_FALSE(r.HasErrors());
    // The formula is reported where it stands, with the cell it names.
    ASSERT_EQ(r.formulas.size(), 1u);
    EXPECT_EQ(r.formulas[0].cell, "C6");
    EXPECT_EQ(r.formulas[0].target, "会話/C3");
}

// A section name that returns later does not reopen its section. The second 一章 is in sheet row 4,
// hence A4.
TEST(GssImport, RepeatedSectionOrBlockNameIsReportedAtTheCellThatRepeatsIt) {
    LogCapture log;
    GssObject sections;
    sections.SHEET_LIST = "数値データ";
    sections.SPLIT_COLUMN = 0;
    auto r = sections.SetGss(Dl("数値データ", {"種類\tKey", "一章\ta", "二章\tb", "一章\tc"}));
    ASSERT_TRUE(r.HasErrors());
    EXPECT_EQ(r.findings.back().cell, "A4");

    GssObject blocks;
    blocks.SHEET_LIST = "S";
    blocks.SPLIT_ROWS = 2;
    blocks.TITLE_LINES = 2;
    blocks.SKIP_LINES = 1;
    // The skipped row still counts in the address: the names are in sheet row 2 and the second X
    // is the third cell, hence C2.
    r = blocks.SetGss(Dl("S", {"skipped", "X\t\tX\t", "ID\tA\tID\tB", "1\ta\t2\tb"}));
    ASSERT_TRUE(r.HasErrors());
    EXPECT_EQ(r.findings.back().cell, "C2");
}

// Rows 2, 3 and 5 become references and exports. Empty cells stay empty, and =C5 in row 6 yields
// the reference of row 5, so six data rows give three exports.
TEST(GssImport, TranslatableCellsBecomeReferencesAtTheirSpreadsheetAddress) {
    GssObject w("Master");
    w.SHEET_LIST = "UIテキスト";
    w.TO_TRANSLATE = {"テキスト"};
    auto r = w.SetGss(Dl("UIテキスト", {"Key\tメモ\tテキスト", "a\t\t一", "b\t\t二", "c\t\t", "d\t\t五",
                                        "e\t\t=C5", "f\tno\t"}));
    const GssTable* t = w.GetTable("UIテキスト");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetData("d", "テキスト", "Key"), "[refs]UIテキスト/C5");
    EXPECT_EQ(t->GetData("e", "テキスト", "Key"), "[refs]UIテキスト/C5");
    EXPECT_EQ(t->GetData("c", "テキスト", "Key"), "");
    EXPECT_EQ(t->GetData("f", "メモ", "Key"), "no");
    ASSERT_EQ(r.exports.size(), 3u);
    EXPECT_EQ(r.exports[2].address, "UIテキスト/C5");
    EXPECT_EQ(r.exports[2].text, "五");

    // A kept range that starts at B3 shifts the addresses back to the spreadsheet's own.
    GssObject shifted("Master");
    shifted.SHEET_LIST = "UIテキスト";
    shifted.TO_TRANSLATE = {"テキスト"};
    // The range counts from 1: from column 2, row 3 to column 3, with 0 for no bottom limit.
    // SKIP_LINES then takes row 3, row 4 gives the titles and row 5 the text, so its address is
    // C5.
    shifted.CELL_RANGE = {2, 3, 3, 0};
    shifted.SKIP_LINES = 1;
    shifted.SetGss(Dl("UIテキスト", {"x\tx\tx\tx", "x\tx\tx\tx", "skip\tskip\tskip\tskip",
                                     "x\tKey\tテキスト\tcut", "x\ta\t一\tcut"}));
    const GssTable* s = shifted.GetTable("UIテキスト");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->TitleList(), (std::vector<std::string>{"Key", "テキスト"}));
    EXPECT_EQ(s->GetData("a", "テキスト"), "[refs]UIテキスト/C5");
}

// bottom counts the title row, so 2 keeps a and cuts b. Missing is listed but has no rows; AB and
// B have rows but are not listed. None of these three gets a table.
TEST(GssImport, RangeBottomAndMissingSheet) {
    GssObject w;
    w.SHEET_LIST = "A,Missing";
    w.CELL_RANGE.bottom = 2;
    w.SetGss(Dl("A", {"K\tV", "a\t1", "b\t2"}) + "AB\tK\tV\nB\tx\n");
    EXPECT_EQ(Names(w), (std::vector<std::string>{"A"}));
    EXPECT_EQ(w.GetTable("A")->GetColumn("K"), (std::vector<std::string>{"a"}));
}

// The second S adds just the duplicate-key error: the first table stays and the box-line warning
// is not repeated. Quotes are rewritten in the cell, while the line character is reported and
// kept.
TEST(GssImport, JapaneseQuotesSwapBoxLineWarnsDuplicateTableIsDroppedWithError) {
    LogCapture log;
    GssObject w("Book");
    w.SHEET_LIST = "S,S";
    w.TAG = "jp";
    auto r = w.SetGss(Dl("S", {"ID\tText", "a\t「x」─"}));
    ASSERT_EQ(Names(w), (std::vector<std::string>{"S"}));
    EXPECT_EQ(w.GetTable("S")->GetColumn("Text"), (std::vector<std::string>{"｢x｣─"}));
    ASSERT_EQ(r.findings.size(), 2u);
    EXPECT_EQ(r.findings[0].kind, GssImportFinding::Kind::Warning);
    EXPECT_EQ(r.findings[0].message,
              "Book.assetには罫線'─'(U+2500)が含まれています。縦表記になる可能性があるためダッシュ'—'(U+2014)"
              "に置き換えてください");
    EXPECT_EQ(r.findings[1].message, "Key S has already been added.");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[1].first, engine::LogLevel::Error);

    // A re-import replaces every table; no text changes nothing.
    w.SHEET_LIST = "T";
    w.SetGss(Dl("T", {"ID", "b"}));
    EXPECT_EQ(Names(w), (std::vector<std::string>{"T"}));
    EXPECT_FALSE(w.SetGss(std::nullopt).imported);
    EXPECT_EQ(Names(w), (std::vector<std::string>{"T"}));
}

TEST(GssImport, TranslationExportFileIsWrittenPerSheetAndRemovedWhenEmpty) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(SLUMRIDE_BINARY_DIR) / "gss_export_test";
    fs::remove_all(dir);
    GssObject w("Master");
    w.SHEET_LIST = "UI,Other";
    w.TO_TRANSLATE = {"テキスト"};
    // This has to come before SetGss, which writes the export files as it imports.
    w.SetTranslationExportDir(dir.string());
    w.SetGss(Dl("UI", {"Key\tテキスト", "a\t一", "b\t=B2"}) + Dl("Other", {"Key\tテキスト", "a\t"}));
    std::ifstream in(dir / "Master-UI.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // An entry is address, tab, text, tab. The formula in B3 adds no entry, and Other has no text
    // to export and so no file.
    EXPECT_EQ(ss.str(), "UI/B2\t一\t");
    EXPECT_FALSE(fs::exists(dir / "Master-Other.txt"));
    fs::remove_all(dir);
}

// The percent sign is escaped as well, which keeps decoding unambiguous: 50%:a becomes 50%25%3Aa.
// An escape cut short, as in bad%2, gives nullopt.
TEST(GssText, SheetFileStemRoundTrips) {
    EXPECT_EQ(GssText::SheetFileStem("少年/一言"), "少年%2F一言");
    EXPECT_EQ(GssText::SheetFileStem("50%:a"), "50%25%3Aa");
    for (const char* name : {"UIテキスト", "少年/一言", "a%b\\c*d?e\"f<g>h|i"})
        EXPECT_EQ(GssText::SheetNameFromStem(GssText::SheetFileStem(name)), name);
    EXPECT_EQ(GssText::SheetNameFromStem("bad%2"), std::nullopt);
}

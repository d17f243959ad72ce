// The fit check lays texts out with the real fonts in the box their column's title gives.
#include <gtest/gtest.h>

#include "masterdata/GssFitLint.h"
#include "masterdata/GssScratch.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LanguageManager.h"
#include "platform/HeadlessDriver.h"

TEST(GssFitLint, BoxesAreReadFromColumnTitles) {
    struct Case {
        const char* title;
        int ideographs, lines;  // 0: no box
    };
    // A title without a line count means one line, so (7文字) gives 7 by 1. A line count without a
    // width gives no box.
    const Case cases[] = {{"本文 (18文字x3行)", 18, 3},
                          {"本文 (7文字)", 7, 1},
                          {"購入/フレーバー (18文字x2行)", 18, 2},
                          {"本文", 0, 0},
                          {"(x3行)", 0, 0}};
    for (const auto& c : cases) {
        const auto box = GssFitLint::BoxOfTitle(c.title);
        EXPECT_EQ(box ? box->ideographs : 0, c.ideographs) << c.title;
        EXPECT_EQ(box ? box->lines : 0, c.lines) << c.title;
    }
}

// One row fits, one is too long in both languages, and one fits but wraps badly in English.
TEST(GssFitLint, OverflowsAndLoneLastWordsAreFoundPerLanguageAtTheirCell) {
    engine::HeadlessDriver driver;  // the text system measures with the real fonts
    LanguageManager::SetAppLangList(std::vector<std::string>{"日本語", "英語"});
    GssScratchDir dir;
    dir.Write("workbooks.json", R"({"workbooks": ["W"]})");
    dir.Write("W/settings.json", R"js({"SHEET_LIST": "S", "TO_TRANSLATE": ["本文 (8文字x2行)"]})js");
    // The box in the title allows 8 × 2 = 16 full-width characters.
    dir.Write("W/S.tsv",
              "ID\t本文 "
              "(8文字x2行)"
              "\nfits\tみじかい。\nlong\tながいながいながいながいながいながいながい。\nlone\tふつう。\n");
    dir.Write("W/lang/en/S.tsv",
              "ref\tja\ten\n"
              "S/B2\tみじかい。\tShort.\n"
              "S/B3\tながいながいながいながいながいながいながい。\tfits in Japanese? no: this English runs "
              "on and on well past "
              "two lines of the box\n"
              "S/B4\tふつう。\tA short line of words\n");
    GssMasterData data;
    ASSERT_FALSE(GssWorkbookLoader::Load(dir.root.string(), data));
    std::vector<std::string> got;
    // Cuts each message at " [", so the bracketed tail is not compared.
    for (const auto& f : GssFitLint::Check(data))
        got.push_back(f.cell + " " + f.message.substr(0, f.message.find(" [")));
    // The list is process-wide and must not stay at two languages for other tests.
    LanguageManager::SetAppLangList(std::nullopt);
    // B3 is found once per language: its 22 Japanese characters need three lines of 8, and the
    // English text needs five. B4 stays within two lines but leaves "words" alone on the last.
    EXPECT_EQ(got, (std::vector<std::string>{"B3 does not fit its box of 8×2: 3 lines",
                                             "B3 does not fit its box of 8×2: 5 lines",
                                             "B4 a wrapped line ends with the lone word \"words\""}));
}

/*
 * Loads whole workbook folders from disk and checks what the loader, the translation check and the
 * lint make of them. The fixture sets the languages on offer and clears the shared state
 * afterwards; WriteWorkbook lays down a valid workbook, and a test then spoils or replaces single
 * files. Load fills a GssMasterData and returns an error or nothing. Install makes that data
 * visible to the static lookups, so tests that look at the data itself do without it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "masterdata/BrinwickGss.h"
#include "masterdata/GssDataHelper.h"
#include "masterdata/GssLint.h"
#include "masterdata/GssScratch.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LanguageManager.h"
#include "masterdata/LocalizationData.h"
#include "slumride_paths.h"

namespace fs = std::filesystem;

namespace {

// GssScratchDir is a base, so a fresh folder exists before SetUp. The language list decides which
// translations count as missing, here English and Korean; Japanese is the source.
struct Scratch : ::testing::Test, GssScratchDir {
    void SetUp() override {
        LanguageManager::SetAppLangList(std::vector<std::string>{"日本語", "英語", "韓国語"});
    }
    void TearDown() override {
        // These three are static and would otherwise carry over into later tests.
        LanguageManager::SetAppLangList(std::nullopt);
        GssDataHelper::SetWorkbooks({});
        LocalizationData::SetInstance(nullptr);
    }
    // A valid workbook "W" with one translatable sheet.
    void WriteWorkbook() {
        Write("workbooks.json", R"({"workbooks": ["W"]})");
        Write("W/settings.json",
              "{\n  \"SHEET_LIST\": \"UI\",\n  \"TO_TRANSLATE\": [\"テキスト\"],\n  \"TAG\": \"jp\"\n}\n");
        // The <br> makes B3 load as two lines, which the check for a stale translation relies on.
        Write("W/UI.tsv", "Key\tテキスト\r\nhello\t「こんにちは」\r\nbye\tさようなら<br>またね\r\n");
    }
};

}  // namespace

TEST_F(Scratch, ExampleWorkbookLoadsAsTheAuthorsGuideDescribes) {
    GssMasterData data;
    auto err = GssWorkbookLoader::Load(SLUMRIDE_ASSET_DIR "/masterdata", {"_example"}, data);
    ASSERT_FALSE(err) << err->Text();
    // Brinwick::Gss and LocalizationData answer from installed data, so this has to precede the
    // lookups below.
    GssWorkbookLoader::Install(data);
    EXPECT_EQ(Brinwick::Gss::GetTableList("_example"),
              (std::vector<std::string>{"会話/ID/1章-1", "会話/ID/1章-2", "会話/メモ/1章-1"}));
    const auto texts = Brinwick::Gss::GetColumn("会話/ID/1章-1", "テキスト");
    ASSERT_TRUE(texts);
    // The cell holds a reference, not the text; Get resolves it for one language.
    EXPECT_EQ(LocalizationData::Get((*texts)[0], "ja"), "やあ。\nいい天気だね");
    EXPECT_EQ(LocalizationData::Get((*texts)[0], "en"), "Hi.\nNice weather, isn't it?");
    EXPECT_EQ(LocalizationData::Get((*texts)[1], "ja"), "｢そうね｣");
    EXPECT_EQ(LocalizationData::Get(*Brinwick::Gss::GetData("会話/ID/1章-2", "1章-2", "テキスト"), "en"),
              "Hi.\nNice weather, isn't it?");
    // Korean is offered but not yet translated: every reference is reported, nothing is stale.
    std::vector<std::string> missing;
    for (const auto& f : data.translationFindings) {
        EXPECT_EQ(f.kind, GssTranslationFinding::Kind::Missing) << f.message;
        missing.push_back(f.code + " " + f.reference);
    }
    EXPECT_EQ(missing, (std::vector<std::string>{"ko 会話/C3", "ko 会話/C4"}));
}

TEST_F(Scratch, TranslationsAreCheckedAgainstTheirJapaneseSource) {
    WriteWorkbook();
    Write("W/lang/en/UI.tsv",
          "ref\tja\ten\nUI/B2\t「こんにちは」\tHello\nUI/B3\tさようなら\tBye\nUI/B2\tx\tAgain\nUI/"
          "B9\tx\tGone\n");
    Write("W/lang/ko/Other.tsv", "ref\tja\tko\nUI/B2\t「こんにちは」\t안녕\n");
    GssMasterData data;
    auto err = GssWorkbookLoader::Load(root.string(), data);
    ASSERT_FALSE(err) << err->Text();
    std::vector<std::string> seen;
    for (const auto& f : data.translationFindings)
        seen.push_back(std::to_string(static_cast<int>(f.kind)) + " " + f.code + " " + f.reference + " " +
                       std::to_string(f.line));
    using K = GssTranslationFinding::Kind;
    auto key = [](K k, const char* rest) { return std::to_string(static_cast<int>(k)) + " " + rest; };
    EXPECT_EQ(seen, (std::vector<std::string>{key(K::Stale, "en UI/B3 3"), key(K::Duplicate, "en UI/B2 4"),
                                              key(K::Orphan, "en UI/B9 5"), key(K::WrongSheet, "ko UI/B2 2"),
                                              key(K::Missing, "ko UI/B3 0")}));
    // A stale translation still shows; the first of two counts.
    EXPECT_EQ(data.localization->Find("UI/B3", "en"), "Bye");
    EXPECT_EQ(data.localization->Find("UI/B2", "en"), "Hello");
    EXPECT_EQ(data.localization->Find("UI/B3", "ja"), "さようなら\nまたね");
}

TEST_F(Scratch, UnreadableFilesNameTheFileAndLine) {
    // file is overwritten with content in a valid workbook; the error must then name errorFile and
    // line and contain text. The two files differ when a list names something that does not exist.
    // A line of 0 means that the error concerns a whole file or folder.
    struct Case {
        const char* file;
        std::string content;
        const char* errorFile;
        int line;
        const char* text;
    };
    const Case cases[] = {
        {"W/UI.tsv", "Key\tテキスト\nok\tfine\nbad\t\xff\xfe\n", "W/UI.tsv", 3, "not valid UTF-8"},
        {"W/settings.json", "{\n  \"SHEET_LIST\": \"UI\",\n  \"TITLE_LINES\": ,\n}\n", "W/settings.json", 3,
         "does not parse"},
        {"W/settings.json", "{\n  \"SHEET_LIST\": \"UI\",\n  \"TITEL_LINES\": 2\n}\n", "W/settings.json", 3,
         "unknown import setting \"TITEL_LINES\""},
        {"W/settings.json", "{\n  \"SHEET_LIST\": \"UI\",\n\n  \"SPLIT_ROWS\": \"3\"\n}\n", "W/settings.json",
         4, "\"SPLIT_ROWS\" must be a whole number"},
        // Numbers beyond a double, and counts too large for the sums made of them later.
        {"W/settings.json", "{\n  \"SHEET_LIST\": \"UI\",\n  \"SKIP_LINES\": 1e999\n}\n", "W/settings.json", 3,
         "number overflow"},
        {"W/settings.json", "{\n  \"SHEET_LIST\": \"UI\",\n  \"SKIP_LINES\": 2147483647\n}\n", "W/settings.json", 3,
         "\"SKIP_LINES\" must be a whole number from 0 to 10000000"},
        {"W/settings.json", "{\n  \"SHEET_LIST\": \"UI\",\n  \"SPLIT_ROWS\": 18446744073709551615\n}\n",
         "W/settings.json", 3, "from 0 to 10000000"},
        {"W/settings.json", "{\"SHEET_LIST\": \"UI\",\n\"CELL_RANGE\": {\"top\": -2147483648}}", "W/settings.json", 2,
         "\"top\" must be a whole number from 0"},
        {"W/settings.json", "{\"SHEET_LIST\": \"UI\", \"SPLIT_COLUMN\": -2}", "W/settings.json", 1,
         "from -1 to 10000000"},
        {"workbooks.json", "{\"workbooks\":\n [1e999]}", "workbooks.json", 2, "number overflow"},
        {"W/settings.json", "{\"SHEET_LIST\": \"UI,Missing\"}", "W/Missing.tsv", 0, "missing"},
        {"W/lang/en/UI.tsv", "ref\tja\n", "W/lang/en/UI.tsv", 1, "header"},
        {"W/lang/en/UI.tsv", "ref\tja\ten\nUI/B2\tonly two\n", "W/lang/en/UI.tsv", 2, "needs 3 cells"},
        {"workbooks.json", R"({"workbooks": ["W", "Nope"]})", "Nope", 0, "workbook folder missing"},
    };
    for (const auto& c : cases) {
        // WriteWorkbook rewrites three files only, so a broken lang file of one case would stay
        // for the next.
        fs::remove_all(root);
        fs::create_directories(root);
        WriteWorkbook();
        Write(c.file, c.content);
        GssMasterData data;
        auto err = GssWorkbookLoader::Load(root.string(), data);
        ASSERT_TRUE(err) << c.file << " " << c.text;
        EXPECT_EQ(err->file, Path(c.errorFile)) << c.text;
        EXPECT_EQ(err->line, c.line) << c.text;
        EXPECT_NE(err->message.find(c.text), std::string::npos) << err->Text();
        if (c.line > 0) {
            // rfind from position 0 tests that the text starts with path and line.
            EXPECT_EQ(err->Text().rfind(Path(c.errorFile) + ":" + std::to_string(c.line) + ": ", 0), 0u);
        }
    }
}

TEST_F(Scratch, SheetFilesWithBomAndCrlfImportLikeClean_Ones) {
    WriteWorkbook();
    // The byte order mark is dropped, or the first title would not equal Key. The empty third line
    // stays as a row, so bye, which has no line end, is still at B4.
    Write("W/UI.tsv", "\xEF\xBB\xBFKey\tテキスト\r\nhello\t「こんにちは」\r\n\r\nbye\tx");
    Write("W/Stray.tsv", "");
    GssMasterData data;
    ASSERT_FALSE(GssWorkbookLoader::Load(root.string(), data));
    const GssTable* t = data.workbooks[0]->GetTable("UI");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TitleList(), (std::vector<std::string>{"Key", "テキスト"}));
    EXPECT_EQ(t->GetColumn(), (std::vector<std::string>{"hello", "", "bye"}));
    EXPECT_EQ(t->GetData("bye", "テキスト"), "[refs]UI/B4");
    EXPECT_EQ(data.files[0].unlistedSheetFiles, (std::vector<std::string>{Path("W/Stray.tsv")}));
}

TEST_F(Scratch, WrittenSheetReadsBackToTheSameRows) {
    // Trailing empty cells have to survive, so the row with just a tab comes back as a tab, and
    // <br> is stored as it stands.
    const std::vector<std::string> rows = {"Key\tテキスト", "a\tline<br>two", "\t", "b\t"};
    ASSERT_FALSE(GssWorkbookFiles::WriteSheet(root.string(), "少年/一言", rows));
    EXPECT_TRUE(fs::exists(root / "少年%2F一言.tsv"));
    std::vector<std::string> back;
    ASSERT_FALSE(GssWorkbookFiles::ReadLines((root / "少年%2F一言.tsv").string(), back));
    EXPECT_EQ(back, rows);
}

TEST_F(Scratch, LintNamesWorkbookSheetAndCellOfEveryFinding) {
    WriteWorkbook();
    Write("W/settings.json",
          "{\"SHEET_LIST\": \"UI,UI\", \"TO_TRANSLATE\": [\"テキスト\"], \"TAG\": \"jp\"}");
    // Row 2 has the box line, row 3 one cell instead of two, and row 4 a formula that points to
    // B9, below the last row.
    Write("W/UI.tsv", "Key\tテキスト\nhello\t線─\nshort\nref\t=B9\n");
    // The Japanese column says 線 while the sheet has 線─, which makes the line stale. It still
    // counts as a translation, so English is not reported as missing too.
    Write("W/lang/en/UI.tsv", "ref\tja\ten\nUI/B2\t線\tLine\n");
    // fr is not in the language list, so the lint warns once about the language and not about its
    // lines.
    Write("W/lang/fr/UI.tsv", "ref\tja\tfr\nUI/B2\t線─\tLigne\n");
    Write("W/Old.tsv", "");
    std::vector<std::string> got;
    const auto findings = GssLint::CheckDir(root.string());
    for (const auto& f : findings) got.push_back(f.Text());
    const std::vector<std::string> want = {
        "error: W / UI: Key UI has already been added. The sheet is listed more than once in SHEET_LIST of " +
            Path("W") + "/settings.json.",
        "warning: W / UI / B2: box-drawing '─' (U+2500) may be drawn vertically; use the dash '—' (U+2014)",
        "error: W / UI / row 3: has 1 cells, the first row 2",
        "warning: W / Old.tsv: sheet file not listed in SHEET_LIST; it is not imported",
        "warning: W / UI: translations for \"fr\", which the build does not offer",
        "error: W / UI / B4: the formula =B9 names UI/B9, which holds no translatable text",
        "warning: W / UI / B2: stale translation [en]: the Japanese text of UI/B2 changed since this "
        "translation was made (" +
            Path("W/lang/en/UI.tsv") + ":2) [「線─」]",
        "warning: W / UI / B2: missing translation [ko]: UI/B2 has no text in ko; add its line to " +
            Path("W/lang/ko/UI.tsv") + " [「線─」]",
    };
    EXPECT_EQ(got, want);
    EXPECT_TRUE(GssLint::HasErrors(findings));
    // The shipped data may give warnings but no errors.
    EXPECT_FALSE(GssLint::HasErrors(GssLint::CheckDir(SLUMRIDE_ASSET_DIR "/masterdata")));
}

TEST_F(Scratch, LintNamesTheSourceLineToEditAndTheSheetOfAnUnreadableFile) {
    WriteWorkbook();
    Write("W/settings.json", "{\"SHEET_LIST\": \"UI\", \"TO_TRANSLATE\": [\"テキスト\"]}");
    Write("W/UI.tsv", "Key\tテキスト\nhello\tやあ\nshort\n");
    // SOURCES.tsv maps workbook, sheet and cell to the place the sheet was made from; the lint
    // finds row 3 there and adds that place to its message.
    Write("SOURCES.tsv",
          "workbook\tsheet\tcell\tsource\nW\tUI\trow 3\tassets/masterdata/_src/master.txt:9\n");
    std::vector<std::string> got;
    for (const auto& f : GssLint::CheckDir(root.string()))
        if (f.severity == GssLintFinding::Severity::Error) got.push_back(f.Text());
    EXPECT_EQ(got, (std::vector<std::string>{"error: W / UI / row 3: has 1 cells, the first row 2 (edit "
                                             "assets/masterdata/_src/master.txt:9)"}));

    // An unreadable sheet leaves a single finding, which still names workbook and sheet.
    Write("W/UI.tsv", "Key\tテキスト\nhello\t\xff\n");
    const auto findings = GssLint::CheckDir(root.string());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].workbook, "W");
    EXPECT_EQ(findings[0].sheet, "UI");
    EXPECT_NE(findings[0].message.find("not valid UTF-8"), std::string::npos) << findings[0].Text();
}

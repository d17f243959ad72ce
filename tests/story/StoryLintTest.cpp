// The author's linter on a copy of the shipped master data with the mistakes authors make, written into
// the generated sheet files as a hand edit or a fetch would leave them: each is an error at its cell,
// with the source line to edit and, for a misspelt name, the nearest known one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "masterdata/GssDataHelper.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LanguageManager.h"
#include "masterdata/LocalizationData.h"
#include "platform/HeadlessDriver.h"
#include "slumride_test_paths.h"
#include "story/StoryLint.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

void WriteAll(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Replaces the first `from` in the file; the test fails if it is not there.
void Edit(const fs::path& p, const std::string& from, const std::string& to) {
    std::string text = ReadAll(p);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << p;
    text.replace(at, from.size(), to);
    WriteAll(p, text);
}

struct StoryLintTest : ::testing::Test {
    engine::HeadlessDriver driver;
    // One folder per test: ctest runs the tests of this file in parallel.
    fs::path dir = fs::path(SLUMRIDE_BINARY_DIR) / "test-tmp" /
                   ("storylint-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));

    void SetUp() override {
        LanguageManager::SetAppLangList(std::vector<std::string>{"日本語", "英語", "韓国語"});
        fs::remove_all(dir);
        fs::create_directories(dir.parent_path());
        fs::copy(SLUMRIDE_ASSET_DIR "/masterdata", dir, fs::copy_options::recursive);
    }
    void TearDown() override {
        GssDataHelper::SetWorkbooks({});
        LocalizationData::SetInstance(nullptr);
        LanguageManager::SetAppLangList(std::nullopt);
        fs::remove_all(dir);
    }

    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (const auto& f : StoryLint::CheckDir(dir.string()))
            if (f.severity == GssLintFinding::Severity::Error) out.push_back(f.Text());
        return out;
    }
};

}  // namespace

TEST_F(StoryLintTest, MistakesAreErrorsAtTheirCellWithTheSourceLineAndTheNearestName) {
    const fs::path items = dir / "Story_Items" / "商品データ.tsv";
    Edit(items, "\t20\t花屋\t", "\t18O\t花や\t");
    Edit(dir / "Story_Lists" / "リスト.tsv", "条件：バラ所持", "条件：バフ所持");
    const std::vector<std::string> errors = Errors();
    struct Case {
        const char* what;
    };
    const Case cases[] = {
        {"error: Story_Items / 商品データ / D3: the price of バラ is \"18O\", not a whole number of Deru (or "
         "非売品) "
         "(edit assets/masterdata/_src/items.txt:"},
        {"error: Story_Items / 商品データ / E3: バラ has no known seller (\"花や\") (did you mean 花屋?) "
         "(edit "
         "assets/masterdata/_src/items.txt:"},
        {"error: Story_Lists / リスト / E10: 1章-6's condition names unknown item バフ (did you mean バラ?) "
         "[「条件：バフ所持<br>解放：FL-1」] (edit assets/masterdata/_src/lists.txt:"},
    };
    for (const auto& c : cases) {
        bool found = false;
        for (const auto& e : errors) found = found || e.rfind(c.what, 0) == 0;
        EXPECT_TRUE(found) << c.what << "\nnot among:\n" << ::testing::PrintToString(errors);
    }
}

TEST_F(StoryLintTest, ARaggedRowIsAnErrorNotAWarning) {
    const fs::path items = dir / "Story_Items" / "商品データ.tsv";
    std::string text = ReadAll(items);
    const std::size_t row3 = text.find('\n', text.find('\n') + 1) + 1;
    const std::size_t end = text.find('\n', row3);
    std::string line = text.substr(row3, end - row3);
    line += "\textra";  // one cell too many: every cell after it would be read in the wrong column
    text.replace(row3, end - row3, line);
    WriteAll(items, text);
    const std::vector<std::string> errors = Errors();
    bool ragged = false;
    for (const auto& e : errors) ragged = ragged || e.find("/ 商品データ / row 3: has ") != std::string::npos;
    EXPECT_TRUE(ragged) << ::testing::PrintToString(errors);
}

TEST(StoryLintNearest, SuggestsOnlyNamesWithinHalfTheirLength) {
    const std::vector<std::string> known = {"バラ", "ガーベラ", "花屋", "FL-1", "1章-6"};
    struct Case {
        const char* name;
        const char* want;
    };
    const Case cases[] = {{"バフ", "バラ"}, {"ガーベル", "ガーベラ"}, {"花や", "花屋"},
                          {"FL-2", "FL-1"}, {"まったく違う", ""},     {"バラ", ""}};
    for (const auto& c : cases) EXPECT_EQ(StoryLint::Nearest(c.name, known), c.want) << c.name;
}

// The author's tool and the game as they are run: processes on scratch folders and a loopback endpoint.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "masterdata/GssScratch.h"
#include "slumride_test_paths.h"
#include "support/LoopbackHttpServer.h"

namespace {

// status stays -1 when the process cannot be started or does not exit by itself, for example when
// a signal ends it.
struct ToolRun {
    int status = -1;
    std::string out;
};

const std::string& Tool() {
    static const std::string path = std::string(SLUMRIDE_BINARY_DIR) + "/tools/slumride-gss";
    return path;
}

const std::string& Game() {
    static const std::string path = std::string(SLUMRIDE_BINARY_DIR) + "/slumride";
    return path;
}

// The shell runs the command, and 2>&1 puts error output into out as well. Reading goes on to the
// end of the stream before pclose, so the exit status is taken once the output is complete.
ToolRun Command(const std::string& command) {
    ToolRun r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

ToolRun Gss(const std::string& args) {
    return Command(Tool() + " " + args);
}

// For the shell that popen starts. s must not hold a single quote, which would end the quoting.
std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

}  // namespace

TEST(GssTool, LintsFetchesAndShowsTables) {
    if (!std::filesystem::exists(Tool())) GTEST_SKIP() << "tool not built: " << Tool();
    GssScratchDir dir;
    dir.Write("workbooks.json", R"({"workbooks": ["W"]})");
    // UI stands twice in SHEET_LIST, which gives lint an error to report and makes it exit with 1.
    dir.Write("W/settings.json", R"({"SSID": "doc-7", "SHEET_LIST": "UI,UI", "TO_TRANSLATE": ["テキスト"]})");
    dir.Write("W/UI.tsv", "Key\tテキスト\nhello\tこんにちは\n");
    const std::string at = " --dir " + Quoted(dir.root.string());

    ToolRun lint = Gss("lint" + at);
    EXPECT_EQ(lint.status, 1) << lint.out;
    EXPECT_NE(lint.out.find("error: W / UI: Key UI has already been added."), std::string::npos) << lint.out;
    EXPECT_NE(lint.out.find("warning: W / UI / B2: missing translation [en]"), std::string::npos) << lint.out;

    // The fetch writes the sheet files and the translators' export, then imports what it wrote.
    dir.Write("W/settings.json", R"({"SSID": "doc-7", "SHEET_LIST": "UI", "TO_TRANSLATE": ["テキスト"]})");
    LoopbackHttpServer server;
    // The reply is wrapped in [[[ and ]]], and each line has the sheet name in front and a tab at
    // the end. Neither reaches UI.tsv.
    server.Serve("/exec",
                 {200, "[[[UI\tKey\tテキスト\t\nUI\thello\tやあ<br>元気?\t\nUI\tbye\tまたね\t\n]]]"});
    ToolRun fetch =
        Gss("fetch W --url " + Quoted(server.Url("/exec")) + at + " --export " + Quoted(dir.Path("export")));
    EXPECT_EQ(fetch.status, 0) << fetch.out;
    EXPECT_NE(fetch.out.find("1 sheets written, 1 tables, 2 translatable cells"), std::string::npos)
        << fetch.out;
    EXPECT_EQ(server.Requests().at(0).Query("ssID"), "doc-7");
    // The sheet file keeps <br> as downloaded, while the export below has a real newline in its
    // place.
    EXPECT_EQ(dir.Read("W/UI.tsv"), "Key\tテキスト\nhello\tやあ<br>元気?\nbye\tまたね\n");
    EXPECT_EQ(dir.Read("export/W-UI.txt"), "UI/B2\tやあ\n元気?\tUI/B3\tまたね\t");

    ToolRun tables = Gss("tables W UI" + at);
    EXPECT_EQ(tables.status, 0) << tables.out;
    EXPECT_NE(tables.out.find("UI (2 rows)"), std::string::npos) << tables.out;
    EXPECT_NE(tables.out.find("  hello\t[refs]UI/B2"), std::string::npos) << tables.out;

    // A refused download leaves the files as they were and fails.
    server.Serve("/exec", {500, "no"});
    ToolRun failed = Gss("fetch W --url " + Quoted(server.Url("/exec")) + at + " --export ''");
    EXPECT_NE(failed.status, 0) << failed.out;
    EXPECT_EQ(dir.Read("W/UI.tsv"), "Key\tテキスト\nhello\tやあ<br>元気?\nbye\tまたね\n");
    // An unknown command exits with 2, distinct from the 1 that lint gives for errors in the data.
    EXPECT_EQ(Gss("bogus").status, 2);
}

TEST(GssTool, TheGameDoesNotStartOnUnreadableMasterData) {
    if (!std::filesystem::exists(Game())) GTEST_SKIP() << "game not built: " << Game();
    GssScratchDir dir;
    // The game's own assets, but one workbook whose sheet file is not UTF-8.
    std::filesystem::copy(SLUMRIDE_ASSET_DIR, dir.Path("assets"), std::filesystem::copy_options::recursive);
    // This overwrites the copied list, so W is the only workbook it names.
    dir.Write("assets/masterdata/workbooks.json", R"({"workbooks": ["W"]})");
    dir.Write("assets/masterdata/W/settings.json", R"({"SHEET_LIST": "UI"})");
    // The invalid bytes are in the third line of the sheet file, which the error must name after
    // the path.
    dir.Write("assets/masterdata/W/UI.tsv", "Key\tテキスト\nok\tはい\nbad\t\xff\xfe\n");
    // Both the assets and the preferences file are in the scratch folder and go with it when the
    // test ends.
    const std::string run = "SLUMRIDE_ASSETS=" + Quoted(dir.Path("assets")) + " " + Game() +
                            " --headless --frames 3 --prefs " + Quoted(dir.Path("prefs.sqlite"));
    ToolRun broken = Command(run);
    EXPECT_EQ(broken.status, 1) << broken.out;
    EXPECT_NE(broken.out.find("master data cannot be read: " + dir.Path("assets/masterdata/W/UI.tsv") + ":3"),
              std::string::npos)
        << broken.out;
    EXPECT_EQ(broken.out.find("ran 3 frames"), std::string::npos) << broken.out;

    // Only the sheet file changes between the two runs, so its bytes alone decide whether the game
    // starts.
    dir.Write("assets/masterdata/W/UI.tsv", "Key\tテキスト\nok\tはい\n");
    ToolRun fixed = Command(run);
    EXPECT_EQ(fixed.status, 0) << fixed.out;
    EXPECT_NE(fixed.out.find("ran 3 frames"), std::string::npos) << fixed.out;
}

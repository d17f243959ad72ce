// The author's tool as authors run it: a separate process on a scratch folder and a loopback endpoint.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "data/GssScratch.h"
#include "support/LoopbackHttpServer.h"

namespace {

// The status stays -1 when the tool could not be started or did not exit normally, so it cannot be
// mistaken for an exit code.
struct ToolRun {
    int status = -1;
    std::string out;
};

const std::string& Tool() {
    static const std::string path = std::string(SLUMRIDE_BINARY_DIR) + "/tools/slumride-gss";
    return path;
}

// Runs the tool through the shell with its error output merged into standard output, so messages
// from both streams can be searched in out.
ToolRun Gss(const std::string& args) {
    ToolRun r;
    FILE* p = ::popen((Tool() + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    // pclose returns a wait status, not the exit code, so the code has to be extracted after
    // checking for a normal exit.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Keeps a path or an address with shell characters together as one argument.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

TEST(GssTool, LintsFetchesAndShowsTables) {
    if (!std::filesystem::exists(Tool())) GTEST_SKIP() << "tool not built: " << Tool();
    GssScratchDir dir;
    dir.Write("workbooks.json", R"({"workbooks": ["W"]})");
    // Listing UI twice provokes the duplicate key error, while the untranslated text in B2 gives a
    // warning. The error makes lint exit with 1.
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
    // Rows in the reply begin with the sheet name and end with a tab. Neither reaches the written
    // sheet file, which holds the bare columns.
    server.Serve("/exec", {200, "[[[UI\tKey\tテキスト\t\nUI\thello\tやあ<br>元気?\t\nUI\tbye\tまたね\t\n]]]"});
    ToolRun fetch = Gss("fetch W --url " + Quoted(server.Url("/exec")) + at + " --export " +
                    Quoted(dir.Path("export")));
    EXPECT_EQ(fetch.status, 0) << fetch.out;
    EXPECT_NE(fetch.out.find("1 sheets written, 1 tables, 2 translatable cells"), std::string::npos) << fetch.out;
    EXPECT_EQ(server.Requests().at(0).Query("ssID"), "doc-7");
    EXPECT_EQ(dir.Read("W/UI.tsv"), "Key\tテキスト\nhello\tやあ<br>元気?\nbye\tまたね\n");
    // The export pairs a cell reference with its text and turns <br> into a real line break,
    // whereas the sheet file keeps the tag. Row 1 is the header, so hello is B2.
    EXPECT_EQ(dir.Read("export/W-UI.txt"), "UI/B2\tやあ\n元気?\tUI/B3\tまたね\t");

    ToolRun tables = Gss("tables W UI" + at);
    EXPECT_EQ(tables.status, 0) << tables.out;
    EXPECT_NE(tables.out.find("UI (2 rows)"), std::string::npos) << tables.out;
    EXPECT_NE(tables.out.find("  hello\t[refs]UI/B2"), std::string::npos) << tables.out;

    // A refused download leaves the files as they were and fails.
    server.Serve("/exec", {500, "no"});
    ToolRun failed = Gss("fetch W --url " + Quoted(server.Url("/exec")) + at + " --export ''");
    EXPECT_NE(failed.status, 0) << failed.out;
    // The sheet must still hold the result of the successful fetch, so the failed reply may not
    // overwrite it.
    EXPECT_EQ(dir.Read("W/UI.tsv"), "Key\tテキスト\nhello\tやあ<br>元気?\nbye\tまたね\n");
    // An unknown command exits with 2, which sets it apart from the 1 that lint gives for errors
    // in the data.
    EXPECT_EQ(Gss("bogus").status, 2);
}

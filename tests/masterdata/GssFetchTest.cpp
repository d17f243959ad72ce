/*
 * Runs the master data download and upload against a loopback HTTP server, from single requests up
 * to the tool that writes sheet files. Downloads are coroutines started on an owner object, so the
 * tests have to step frames until a callback or flag reports the end. The served text passes
 * through trimming and column selection, then import into a GssObject or writing to disk. The
 * tool's test also checks that written files, the game's loader and a direct import give the same
 * tables, and that a failed fetch changes no file.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "masterdata/GssDataHelper.h"
#include "masterdata/GssObject.h"
#include "masterdata/GssScratch.h"
#include "masterdata/GssWorkbookFetch.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LocalizationData.h"
#include "platform/HeadlessDriver.h"
#include "platform/Scene.h"
#include "platform/net/Http.h"
#include "support/LoopbackHttpServer.h"

namespace {

struct Fetch : ::testing::Test {
    LoopbackHttpServer server;
    engine::HeadlessDriver driver;
    engine::GameObject* owner = nullptr;

    void SetUp() override {
        GssDataHelper::SetEndpoint(server.Url("/exec"));
        owner = engine::GameObject::Create("Owner");
    }
    // The endpoint is static, so without this later tests would call a server that no longer
    // exists.
    void TearDown() override { GssDataHelper::SetEndpoint(std::nullopt); }

    // Frames until `done`, blocking between frames only while a request is on the wire.
    bool RunUntil(const std::function<bool()>& done) {
        // Bounded at 200 frames with a wait of at most 0.05 each, so a request that never ends
        // fails the test instead of hanging it.
        for (int i = 0; i < 200 && !done(); ++i) {
            engine::WaitForHttp(0.05);
            driver.Step();
        }
        return done();
    }

    // Gives nullopt if the callback never ran, which keeps that apart from an empty download.
    std::optional<std::string> Download(const std::string& option, const std::string& sheets = "S,T") {
        std::optional<std::string> got;
        engine::StartTask(owner, GssDataHelper::GetText(
                                     "doc-1", sheets, [&](std::string t) { got = std::move(t); }, option));
        RunUntil([&] { return got.has_value(); });
        return got;
    }
};

// The brackets frame the whole answer, and each line ends with a tab, that is, with an empty last
// cell to be dropped.
constexpr const char* kAnswer = "[[[S\tKey\tValue\tNote\t\nS\ta\t1\tx\t\nT\tq\tw\te\t]]]";

}  // namespace

TEST_F(Fetch, DownloadDropsFramingAndTrailingCellAndSelectsColumnsLocally) {
    server.Serve("/exec", {200, kAnswer});
    struct Case {
        const char* option;
        const char* text;
    };
    // Columns are counted from 0 at the sheet name, which stays whatever is selected: columns=1,3
    // keeps Key and Note, and range=2-3 keeps Value and Note. An unknown option selects nothing
    // and leaves the text whole.
    const Case cases[] = {
        {"", "S\tKey\tValue\tNote\nS\ta\t1\tx\nT\tq\tw\te"},
        {"columns=1,3", "S\tKey\tNote\nS\ta\tx\nT\tq\te"},
        {"columns=3,1", "S\tKey\tNote\nS\ta\tx\nT\tq\te"},  // cells keep their line order
        {"range=2-3", "S\tValue\tNote\nS\t1\tx\nT\tw\te"},
        {"other=1", "S\tKey\tValue\tNote\nS\ta\t1\tx\nT\tq\tw\te"},
    };
    for (const auto& c : cases) EXPECT_EQ(Download(c.option), c.text) << c.option;
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.path, "/exec");
        EXPECT_EQ(r.Query("ssID"), "doc-1");
        EXPECT_EQ(r.Query("sheet"), "S,T");
        EXPECT_EQ(r.Query("option"), "");  // the selection is applied here, not sent
    }
}

TEST_F(Fetch, SheetNamesReachTheEndpointWholeAndFailuresHandOnWhatArrived) {
    server.Serve("/exec", {200, "x"});
    // The body "x" is a single cell, and dropping the last cell of the line leaves nothing. The
    // sheet names hold a slash, an ampersand, a space and a hash sign, which must survive the
    // query string.
    EXPECT_EQ(Download("", "少年/一言,A&B #1"), "");
    EXPECT_EQ(server.Requests().back().Query("sheet"), "少年/一言,A&B #1");

    // The body of an error status is still trimmed and handed on.
    server.Serve("/exec", {500, "S\tbroken\t"});
    EXPECT_EQ(Download(""), "S\tbroken");
    // Nothing listens on this port, yet the callback must run with an empty text, since a missing
    // call would show as nullopt.
    GssDataHelper::SetEndpoint("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) +
                               "/exec");
    EXPECT_EQ(Download(""), "");
}

TEST_F(Fetch, UpdateGssFetchesThenImports) {
    server.Serve("/exec", {200, "[[[UI\tKey\tテキスト\t\nUI\thello\tこんにちは\t\nOther\tno\t\n]]]"});
    GssObject w("Master");
    w.SSID = "doc-9";
    w.SHEET_LIST = "UI";
    w.TO_TRANSLATE = {"テキスト"};
    bool done = false;
    // Takes its data as parameters, not captures: the lambda object is gone after this statement
    // while the coroutine goes on, and captures would go with it. The references stay good because
    // w and done outlive the wait below.
    engine::StartTask(owner, [](GssObject& wb, bool& flag) -> engine::Task {
        co_await wb.UpdateGss();
        flag = true;
    }(w, done));
    ASSERT_TRUE(RunUntil([&] { return done; }));
    ASSERT_NE(w.GetTable("UI"), nullptr);
    // A column named in TO_TRANSLATE holds a reference in place of its text. B2 is the second
    // column and the second row, with the title row counted as row 1.
    EXPECT_EQ(w.GetTable("UI")->GetData("hello", "テキスト"), "[refs]UI/B2");
    EXPECT_EQ(server.Requests().back().Query("ssID"), "doc-9");
}

TEST_F(Fetch, PostSendsTheRowAsJsonInMemberOrderFromAPersistentHost) {
    server.Serve("/exec", {200, "ok"});
    // No owner is passed, so the call has to provide its own host object; the second post must
    // reuse that host.
    GssDataHelper::PostData("sheet-id", "001", "行\tdata", "タイトル\ttitle");
    ASSERT_NE(GssDataHelper::Caller(), nullptr);
    EXPECT_EQ(GssDataHelper::Caller()->gameObject().name(), "GssDataHelperObject");
    EXPECT_EQ(GssDataHelper::Caller()->gameObject().scene(), &engine::SceneManager::Persistent());
    ASSERT_TRUE(server.WaitForRequests(1, 10));
    GssDataHelper* first = GssDataHelper::Caller();
    GssDataHelper::PostData("sheet-id", "001", "second", "t", "A1", "opt");
    EXPECT_EQ(GssDataHelper::Caller(), first);
    ASSERT_TRUE(server.WaitForRequests(2, 10));

    const auto r = server.Requests();
    EXPECT_EQ(r[0].method, "POST");
    EXPECT_EQ(r[0].Header("content-type"), "application/json");
    // Compared as text because parsing would lose the member order. Members that were not given
    // are sent as empty strings.
    EXPECT_EQ(
        r[0].body,
        R"({"ssID":"sheet-id","sheet":"001","data":"行\tdata","title":"タイトル\ttitle","cell":"","option":""})");
    EXPECT_EQ(nlohmann::json::parse(r[1].body)["cell"], "A1");

    bool called = false;
    engine::StartTask(owner,
                      GssDataHelper::PostDataCoroutine("id", "s", "d", "t", "", "", [&] { called = true; }));
    EXPECT_TRUE(RunUntil([&] { return called; }));
}

TEST_F(Fetch, FetchToolWritesOneFilePerSheetAndImportsThemAsTheGameDoes) {
    GssScratchDir dir;
    dir.Write("W/settings.json",
              R"({"SSID": "doc-5", "SHEET_LIST": "UI,少年/一言", "TO_TRANSLATE": ["テキスト"]})");
    // Contains Else, a sheet the settings do not list, so two files are written from three sheets.
    const std::string answer =
        "[[[UI\tKey\tテキスト\t\nUI\ta\t一<br>二\t\n少年/一言\tID\tテキスト\t\n少年/一言\t1\tやあ\t\n"
        "Else\tx\t\n]]]";
    server.Serve("/exec", {200, answer});
    GssWorkbookFetch::Result result;
    auto err = GssWorkbookFetch::Fetch(dir.Path("W"), "", result, 10);
    ASSERT_FALSE(err) << err->Text();
    EXPECT_EQ(result.sheetsWritten, 2u);
    // The sheet name column and the trailing cell are gone, but the <br> stays as downloaded; it
    // becomes a line break only on import, as the localization lookup below shows.
    EXPECT_EQ(dir.Read("W/UI.tsv"), "Key\tテキスト\na\t一<br>二\n");
    // The slash in the sheet name is written as %2F, as it would otherwise split the path.
    EXPECT_EQ(dir.Read("W/少年%2F一言.tsv"), "ID\tテキスト\n1\tやあ\n");
    EXPECT_EQ(server.Requests().back().Query("ssID"), "doc-5");

    // One path: the written files, the game's load and a direct import of the download agree.
    GssObject direct("W");
    direct.SHEET_LIST = "UI,少年/一言";
    direct.TO_TRANSLATE = {"テキスト"};
    direct.SetGss(GssDataHelper::TrimDownload(answer, ""));
    GssMasterData loaded;
    ASSERT_FALSE(GssWorkbookLoader::Load(dir.root.string(), {"W"}, loaded));
    for (const GssObject* w : {result.workbook.get(), loaded.workbooks[0].get()}) {
        ASSERT_EQ(w->GetTableList(), direct.GetTableList());
        for (const auto& name : direct.GetTableList())
            EXPECT_EQ(w->GetTable(name)->Data(), direct.GetTable(name)->Data());
    }
    EXPECT_EQ(loaded.localization->Find("UI/B2", "ja"), "一\n二");

    // A failed download or one without every sheet leaves the files alone.
    server.Serve("/exec", {503, "busy"});
    EXPECT_TRUE(GssWorkbookFetch::Fetch(dir.Path("W"), "", result, 10));
    server.Serve("/exec", {200, "UI\tonly\t\n"});
    // The request succeeds but 少年/一言 is absent from the answer, so the error must name that sheet
    // and UI.tsv must keep its old text.
    err = GssWorkbookFetch::Fetch(dir.Path("W"), "", result, 10);
    ASSERT_TRUE(err);
    EXPECT_NE(err->message.find("少年/一言"), std::string::npos);
    EXPECT_EQ(dir.Read("W/UI.tsv"), "Key\tテキスト\na\t一<br>二\n");

    // A download that would not import (bytes that are not UTF-8 in the second sheet) is refused before
    // any file is replaced, so the game still starts on the old files.
    server.Serve(
        "/exec",
        {200, "UI\tKey\tテキスト\t\nUI\ta\tnew\t\n少年/一言\tID\tテキスト\t\n少年/一言\t1\t\xff\xfe\t\n"});
    // The UI sheet in this answer is good and carries the text "new", so finding the old text in
    // UI.tsv shows that all sheets are checked before the first one is replaced.
    err = GssWorkbookFetch::Fetch(dir.Path("W"), "", result, 10);
    ASSERT_TRUE(err);
    EXPECT_NE(err->Text().find("sheet \"少年/一言\", row 2: not valid UTF-8; no file was changed"),
              std::string::npos)
        << err->Text();
    EXPECT_EQ(dir.Read("W/UI.tsv"), "Key\tテキスト\na\t一<br>二\n");
    EXPECT_EQ(dir.Read("W/少年%2F一言.tsv"), "ID\tテキスト\n1\tやあ\n");
    GssMasterData again;
    EXPECT_FALSE(GssWorkbookLoader::Load(dir.root.string(), {"W"}, again));
    // Refused fetches must not leave temporary files beside the sheets either.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path("W")))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// The spreadsheet endpoint in the fetch tool's own form, the analytics rows and events, and the
// operators' page, against the real server process.
#include <gtest/gtest.h>

#include "ServerTestClient.h"
#include "masterdata/GssDataHelper.h"

namespace {

using Db = ServerProcess::Db;
constexpr const char* kOperator = "Bearer operator-credential-for-tests";

// Gives each test its own server on each database and points the game's own request builder at it,
// so requests have the form the fetch tool and the game send.
class ServerSheets : public ::testing::TestWithParam<Db> {
  protected:
    void SetUp() override {
        if (GetParam() == Db::Postgres && ServerProcess::PostgresCluster().empty())
            GTEST_SKIP() << "no PostgreSQL cluster (SLUMRIDE_TEST_PG)";
        server = std::make_unique<ServerProcess>(ServerProcess::Options{.db = GetParam()});
        ASSERT_TRUE(server->Start()) << server->Error();
        client = std::make_unique<ServerClient>(*server);
        GssDataHelper::SetEndpoint(server->Url("/gss"));
    }
    // The endpoint is static and would outlive the fixture. It is cleared while the server still
    // exists, so later tests don't send requests to one that is gone.
    void TearDown() override { GssDataHelper::SetEndpoint(std::nullopt); }

    // A download exactly as the fetch tool asks for it, trimmed as the import reads it.
    std::string Download(const std::string& ssid, const std::string& sheets, const std::string& auth = {}) {
        auto req = GssDataHelper::DownloadRequest(ssid, sheets);
        if (!auth.empty()) req.headers.push_back({"Authorization", auth});
        auto op = engine::HttpSend(req);
        EXPECT_TRUE(engine::HttpWait(*op, 20));
        // The return value is text alone, and a refusal can't be told from it for sure, so tests
        // that care read the status here. It holds the latest download's result.
        lastStatus = op->Response().status;
        return GssDataHelper::TrimDownload(op->Response().body, "");
    }
    // Appends one row and gives the HTTP status as text. Without auth the request goes out as the
    // game sends it, with no credential.
    std::string Post(const GssDataHelper::TableData& row, const std::string& auth = {}) {
        auto req = GssDataHelper::PostRequest(row);
        if (!auth.empty()) req.headers.push_back({"Authorization", auth});
        auto op = engine::HttpSend(req);
        EXPECT_TRUE(engine::HttpWait(*op, 20));
        return std::to_string(op->Response().status);
    }

    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<ServerClient> client;
    int lastStatus = 0;
};

TEST_P(ServerSheets, AuthorsHostWorkbooksThatTheFetchToolReads) {
    const std::string tsv = "ID\t名前\t価格\nA1\tりんご\t120\nA2\t本<br>二行\t80\n";
    EXPECT_EQ(client->Call("PUT", "/gss?ssID=book1&sheet=" + engine::UrlEncode("商品データ"), {}, tsv).status,
              401);
    EXPECT_EQ(
        client->Call("PUT", "/gss?ssID=book1&sheet=" + engine::UrlEncode("商品データ"), {}, tsv, kOperator)
            .status,
        200);
    EXPECT_EQ(client->Call("PUT", "/gss?ssID=book1&sheet=Other", {}, "x\ty\n", kOperator).status, 200);
    // Each row comes back with its sheet's name in front, so "x\ty" in Other becomes
    // "Other\tx\ty". Sheets follow the order asked for, and the <br> inside a cell stays as text
    // and doesn't split the row.
    EXPECT_EQ(Download("book1", "商品データ,Other"),
              "商品データ\tID\t名前\t価格\n商品データ\tA1\tりんご\t120\n商品データ\tA2\t本<br>"
              "二行\t80\nOther\tx\ty");
    EXPECT_EQ(Download("book1", "Missing"), "");
    // Writes to a workbook are the operators'; the game's row appends go to the analytics sheet only.
    EXPECT_EQ(Post({"book1", "Other", "\tevil\t", "", "", ""}), "401");
    // Read again after the 401 to show that the refused row was not appended anyway.
    EXPECT_EQ(Download("book1", "Other"), "Other\tx\ty");
    EXPECT_EQ(Post({"book1", "Other", "\tz\tw\t", "", "", ""}, kOperator), "200");
    // The tabs around the posted row are dropped: "\tz\tw\t" is stored as z and w, without empty
    // cells at either end.
    EXPECT_EQ(Download("book1", "Other"), "Other\tx\ty\nOther\tz\tw");
}

TEST_P(ServerSheets, AnalyticsRowsAreAppendedByAnyoneButReadOnlyByOperators) {
    // Both posts carry this title row, but it must appear once, above the data. The empty cell
    // inside the first row is kept, so later cells stay in their columns.
    const std::string title = "\tタイムスタンプ\tユーザーID\tイベント名\tイベント情報1\t";
    EXPECT_EQ(Post({"slumride-analytics", "001", "\t2026/12/30 08:00:00\tU1\tログイン\t\t言語=日本語\t",
                    title, "", ""}),
              "200");
    EXPECT_EQ(
        Post({"slumride-analytics", "001", "\t2026/12/30 08:01:00\tU1\tFunnelStep\tStep\t", title, "", ""}),
        "200");
    // The returned text is ignored; the call is made for lastStatus.
    Download("slumride-analytics", "001");
    EXPECT_EQ(lastStatus, 401) << "rows carry whole saves";
    EXPECT_EQ(Download("slumride-analytics", "001", kOperator),
              "001\tタイムスタンプ\tユーザーID\tイベント名\tイベント情報1\n"
              "001\t2026/12/30 08:00:00\tU1\tログイン\t\t言語=日本語\n001\t2026/12/30 "
              "08:01:00\tU1\tFunnelStep\tStep");
}

TEST_P(ServerSheets, TheAnalyticsPageChartsEventsBehindTheOperatorCredential) {
    Signed a = client->SignIn(), b = client->SignIn();
    // Wraps a comma-separated list of event objects in the batch form and sends it as the given
    // player.
    auto events = [&](const Signed& who, const std::string& list) {
        return client->Call("POST", "/v1/events", who.token, "{\"events\":[" + list + "]}").status;
    };
    EXPECT_EQ(
        events(
            a,
            R"({"name":"FunnelStep","param":"Step","value":"1章-1"},{"name":"FunnelStep","param":"Step","value":"1章-1_End"})"),
        200);
    // Markup in one value and a number in another check that the page copes with both. a and b are
    // the two players it must count.
    EXPECT_EQ(
        events(
            b,
            R"({"name":"FunnelStep","param":"Step","value":"1章-1"},{"name":"ScenarioEnd","param":"Ending","value":"<b>A</b>"},{"name":"UserAction","param":"Tap","value":7})"),
        200);
    Post({"slumride-analytics", "001", "\t2026/12/30 08:00:00\tU1\tログイン\t",
          "\tタイムスタンプ\tユーザーID\tイベント名\t", "", ""});

    auto anonymous = client->Call("GET", "/analytics");
    EXPECT_EQ(anonymous.status, 401);
    auto wrong = client->Call("GET", "/analytics", {}, {}, "Basic b3A6d3Jvbmc=");  // op:wrong
    EXPECT_EQ(wrong.status, 401);
    auto page = client->Call("GET", "/analytics", {}, {}, kOperator);
    ASSERT_EQ(page.status, 200);
    // The escaped text has to be present as well as the raw text absent; otherwise a page that
    // dropped the event would pass.
    for (const char* part : {"<svg", "Funnel", "1章-1_End", "Endings reached", "Log-ins per day", "Last rows",
                             "&lt;b&gt;A&lt;/b&gt;", "2 players"})
        EXPECT_NE(page.body.find(part), std::string::npos) << part;
    EXPECT_EQ(page.body.find("<b>A</b>"), std::string::npos) << "event texts are escaped";
    EXPECT_EQ(page.body.find("<script"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, ServerSheets, ::testing::Values(Db::Sqlite, Db::Postgres),
                         [](const auto& info) { return std::string(DbName(info.param)); });

}  // namespace

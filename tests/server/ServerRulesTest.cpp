// The service's rules against the real server process, on SQLite and (when a cluster is configured) on
// PostgreSQL: sign-in, owner-only writes, reads through codes, limits, refusals and durability.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>

#include "ServerTestClient.h"

namespace {

using Db = ServerProcess::Db;
using nlohmann::json;

// Runs each test once per database, with a server process and client of its own. Without a cluster
// the PostgreSQL runs are skipped in SetUp, and googletest then doesn't enter the test body, so a
// body that calls StartWith again needs no check of its own.
class ServerRules : public ::testing::TestWithParam<Db> {
  protected:
    // Starts a server and a client bound to it. extraConfig is a run of JSON members without the
    // outer braces. A test that needs other settings calls this again: the server from SetUp is
    // replaced, and the client is rebuilt because the old one was made for the old server.
    // Anything signed in before that call belongs to the former server, so sign in afterwards.
    void StartWith(std::string extraConfig = {}) {
        if (GetParam() == Db::Postgres && ServerProcess::PostgresCluster().empty())
            GTEST_SKIP() << "no PostgreSQL cluster (SLUMRIDE_TEST_PG)";
        server = std::make_unique<ServerProcess>(
            ServerProcess::Options{.db = GetParam(), .extraConfig = extraConfig});
        ASSERT_TRUE(server->Start()) << server->Error();
        client = std::make_unique<ServerClient>(*server);
    }
    void SetUp() override { StartWith(); }

    // Declared before the client, so it is destroyed after it and the client never outlives the
    // server it was made for.
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<ServerClient> client;
};

TEST_P(ServerRules, SignInGivesALongSecretTokenKeptOnlyAsItsHash) {
    Signed a = client->SignIn(), b = client->SignIn();
    EXPECT_TRUE(std::regex_match(a.token, std::regex("[0-9a-f]{64}"))) << a.token;  // 256 random bits
    EXPECT_GE(a.uid.size(), 20u);
    EXPECT_NE(a.uid, b.uid);
    EXPECT_NE(a.token, b.token);
    EXPECT_EQ(client->Json(client->Call("GET", "/v1/me", a.token))["uid"], a.uid);
    EXPECT_EQ(client->Call("GET", "/v1/me", std::string(64, '0')).status, 401);
    EXPECT_EQ(client->Call("GET", "/v1/me").status, 401);
    if (GetParam() == Db::Sqlite) {
        server->Stop();  // the WAL folded into the file
        std::ifstream in(server->Dir() / "cloud.sqlite", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // Finding the uid shows that the bytes read really hold this sign-in. Without it, an empty
        // or wrong file would also pass the search for the token.
        EXPECT_NE(bytes.find(a.uid), std::string::npos);
        EXPECT_EQ(bytes.find(a.token), std::string::npos) << "the token is stored in the clear";
    }
}

// Values travel as tagged arrays, such as ["i",1] for an integer, ["s","L"] for a string and
// ["m",{...}] for a map. The first write stores x and y; the second names y alone, so x must stay
// while y changes from a string to a double.
TEST_P(ServerRules, MergeWritesKeepUnnamedFieldsAndReplaceOnlyWhatTheyName) {
    Signed a = client->SignIn();
    ASSERT_EQ(
        client
            ->Merge(a, a.uid,
                    R"({"SaveData":["m",{"x":["i",1],"y":["s","é"]}],"DeviceInfo":["m",{"OS":["s","L"]}]})")
            .status,
        200);
    auto r = client->Merge(a, a.uid, R"({"SaveData":["m",{"y":["d",2.5]}],"UpdateTime":["st"]})");
    ASSERT_EQ(r.status, 200) << r.body;
    json doc = client->Json(r)["doc"];
    EXPECT_EQ(doc["SaveData"], json::parse(R"(["m",{"x":["i",1],"y":["d",2.5]}])"));
    EXPECT_EQ(doc["DeviceInfo"][1]["OS"], json::parse(R"(["s","L"])"));
    ASSERT_EQ(doc["UpdateTime"][0], "t");
    // The stamp is compared with the server's own clock, asked for after the write, so the test
    // machine's clock plays no part. The field was sent as "st" without a value and comes back as
    // "t" with the time filled in.
    auto now = client->Json(client->Call("GET", "/v1/time"))["time"].get<std::int64_t>();
    EXPECT_NEAR(static_cast<double>(doc["UpdateTime"][1].get<std::int64_t>()), static_cast<double>(now),
                60e6);

    // Naming SaveData in "replace" swaps the whole map instead of merging into it: x and y go and
    // z alone remains. DeviceInfo isn't named in the request and must stay as it was.
    r = client->Call("PATCH", "/v1/docs/Release/" + a.uid, a.token,
                     R"({"fields":{"SaveData":["m",{"z":["i",3]}]},"replace":["SaveData"]})");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(client->Doc(a, "Release", a.uid)["SaveData"], json::parse(R"(["m",{"z":["i",3]}])"));
    EXPECT_EQ(client->Doc(a, "Release", a.uid)["DeviceInfo"][1]["OS"], json::parse(R"(["s","L"])"));
}

TEST_P(ServerRules, ATokenWritesOnlyItsOwnDocumentAndReadsOthersOnlyThroughTheirCode) {
    Signed a = client->SignIn(), b = client->SignIn();
    ASSERT_EQ(client->Merge(a, a.uid, R"({"SaveData":["m",{"Deru":["i",42]}]})").status, 200);
    // Taken before the refused writes and compared again at the end, so a write that answers 403
    // but still changes the document is caught.
    const json before = client->Doc(a, "Release", a.uid);

    EXPECT_EQ(client->Merge(b, a.uid, R"({"SaveData":["m",{"Deru":["i",0]}]})").status, 403);
    EXPECT_EQ(client->Merge(b, a.uid, R"({"SaveData":["n"]})", "Debug").status, 403);
    EXPECT_EQ(client->AddCode(b, a.uid), "") << "a code naming another player";
    EXPECT_EQ(client->Call("GET", "/v1/docs/Release/" + a.uid, b.token).status, 403);

    // Each player makes a code for their own document. Another player can look the code up to
    // learn the uid, then pass it along to read that document, but can't write to the code's own
    // entry.
    const std::string code = client->AddCode(a, a.uid), codeB = client->AddCode(b, b.uid);
    EXPECT_TRUE(std::regex_match(code, std::regex("[A-Za-z0-9]{20,}"))) << code;
    EXPECT_EQ(client->Merge(b, code, R"({"UserID":["s","x"]})", "SaveKeyList").status, 403);
    EXPECT_EQ(client->Doc(b, "SaveKeyList", code)["UserID"], json::parse("[\"s\",\"" + a.uid + "\"]"));
    EXPECT_EQ(client->Doc(b, "Release", a.uid, "?code=" + code), before);
    EXPECT_EQ(client->Call("GET", "/v1/docs/Release/" + a.uid + "?code=" + codeB, b.token).status, 403)
        << "b's own code opens only b's document";
    // A code has to match exactly. The same code with a space on either side, encoded for the
    // path, is not found rather than trimmed.
    EXPECT_EQ(
        client->Call("GET", "/v1/docs/SaveKeyList/" + engine::UrlEncode(" " + code + " "), b.token).status,
        404);
    EXPECT_EQ(client->Doc(a, "Release", a.uid), before);
}

// The limits are 3 failures per token and 5 per address. All clients here share one address, so
// b's three misses use up b's token and also count towards the five that c and a then meet.
TEST_P(ServerRules, FailedCodeLookUpsAreCutOffPerTokenAndPerAddress) {
    StartWith(R"("failures_per_token": 3, "failures_per_address": 5)");
    Signed a = client->SignIn(), b = client->SignIn(), c = client->SignIn();
    const std::string code = client->AddCode(a, a.uid);
    auto lookUp = [&](const Signed& who, const std::string& what) {
        return client->Call("GET", "/v1/docs/SaveKeyList/" + what, who.token).status;
    };
    EXPECT_EQ(lookUp(b, code), 200);  // found codes cost nothing
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lookUp(b, "Guess" + std::to_string(i) + "AAAAAAAAAAAAAAAAA"), 404);
    EXPECT_EQ(lookUp(b, code), 429) << "past the limit even a right code is refused";
    // Reading a document through a code draws on the same limit as looking the code up, so neither
    // route gets round the other.
    EXPECT_EQ(client->Call("GET", "/v1/docs/Release/" + a.uid + "?code=" + code, b.token).status, 429);
    // A fresh token from the same address meets the address's limit.
    EXPECT_EQ(lookUp(c, "GuessXAAAAAAAAAAAAAAAAAA"), 404);
    EXPECT_EQ(lookUp(c, "GuessYAAAAAAAAAAAAAAAAAA"), 404);
    // c has missed only twice, below the limit of 3 for its token, but b's 3 and c's 2 make the 5
    // allowed for the address.
    EXPECT_EQ(lookUp(c, "GuessZAAAAAAAAAAAAAAAAAA"), 429);
    // a has no failures of its own and asks for its own valid code, yet is refused because the
    // address is over its limit.
    EXPECT_EQ(lookUp(a, code), 429);
}

TEST_P(ServerRules, BadRequestsAreRefusedWithAReasonAndWriteNothing) {
    // The limits are set low so that small requests cross them: a string of 5000 characters passes
    // the 4096-byte body limit, and four events pass the batch limit of three.
    StartWith(R"("max_body_bytes": 4096, "max_events_per_batch": 3)");
    Signed a = client->SignIn();
    ASSERT_EQ(client->Merge(a, a.uid, R"({"SaveData":["m",{"k":["i",1]}]})").status, 200);
    const json before = client->Doc(a, "Release", a.uid);
    const std::string doc = "/v1/docs/Release/" + a.uid;
    // One refused request with the status it must give; what names it in failure messages. Each
    // body breaks one rule and is otherwise well formed, so the status can be put down to that
    // rule. In the last row, for example, \xe3\x82 begins a three-byte UTF-8 character and \x13
    // can't continue it.
    struct Case {
        const char* what;
        std::string method, path, token, body;
        int status;
    } cases[] = {
        {"malformed JSON", "PATCH", doc, a.token, R"({"fields":{"SaveData":)", 400},
        {"not an object", "PATCH", doc, a.token, R"([1,2])", 400},
        {"no fields", "PATCH", doc, a.token, R"({"SaveData":1})", 400},
        {"untagged value", "PATCH", doc, a.token, R"({"fields":{"SaveData":{"k":2}}})", 400},
        {"wrong type in a tag", "PATCH", doc, a.token, R"({"fields":{"SaveData":["m",{"k":["i","2"]}]}})",
         400},
        {"unknown tag", "PATCH", doc, a.token, R"({"fields":{"k":["q",1]}})", 400},
        {"number past the double range", "PATCH", doc, a.token, R"({"fields":{"k":["d",1e999]}})", 400},
        {"replace not a list", "PATCH", doc, a.token, R"({"fields":{"k":["i",1]},"replace":"k"})", 400},
        {"replace naming a number", "PATCH", doc, a.token, R"({"fields":{"k":["i",1]},"replace":[1]})", 400},
        {"fields not a map", "PATCH", doc, a.token, R"({"fields":["i",1]})", 400},
        {"a tagged value too long", "PATCH", doc, a.token, R"({"fields":{"k":["i",1,2]}})", 400},
        {"missing token", "PATCH", doc, "", R"({"fields":{"k":["i",1]}})", 401},
        {"oversized body", "PATCH", doc, a.token,
         R"({"fields":{"k":["s",")" + std::string(5000, 'x') + "\"]}}", 413},
        {"unknown path", "GET", "/v1/nothing", a.token, "", 404},
        {"unknown collection", "PATCH", "/v1/docs/Other/" + a.uid, a.token, R"({"fields":{"k":["i",1]}})",
         404},
        {"event without name", "POST", "/v1/events", a.token, R"({"events":[{"param":"Step"}]})", 400},
        {"too many events", "POST", "/v1/events", a.token,
         R"({"events":[{"name":"a"},{"name":"b"},{"name":"c"},{"name":"d"}]})", 400},
        {"event value of a wrong type", "POST", "/v1/events", a.token,
         R"({"events":[{"name":"a","value":[1]}]})", 400},
        {"row without sheet", "POST", "/gss", "", R"({"ssID":"slumride-analytics","data":"x"})", 400},
        {"sheet upload not UTF-8", "PUT", "/gss?ssID=book&sheet=s", "operator-credential-for-tests",
         "ID\tname\n1\t\xe3\x82\x13", 400},
    };
    for (auto& c : cases) {
        auto r = client->Call(c.method, c.path, c.token, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        // With exceptions turned off, a body that isn't JSON parses to a discarded value.
        // is_object() is then false and the case fails with its name instead of throwing out of
        // the loop.
        auto j = json::parse(r.body, nullptr, false);
        EXPECT_TRUE(j.is_object() && j.contains("error") && !j["error"].get<std::string>().empty())
            << c.what << ": " << r.body;
    }
    EXPECT_EQ(client->Doc(a, "Release", a.uid), before);
    auto page = client->Call("GET", "/analytics", {}, {}, "Bearer operator-credential-for-tests");
    // The refused row without a sheet carried the data x, which would show up as a table cell on
    // the operators' page had it been stored.
    EXPECT_EQ(page.body.find("<td>x</td>"), std::string::npos);
}

TEST_P(ServerRules, KilledDuringWritesItRestartsWithEveryAcknowledgedWrite) {
    // SQLite also without waiting for a disk flush per commit: a killed process still loses nothing.
    for (const std::string config : {"", R"("sqlite_sync": "normal")"}) {
        // The first pass uses the server from SetUp with its default settings. The second concerns
        // SQLite alone, so PostgreSQL leaves the loop there.
        if (!config.empty()) {
            if (GetParam() != Db::Sqlite) break;
            StartWith(config);
        }
        SCOPED_TRACE(config);
        Signed a = client->SignIn();
        // Writes keep 24 in flight; the kill lands among them once 100 have been acknowledged.
        std::vector<std::shared_ptr<engine::HttpOperation>> ops;
        // Write number i sets its own key, k0 to 0, k1 to 1 and so on. The number is taken before
        // the operation is added, so it equals the index in ops, and since the keys differ, merges
        // don't cover up a lost write.
        auto send = [&] {
            const std::string i = std::to_string(ops.size());
            ops.push_back(engine::HttpSend(
                {.method = "PATCH",
                 .url = server->Url("/v1/docs/Release/" + a.uid),
                 .headers = {{"Authorization", "Bearer " + a.token}, {"Content-Type", "application/json"}},
                 .body = R"({"fields":{"SaveData":["m",{"k)" + i + R"(":["i",)" + i + "]}]}}",
                 .timeoutSeconds = 10}));
        };
        // With done set, counts finished requests whatever their result; otherwise those that
        // succeeded. The response is read only after IsDone.
        auto count = [&](bool done) {
            int n = 0;
            for (auto& op : ops) n += done ? op->IsDone() : op->IsDone() && op->Response().Ok();
            return n;
        };
        for (int i = 0; i < 24; ++i) send();
        while (count(false) < 100) {
            ASSERT_TRUE(engine::WaitForHttp(20)) << "no write finished";
            engine::PollHttp();
            while (ops.size() - static_cast<std::size_t>(count(true)) < 24) send();
        }
        server->Kill9();
        // Requests cut off by the kill must finish too, with a failure, before their responses are
        // read. Acknowledgements that arrived after the loop's last count are included this way.
        for (auto& op : ops) ASSERT_TRUE(engine::HttpWait(*op, 20));
        std::vector<std::size_t> acked;
        for (std::size_t i = 0; i < ops.size(); ++i)
            if (ops[i]->Response().Ok()) acked.push_back(i);
        EXPECT_LT(acked.size(), ops.size()) << "the kill came after every write; nothing was in flight";

        ASSERT_TRUE(server->Start()) << server->Error();
        json save = client->Doc(a, "Release", a.uid)["SaveData"][1];
        // Only acknowledged writes are checked. One that was in flight may or may not have been
        // stored before the kill, and either outcome is allowed.
        for (auto i : acked)
            EXPECT_EQ(save["k" + std::to_string(i)], json::parse("[\"i\"," + std::to_string(i) + "]")) << i;
    }
}

// The former layout keeps a whole document as JSON in one row. The table is made by hand while the
// server is stopped, under the uid of a real sign-in so that its token can read the result, and
// the next start has to carry it over.
TEST_P(ServerRules, DocumentsOfTheFormerOneRowLayoutAreCarriedOver) {
    Signed a = client->SignIn();
    server->Stop();
    server->Query(
        "CREATE TABLE docs(collection TEXT NOT NULL, id TEXT NOT NULL, body TEXT NOT NULL, PRIMARY "
        "KEY(collection, "
        "id)); INSERT INTO docs VALUES('Release', '" +
        a.uid + R"(', '{\"SaveData\":[\"m\",{\"Deru\":[\"i\",7]}],\"DeviceInfo\":[\"m\",{}]}'))");
    ASSERT_TRUE(server->Start()) << server->Error();
    EXPECT_EQ(client->Doc(a, "Release", a.uid),
              json::parse(R"({"SaveData":["m",{"Deru":["i",7]}],"DeviceInfo":["m",{}]})"));
    // Changes DeviceInfo after the move. If the second start copied the old row again, the empty
    // map would come back and the last check would fail.
    ASSERT_EQ(client->Merge(a, a.uid, R"({"DeviceInfo":["m",{"OS":["s","L"]}]})").status, 200);
    server->Stop();
    ASSERT_TRUE(server->Start()) << server->Error();  // started again: moved once, nothing lost
    EXPECT_EQ(client->Doc(a, "Release", a.uid),
              json::parse(R"({"SaveData":["m",{"Deru":["i",7]}],"DeviceInfo":["m",{"OS":["s","L"]}]})"));
}

// Names each run after its database instead of a bare index, so a failure shows which one it
// concerns.
INSTANTIATE_TEST_SUITE_P(Db, ServerRules, ::testing::Values(Db::Sqlite, Db::Postgres),
                         [](const auto& info) { return std::string(DbName(info.param)); });

}  // namespace

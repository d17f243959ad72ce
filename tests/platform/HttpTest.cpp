// The HTTP client against a real server on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/net/Http.h"
#include "support/LoopbackHttpServer.h"

namespace {

using engine::HttpRequest;
using engine::HttpResponse;

constexpr double kWait = 20;  // generous: the sanitizer build is slow

class HttpTest : public ::testing::Test {
protected:
    // HttpWait is checked with EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value. After a timeout the test goes on with whatever response the operation
    // holds.
    HttpResponse Fetch(HttpRequest r) {
        auto op = engine::HttpSend(std::move(r));
        EXPECT_TRUE(engine::HttpWait(*op, kWait)) << "no answer";
        return op->Response();
    }
    HttpResponse Get(const std::string& pathAndQuery) { return Fetch({.url = server.Url(pathAndQuery)}); }

    // gtest builds a new fixture for each test, so routes and the request count start afresh.
    LoopbackHttpServer server;
};

TEST_F(HttpTest, GetReturnsStatusAndBody) {
    server.Serve("/hello", {.body = "こんにちは"});
    // Unencoded, the & would end q after "a b" and start a second parameter c. The server has to
    // see the whole text as one value.
    auto r = Get("/hello?q=" + engine::UrlEncode("a b&c=d/日本"));
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "こんにちは");
    // Fatal on purpose: the next line indexes the first request.
    ASSERT_EQ(server.RequestCount(), 1u);
    auto seen = server.Requests()[0];
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/hello");
    EXPECT_EQ(seen.Query("q"), "a b&c=d/日本");
}

TEST_F(HttpTest, PostSendsBodyAndHeadersAsGiven) {
    server.Handle("/rows", [](const LoopbackHttpServer::Request& q) {
        return LoopbackHttpServer::Reply{.status = 201, .body = "got " + q.body, .contentType = "application/json"};
    });
    // The padding makes the body large, the case in which some clients first send an Expect header
    // and wait for the server; the last check depends on it. The Japanese sheet name shows that
    // non-ASCII bytes arrive unchanged.
    const std::string json = R"({"sheet":"ログ","rows":[[1,"a"]],"big":")" + std::string(5000, 'x') + "\"}";
    auto r = Fetch({.method = "POST",
                    .url = server.Url("/rows"),
                    .headers = {{"Content-Type", "application/json"}, {"X-Token", "t1"}},
                    .body = json});
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, "got " + json);
    auto seen = server.Requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, json);
    // Sent as Content-Type and looked up in lower case, since HTTP header names ignore case.
    EXPECT_EQ(seen.Header("content-type"), "application/json");
    EXPECT_EQ(seen.Header("X-Token"), "t1");
    EXPECT_EQ(seen.Header("Expect"), std::nullopt);  // no 100-continue stall on a large body
}

TEST_F(HttpTest, RedirectsAreFollowedAndAPostContinuesAsGet) {
    server.Redirect("/start", server.Url("/middle"));
    server.Redirect("/middle", "/final", 301);  // relative location
    server.Serve("/final", {.body = "final"});
    auto r = Get("/start");
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.body, "final");

    // Script endpoints take the POST and answer 302 to a result page that must be fetched with GET.
    server.Redirect("/exec", server.Url("/result?id=7"));
    server.Handle("/result", [](const LoopbackHttpServer::Request& q) {
        return LoopbackHttpServer::Reply{.body = q.method + " " + q.Query("id").value_or("?")};
    });
    r = Fetch({.method = "POST", .url = server.Url("/exec"), .body = "{\"a\":1}"});
    EXPECT_EQ(r.body, "GET 7");
    auto seen = server.Requests();
    // The count includes the first chain: /start, /middle and /final are requests 0 to 2, so the
    // POST to /exec is 3 and the GET of /result is 4. The GET must not carry the POST's body
    // along.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[3].method, "POST");
    EXPECT_EQ(seen[3].body, "{\"a\":1}");
    EXPECT_EQ(seen[4].method, "GET");
    EXPECT_EQ(seen[4].body, "");
}

TEST_F(HttpTest, ErrorsAreReportedNotHidden) {
    // Status and error are independent. A 404 has a status and no transport error, a refused
    // connection has an error and status 0, and the redirect to a file has both, as the 302
    // arrived before the client declined to follow it.
    struct Case {
        const char* name;
        HttpRequest request;
        int status;
        std::string errorPart;  // empty: no transport error
    };
    server.Serve("/slow", {.body = "late", .delaySeconds = 30});
    server.Redirect("/to-file", "file:///etc/passwd");
    // The error parts leave out a first letter so that either capitalisation matches: "onnect"
    // fits "Connect" and "connect". In the X-A case the value contains a line break; sent as it
    // stands, it would end that header and begin a second one, X-B.
    std::vector<Case> cases = {
        {"404", {.url = server.Url("/missing")}, 404, ""},
        {"refused", {.url = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "/"}, 0,
         "onnect"},
        {"timeout", {.url = server.Url("/slow"), .timeoutSeconds = 0.3}, 0, "imed out"},
        {"redirect to a file", {.url = server.Url("/to-file")}, 302, "rotocol"},
        {"not http", {.url = "file:///etc/passwd"}, 0, "rotocol"},
        {"header injection", {.url = server.Url("/"), .headers = {{"X-A", "1\r\nX-B: 2"}}}, 0, "invalid header"},
        {"bad method", {.method = "GE T", .url = server.Url("/")}, 0, "invalid method"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Fetch(c.request);
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.status, c.status);
        if (c.errorPart.empty()) {
            EXPECT_EQ(r.error, "");
        } else {
            EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
        }
    }
    // The body of an error status is still delivered to the caller.
    EXPECT_EQ(Get("/missing").body, "not found");
    // Refused headers never reached the server.
    for (auto& q : server.Requests()) EXPECT_EQ(q.Header("X-B"), std::nullopt);
}

TEST_F(HttpTest, ResultsAppearOnlyInPollHttp) {
    server.Serve("/a", {.body = "a"});
    auto op = engine::HttpSend({.url = server.Url("/a")});
    ASSERT_TRUE(engine::WaitForHttp(kWait));  // finished on the worker ...
    EXPECT_FALSE(op->IsDone());               // ... but not yet handed over
    // Status 0 marks a response that has not been filled in yet.
    EXPECT_EQ(op->Response().status, 0);
    engine::PollHttp();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->Response().body, "a");
}

TEST_F(HttpTest, CancelEndsAtOnceAndFreesTheWorker) {
    // The delay of 30 seconds is longer than kWait, so the /fast request below cannot pass by
    // sitting out a slow reply.
    server.Serve("/slow", {.body = "late", .delaySeconds = 30});
    server.Serve("/fast", {.body = "fast"});
    auto slow = engine::HttpSend({.url = server.Url("/slow")});
    auto dropped = engine::HttpSend({.url = server.Url("/slow")});
    // Both transfers must have reached the server first; otherwise the test might cancel requests
    // that were still queued.
    ASSERT_TRUE(server.WaitForRequests(2, kWait));
    slow->Cancel();
    // Cancel completes the operation itself, without a PollHttp.
    EXPECT_TRUE(slow->IsDone());
    EXPECT_EQ(slow->Response().error, "cancelled");
    dropped.reset();  // nobody waits for it: the transfer is dropped too

    EXPECT_EQ(Get("/fast").body, "fast");
    // A later poll must not overwrite the cancelled result with anything from the transfer.
    engine::PollHttp();
    EXPECT_EQ(slow->Response().error, "cancelled");

    auto done = engine::HttpSend({.url = server.Url("/fast")});
    ASSERT_TRUE(engine::HttpWait(*done, kWait));
    done->Cancel();  // too late: the result stays
    EXPECT_TRUE(done->Response().Ok());
}

TEST_F(HttpTest, ManyRequestsRunAtTheSameTime) {
    // inFlight counts handlers running now, most keeps the highest count seen. Server handlers may
    // overlap, hence the atomics.
    std::atomic<int> inFlight{0}, most{0};
    server.Handle("/echo", [&](const LoopbackHttpServer::Request& q) {
        int now = ++inFlight;
        int seen = most.load();
        // When the exchange fails, seen is reloaded. With now 3 and seen 2, another thread storing
        // 4 makes seen 4 and ends the loop, so the maximum does not go down.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {}
        // Holding each request for 100 ms gives the others time to overlap with it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        --inFlight;
        return LoopbackHttpServer::Reply{.body = "n=" + q.Query("n").value_or("")};
    });
    std::vector<std::shared_ptr<engine::HttpOperation>> ops;
    for (int i = 0; i < 40; ++i) ops.push_back(engine::HttpSend({.url = server.Url("/echo?n=" + std::to_string(i))}));
    // The number in each body shows that answers are not mixed up between operations, in whatever
    // order they finish.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(engine::HttpWait(*ops[i], kWait)) << i;
        EXPECT_EQ(ops[i]->Response().body, "n=" + std::to_string(i));
    }
    EXPECT_EQ(server.RequestCount(), 40u);
    EXPECT_GT(most.load(), 1) << "requests ran one after another";
}

TEST(HttpUrlEncode, EncodesAQueryComponent) {
    // A space becomes %20, not +, and a literal % is encoded too. Characters outside ASCII are
    // encoded per UTF-8 byte, so 日 alone gives three escapes.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"a b", "a%20b"},
        {"a+b&c=d/e?f#g%", "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25"},
        {"日本", "%E6%97%A5%E6%9C%AC"},
        {"\n\t", "%0A%09"},
    };
    for (auto& c : cases) EXPECT_EQ(engine::UrlEncode(c.in), c.out) << c.in;
}

}  // namespace

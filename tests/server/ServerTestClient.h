#pragma once
// Requests to a ServerProcess through the engine's HTTP client, waited for on the spot.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/net/Http.h"
#include "support/ServerProcess.h"

struct Signed {
    std::string uid, token;
};

class ServerClient {
  public:
    explicit ServerClient(ServerProcess& server) : _server(server) {}

    engine::HttpResponse Call(const std::string& method, const std::string& path,
                              const std::string& token = {}, const std::string& body = {},
                              std::string auth = {}) {
        engine::HttpRequest r{.method = method, .url = _server.Url(path), .body = body, .timeoutSeconds = 10};
        if (!token.empty()) auth = "Bearer " + token;
        if (!auth.empty()) r.headers.push_back({"Authorization", auth});
        if (!body.empty()) r.headers.push_back({"Content-Type", "application/json"});
        auto op = engine::HttpSend(std::move(r));
        EXPECT_TRUE(engine::HttpWait(*op, 20)) << method << " " << path << ": no answer";
        return op->Response();
    }
    nlohmann::json Json(const engine::HttpResponse& r) {
        auto j = nlohmann::json::parse(r.body, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << r.body;
        return j;
    }
    Signed SignIn() {
        auto r = Call("POST", "/v1/signin", {}, "{}");
        EXPECT_EQ(r.status, 201) << r.body;
        auto j = Json(r);
        return {j.value("uid", ""), j.value("token", "")};
    }
    // The document as its tagged JSON, or null when the read is refused.
    nlohmann::json Doc(const Signed& who, const std::string& collection, const std::string& id,
                       const std::string& query = {}) {
        auto r = Call("GET", "/v1/docs/" + collection + "/" + id + query, who.token);
        if (r.status != 200) return nullptr;
        return Json(r)["doc"];
    }
    engine::HttpResponse Merge(const Signed& who, const std::string& id, const std::string& fields,
                               const std::string& collection = "Release") {
        return Call("PATCH", "/v1/docs/" + collection + "/" + id, who.token, "{\"fields\":" + fields + "}");
    }
    std::string AddCode(const Signed& who, const std::string& owner) {
        auto r = Call("POST", "/v1/docs/SaveKeyList", who.token,
                      R"({"fields":{"UserID":["s",")" + owner + "\"]}}");
        return r.status == 201 ? Json(r).value("id", "") : "";
    }

  private:
    ServerProcess& _server;
};

// Each call sends one request (two for a sign-in that must start over) and completes its operation in
// Poll() once the answer has been polled in from the network thread.
#include "platform/cloud/HttpCloudStore.h"

#include <nlohmann/json.hpp>

#include <map>

#include "platform/cloud/CloudJson.h"
#include "platform/net/Http.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// The reason a refused or failed request gives, for logs and error views.
std::string Reason(const HttpResponse& r) {
    // An error on the response itself wins. Otherwise the status is joined by the body's "error"
    // text, if it has one: 403 with "no access" gives "HTTP 403: no access". A body that does not
    // parse becomes a discarded value rather than an exception, and leaves the bare status.
    if (!r.error.empty()) return r.error;
    auto j = Json::parse(r.body, nullptr, false);
    if (j.is_object() && j.contains("error") && j["error"].is_string())
        return "HTTP " + std::to_string(r.status) + ": " + j["error"].get<std::string>();
    return "HTTP " + std::to_string(r.status);
}

bool IsUserCollection(const std::string& c) {
    return c == "Release" || c == "Debug";
}

// A public method creates the operation, Send keeps a callback beside the running request, and
// Poll hands that callback the response. Callbacks may capture this because they are kept in
// _pending and _done, which die with the store. _user is empty until a sign-in succeeds, and calls
// that need it pass through SignedInOr first.
class HttpCloudStore final : public CloudStore {
  public:
    using CloudStore::MergeSet;

    // Trailing slashes are dropped because the paths given to Send begin with one. A base made of
    // nothing but slashes ends up empty and counts as no server at all.
    HttpCloudStore(std::string base, CloudCredentialStore creds, double timeout)
        : _base(std::move(base)), _creds(std::move(creds)), _timeout(timeout) {
        while (!_base.empty() && _base.back() == '/') _base.pop_back();
    }

    CloudOp<std::string> SignInAnonymously() override {
        auto op = std::make_shared<CloudOperation<std::string>>();
        // Without a load function the credentials are empty, which leads to a new user.
        CloudCredentials known = _creds.load ? _creds.load() : CloudCredentials{};
        if (!known.token.empty()) {
            // A known token is checked first; the server answers 401 only when it no longer knows it.
            Send("GET", "/v1/me", {}, known.token, [this, op, known](const HttpResponse& r) {
                if (r.Ok()) {
                    auto j = Json::parse(r.body, nullptr, false);
                    if (j.is_object() && j.value("uid", "") == known.uid) {
                        // _user is set before the operation succeeds, so whoever sees Ok() can
                        // make signed-in calls at once.
                        SignedIn(known);
                        op->Succeed(known.uid);
                        return;
                    }
                }
                // Other failures keep the stored credentials and fail the sign-in, since a new
                // user made during an outage would overwrite them through save. An accepted answer
                // with a different uid fails too.
                if (r.error.empty() && r.status == 401)
                    NewUser(op);
                else
                    op->Fail(Reason(r));
            });
        } else {
            NewUser(op);
        }
        return op;
    }
    std::string UserId() const override { return _user.uid; }

    CloudOp<std::optional<CloudDocument>> Get(const std::string& collection, const std::string& id) override {
        auto op = std::make_shared<CloudOperation<std::optional<CloudDocument>>>();
        if (!SignedInOr(op)) return op;
        std::string path = "/v1/docs/" + UrlEncode(collection) + "/" + UrlEncode(id);
        // Another player's document is read through the code that led here.
        if (IsUserCollection(collection) && id != _user.uid)
            if (auto it = _codeFor.find(id); it != _codeFor.end()) path += "?code=" + UrlEncode(it->second);
        // The callback runs after Get has returned, so it holds its own copies of collection and
        // id.
        Send("GET", path, {}, _user.token, [this, op, collection, id](const HttpResponse& r) {
            if (!r.error.empty() || (r.status != 200 && r.status != 404)) return op->Fail(Reason(r));
            // A missing document is a successful answer without a value, not a failure.
            if (r.status == 404) return op->Succeed(std::nullopt);
            // Unparsable text, a missing "doc" and a badly tagged value all throw. Caught here,
            // they fail this one operation instead of breaking out of Poll and leaving it undone.
            try {
                CloudDocument doc = CloudDocumentFromJson(Json::parse(r.body).at("doc"));
                // The id of a SaveKeyList document is the code for the user it names. Remembering
                // it lets a later Get of that user's Release or Debug document add it to the
                // request. owner points into doc, so this has to come before the move.
                if (collection == "SaveKeyList")
                    if (auto* owner = doc.count("UserID") ? doc.at("UserID").AsString() : nullptr)
                        _codeFor[*owner] = id;
                op->Succeed(std::move(doc));
            } catch (const std::exception& e) {
                op->Fail(std::string("unreadable answer: ") + e.what());
            }
        });
        return op;
    }

    CloudOp<CloudDocument> MergeSet(const std::string& collection, const std::string& id,
                                    CloudDocument fields, std::vector<std::string> replaced) override {
        auto op = std::make_shared<CloudOperation<CloudDocument>>();
        if (!SignedInOr(op)) return op;
        // Nothing is merged here: the fields go out as given, server-time marks included as
        // ["st"], and the result is the document in the answer.
        Json body = {{"fields", CloudDocumentToJson(fields)}};
        if (!replaced.empty()) body["replace"] = replaced;
        Send("PATCH", "/v1/docs/" + UrlEncode(collection) + "/" + UrlEncode(id), body.dump(), _user.token,
             [op](const HttpResponse& r) {
                 if (!r.Ok()) return op->Fail(Reason(r));
                 try {
                     op->Succeed(CloudDocumentFromJson(Json::parse(r.body).at("doc")));
                 } catch (const std::exception& e) {
                     op->Fail(std::string("unreadable answer: ") + e.what());
                 }
             });
        return op;
    }

    CloudOp<std::string> Add(const std::string& collection, CloudDocument fields) override {
        auto op = std::make_shared<CloudOperation<std::string>>();
        if (!SignedInOr(op)) return op;
        Json body = {{"fields", CloudDocumentToJson(fields)}};
        Send("POST", "/v1/docs/" + UrlEncode(collection), body.dump(), _user.token,
             [op](const HttpResponse& r) {
                 auto j = Json::parse(r.body, nullptr, false);
                 // A good status without a text id still counts as failed. The parse does not
                 // throw, so no try block is needed.
                 if (!r.Ok() || !j.is_object() || !j.contains("id") || !j["id"].is_string())
                     return op->Fail(Reason(r));
                 op->Succeed(j["id"].get<std::string>());
             });
        return op;
    }

    CloudOp<CloudTime> ServerTime() override {
        auto op = std::make_shared<CloudOperation<CloudTime>>();
        // Sent without a token and without asking SignedInOr, so it works before any sign-in.
        Send("GET", "/v1/time", {}, {}, [op](const HttpResponse& r) {
            auto j = Json::parse(r.body, nullptr, false);
            if (!r.Ok() || !j.is_object() || !j.contains("time") || !j["time"].is_number_integer())
                return op->Fail(Reason(r));
            op->Succeed(CloudTime{j["time"].get<std::int64_t>()});
        });
        return op;
    }

    CloudOp<bool> LogEvents(std::vector<CloudEvent> events) override {
        auto op = std::make_shared<CloudOperation<bool>>();
        if (!SignedInOr(op)) return op;
        Json list = Json::array();
        for (auto& e : events) {
            Json j = {{"name", e.name}};
            // Empty parts are left out: an event with just a name travels as {"name":"start"}.
            if (!e.param.empty()) j["param"] = e.param;
            if (!e.value.empty()) j["value"] = e.value;
            list.push_back(std::move(j));
        }
        Send("POST", "/v1/events", Json{{"events", list}}.dump(), _user.token, [op](const HttpResponse& r) {
            if (!r.Ok()) return op->Fail(Reason(r));
            op->Succeed(true);
        });
        return op;
    }

    void Poll() override {
        // Completions may send follow-up requests, which land in _pending for a later Poll.
        auto now = std::exchange(_pending, {});
        // Requests still running go back into _pending for the next turn. Looping over _pending
        // itself would break, because a push_back can move its elements.
        for (auto& p : now) {
            if (p.http->IsDone())
                p.done(p.http->Response());
            else
                _pending.push_back(std::move(p));
        }
        // Runs last, so a failure queued by one of the callbacks above is still answered in this
        // same Poll.
        _done.Run();
    }

  private:
    struct Pending {
        std::shared_ptr<HttpOperation> http;
        std::function<void(const HttpResponse&)> done;
    };

    void Send(const char* method, const std::string& path, std::string body, const std::string& token,
              std::function<void(const HttpResponse&)> done) {
        HttpRequest r{
            .method = method, .url = _base + path, .body = std::move(body), .timeoutSeconds = _timeout};
        if (!token.empty()) r.headers.push_back({"Authorization", "Bearer " + token});
        // A request other than GET carries a JSON body, "{}" when the caller gave none. A GET with
        // no body gets no content type.
        if (!r.body.empty() || r.method != "GET") {
            if (r.body.empty()) r.body = "{}";
            r.headers.push_back({"Content-Type", "application/json"});
        }
        if (_base.empty()) {  // no server configured: a prompt failure in the next Poll
            // done is not called directly, because the public method that led here has yet to
            // return its operation, which must still be undone at that point.
            _done.Queue(
                [done = std::move(done)] { done(HttpResponse{.error = "no cloud server configured"}); });
            return;
        }
        _pending.push_back({HttpSend(std::move(r)), std::move(done)});
    }

    void NewUser(const CloudOp<std::string>& op) {
        Send("POST", "/v1/signin", "{}", {}, [this, op](const HttpResponse& r) {
            auto j = Json::parse(r.body, nullptr, false);
            if (!r.Ok() || !j.is_object() || !j.contains("uid") || !j.contains("token"))
                return op->Fail(Reason(r));
            CloudCredentials fresh{j.value("uid", ""), j.value("token", "")};
            // Kept before success is reported, so the next start can load this user instead of
            // making another. Without a save function the user lasts as long as this store.
            if (_creds.save) _creds.save(fresh);
            SignedIn(fresh);
            op->Succeed(fresh.uid);
        });
    }
    void SignedIn(CloudCredentials c) { _user = std::move(c); }

    // The token decides, not the uid. On false the failure is already queued for a coming Poll,
    // and the caller returns op without sending anything.
    template <typename T>
    bool SignedInOr(const CloudOp<T>& op) {
        if (!_user.token.empty()) return true;
        _done.Queue([op] { op->Fail("not signed in"); });
        return false;
    }

    std::string _base;
    CloudCredentialStore _creds;
    double _timeout;
    CloudCredentials _user;
    // Filled by Get, one code per user; a code read later for the same user replaces the earlier
    // one.
    std::map<std::string, std::string> _codeFor;  // user id -> the transfer code read for it
    std::vector<Pending> _pending;
    CloudCompletions _done;
};

}  // namespace

std::unique_ptr<CloudStore> MakeHttpCloudStore(std::string baseUrl, CloudCredentialStore credentials,
                                               double timeoutSeconds) {
    return std::make_unique<HttpCloudStore>(std::move(baseUrl), std::move(credentials), timeoutSeconds);
}

}  // namespace engine

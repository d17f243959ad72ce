/*
 * Answers the HTTP API for player documents, transfer codes, events and spreadsheets on top of a
 * Backend. InstallRoutes passes requests to Service::Dispatch, which builds a Handling for that
 * one request; its Route picks a handler by path and method. A handler settles who is asking,
 * either a player by token or the operator by credential, checks the input and then calls the
 * backend. Refusals are thrown and become error answers in Route, so the checks must come before
 * the write; the counters of failed code look-ups are the exception, being written although the
 * request is refused. Requests share just the backend and the configuration.
 */
#include "Service.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <strings.h>
#include <chrono>
#include <cstdio>

#include "AnalyticsPage.h"
#include "Backend.h"
#include "Crypto.h"
#include "MergeBody.h"
#include "platform/cloud/CloudJson.h"

namespace server {
namespace {

using Json = nlohmann::json;
using engine::CloudDocument;
using engine::CloudValue;

constexpr std::size_t kIdLength = 28;    // user ids
constexpr std::size_t kCodeLength = 20;  // transfer codes: 62^20, about 2^119
constexpr std::size_t kMaxName = 128;    // sheet, collection and event names

// Wall-clock time since 1970, so it can step back when the system clock is set.
std::int64_t NowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// A refusal: the status and the short reason the client sees. Nothing has been written when one is thrown.
struct Refusal {
    int status;
    std::string reason;
};

ServiceResponse Answer(int status, const Json& body) {
    return {status, body.dump()};
}
// A document's stored text as the answer to a read or a merge.
ServiceResponse DocAnswer(const std::string& text) {
    // The stored text is already JSON and is pasted in unparsed: {"a":1} becomes {"doc":{"a":1}}.
    // Text that is not valid JSON would break the whole answer.
    return {200, "{\"doc\":" + text + "}"};
}

// ASCII ranges are spelled out because the library's isalnum depends on the locale.
bool IsAlnum(const std::string& s, std::size_t minLen, std::size_t maxLen) {
    if (s.size() < minLen || s.size() > maxLen) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

Json ParseBody(const ServiceRequest& req) {
    // With exceptions off, bad input comes back as a discarded value, which is tested first so
    // that broken JSON and a non-object get different reasons.
    Json j = Json::parse(req.body, nullptr, false);
    if (j.is_discarded()) throw Refusal{400, "malformed JSON"};
    if (!j.is_object()) throw Refusal{400, "the body must be a JSON object"};
    return j;
}

std::string TextMember(const Json& j, const char* name, bool required, std::size_t maxLen) {
    auto it = j.find(name);
    // null counts as absent. A required member may still be "", so callers that need content check
    // for empty themselves. maxLen counts bytes, not characters.
    if (it == j.end() || it->is_null()) {
        if (required) throw Refusal{400, std::string("missing ") + name};
        return {};
    }
    if (!it->is_string()) throw Refusal{400, std::string(name) + " must be text"};
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() > maxLen) throw Refusal{400, std::string(name) + " is too long"};
    return s;
}

CloudDocument Fields(const Json& body) {
    auto it = body.find("fields");
    if (it == body.end()) throw Refusal{400, "missing fields"};
    // The converter's error says which value was wrong; passed on as a 400, it tells the client
    // what to correct instead of ending as a 500.
    try {
        return engine::CloudDocumentFromJson(*it);
    } catch (const engine::CloudJsonError& e) {
        throw Refusal{400, std::string("fields: ") + e.what()};
    }
}

// Cells of a row sent as one text: tab-separated, with the optional tab before the first and after the
// last cell the game writes.
std::vector<std::string> SplitRow(std::string text) {
    // Empty text gives no cells, which is how a missing title reaches AppendRow as "no title". One
    // tab is cut at each end, no more: "\ta\t\t" gives "a" and an empty cell, and a lone tab gives
    // one empty cell.
    if (text.empty()) return {};
    if (text.front() == '\t') text.erase(0, 1);
    if (!text.empty() && text.back() == '\t') text.pop_back();
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        auto tab = text.find('\t', start);
        // After the last tab, the count computed from npos is larger than what is left, and substr
        // stops at the end of the text.
        cells.push_back(text.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return cells;
}

// Keeps empty parts and returns at least one: "a//b" gives "a", "" and "b", and empty text gives
// one empty part. Segments relies on this to notice doubled slashes.
std::vector<std::string> SplitList(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto at = text.find(sep, start);
        out.push_back(text.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

// Text from the query or a plain body: stored and later written into JSON, so it must be UTF-8.
bool IsUtf8(const std::string& text) {
    try {
        (void)Json(text).dump();  // the JSON writer refuses bytes that are not UTF-8
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}
void RequireUtf8(std::initializer_list<const std::string*> texts) {
    // Meant for query values and plain bodies; JSON bodies need no such check, as the parser
    // already refuses text that is not UTF-8.
    for (const std::string* t : texts)
        if (!IsUtf8(*t)) throw Refusal{400, "the request's text is not UTF-8"};
}

// A cell as one line of the download: line breaks written as the spreadsheets' <br>.
std::string OneLine(const std::string& cell) {
    std::string out;
    // Tab and line break separate cells and rows in the download, so neither may remain inside a
    // cell. Dropping '\r' keeps a Windows line break from leaving a stray character: "a\r\nb\tc"
    // becomes "a<br>b c".
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\r') continue;
        if (cell[i] == '\n')
            out += "<br>";
        else if (cell[i] == '\t')
            out += ' ';
        else
            out += cell[i];
    }
    return out;
}

// One request being answered.
class Handling {
  public:
    // Keeps references to its arguments, so it must not outlive the Dispatch call that makes it.
    Handling(Backend& db, const ServiceConfig& cfg, const ServiceRequest& req)
        : _db(db), _cfg(cfg), req(req) {}

    ServiceResponse Route() {
        // Checked here too, so the limit also holds for a request given straight to Dispatch,
        // before anything is parsed.
        if (req.body.size() > _cfg.maxBodyBytes) return Answer(413, {{"error", "body too large"}});
        const std::string method = req.method == "HEAD" ? "GET" : req.method;
        const std::vector<std::string> at = Segments(req.path);
        // Each known path with the methods it takes; a known path asked with another method answers 405.
        auto is = [&](std::initializer_list<const char*> parts) {
            if (at.size() != parts.size()) return false;
            std::size_t i = 0;
            for (const char* p : parts) {
                // '*' accepts any segment, but the number of segments must agree:
                // /v1/docs/Release/x matches the rows with two stars and not the one for POST.
                if (*p != '*' && at[i] != p) return false;
                ++i;
            }
            return true;
        };
        struct Route {
            bool matches;
            const char* method;
            ServiceResponse (Handling::*handle)();
        };
        const Route routes[] = {
            {is({"v1", "signin"}), "POST", &Handling::SignIn},
            {is({"v1", "me"}), "GET", &Handling::Me},
            {is({"v1", "time"}), "GET", &Handling::Time},
            {is({"v1", "docs", "*", "*"}), "GET", &Handling::GetDoc},
            {is({"v1", "docs", "*", "*"}), "PATCH", &Handling::Merge},
            {is({"v1", "docs", "*"}), "POST", &Handling::Add},
            {is({"v1", "events"}), "POST", &Handling::Events},
            {is({"gss"}), "GET", &Handling::SheetGet},
            {is({"gss"}), "POST", &Handling::SheetPost},
            {is({"gss"}), "PUT", &Handling::SheetPut},
            {is({"analytics"}), "GET", &Handling::Page},
            {is({"healthz"}), "GET", &Handling::Health},
        };
        bool known = false;
        // A wrong method does not end the search, since a path can have several rows: PATCH on
        // /v1/docs/Release/x passes over the GET row and is served by the next. DELETE finds no
        // row but leaves known set, hence 405 and not 404.
        for (const Route& r : routes) {
            if (!r.matches) continue;
            known = true;
            if (method != r.method) continue;
            // Handlers index _at without checking; the matched pattern guarantees the length, four
            // segments where _at[3] is read.
            _at = at;
            try {
                return (this->*r.handle)();
            } catch (const Refusal& refusal) {
                return Answer(refusal.status, {{"error", refusal.reason}});
            } catch (const BackendError& e) {
                // The details go to the server's log, while the client gets a fixed text that
                // reveals nothing about the storage.
                std::fprintf(stderr, "slumride-server: %s\n", e.what());
                return Answer(503, {{"error", "storage unavailable"}});
            } catch (const std::exception& e) {
                std::fprintf(stderr, "slumride-server: %s\n", e.what());
                return Answer(500, {{"error", "internal error"}});
            }
        }
        return known ? Answer(405, {{"error", "method not allowed"}})
                     : Answer(404, {{"error", "unknown path"}});
    }

  private:
    // The path's segments; none when it has an empty one (a doubled or trailing slash matches nothing).
    static std::vector<std::string> Segments(const std::string& path) {
        // "/v1/time" gives "v1" and "time". "/" and "/v1/time/" contain an empty segment, give
        // none and so end in 404.
        if (path.empty() || path[0] != '/') return {};
        std::vector<std::string> out = SplitList(path.substr(1), '/');
        for (auto& s : out)
            if (s.empty()) return {};
        return out;
    }

    // --- who is asking
    std::string User() {
        const std::string auth = req.Header("Authorization");
        if (!auth.starts_with("Bearer ")) throw Refusal{401, "missing token"};
        // The database holds hashes of tokens, as stored by SignIn, so the token sent is hashed
        // the same way before the look-up.
        auto uid = _db.UserForToken(Sha256Hex(auth.substr(7)));
        if (!uid) throw Refusal{401, "unknown token"};
        return *uid;
    }
    bool IsOperator() const {
        // With no operator token configured nobody is the operator, whatever was sent.
        if (_cfg.operatorToken.empty()) return false;
        const std::string auth = req.Header("Authorization");
        std::string given;
        if (auth.starts_with("Bearer ")) given = auth.substr(7);
        if (auth.starts_with("Basic ")) {
            std::string pair = Base64Decode(auth.substr(6));
            // Of a Basic credential just the password counts; the user name is ignored. Cutting at
            // the first colon lets the password contain more of them: "me:a:b" gives "a:b".
            auto colon = pair.find(':');
            if (colon != std::string::npos) given = pair.substr(colon + 1);
        }
        return !given.empty() && SameSecret(given, _cfg.operatorToken);
    }
    void RequireOperator() const {
        // 403 when no credential could ever succeed, 401 when the right one would.
        if (_cfg.operatorToken.empty()) throw Refusal{403, "no operator credential configured"};
        if (!IsOperator()) throw Refusal{401, "operator credential required"};
    }

    // --- transfer codes: every failed look-up counts against the token and the address
    std::int64_t Window() const { return NowMicros() / 1000000 / _cfg.failureWindowSeconds; }
    struct Code {
        std::string owner, text;  // the user it names; the code document's text
    };
    // What a code names, or none; refuses with 429 once either counter is past its limit.
    std::optional<Code> ResolveCode(const std::string& code, const std::string& uid) {
        // Time is cut into fixed windows by whole division: with 600 seconds, seconds 1200 to 1799
        // are all window 2, and counting starts afresh at 1800. The number is taken once so that
        // checking and counting use the same window.
        const auto w = Window();
        // The prefixes keep user ids and addresses apart, as both share one set of counters.
        const std::string byToken = "t:" + uid, byAddress = "a:" + req.remoteAddr;
        // Tested before the look-up, so past the limit even a correct code is refused. With a
        // limit of 10, ten failures are allowed and the next look-up gets 429.
        if (_db.Failures(byToken, w) >= _cfg.failuresPerToken ||
            _db.Failures(byAddress, w) >= _cfg.failuresPerAddress)
            throw Refusal{429, "too many failed code look-ups; try again later"};
        // A code of the wrong shape never reaches the documents but still counts as a failure
        // below. The upper bound leaves room for codes longer than those Add makes.
        if (IsAlnum(code, kCodeLength, 64))
            if (auto text = _db.GetDoc(kCodeCollection, code)) {
                const Json doc = Json::parse(*text, nullptr, false);
                // A stored text is a tagged pair, so the owner reads "UserID": ["s", "<uid>"].
                // contains has to come first, because [] on a const object requires the key to
                // exist.
                const Json* owner = doc.is_object() && doc.contains("UserID") ? &doc["UserID"] : nullptr;
                if (owner && owner->is_array() && owner->size() == 2 && (*owner)[0] == "s" &&
                    (*owner)[1].is_string())
                    return Code{(*owner)[1].get<std::string>(), *text};
            }
        // Reached for a malformed code, an unknown one and a document without a usable owner. A
        // successful look-up returns earlier and leaves the counters as they are.
        _db.AddFailure(byToken, w);
        _db.AddFailure(byAddress, w);
        return std::nullopt;
    }

    // --- handlers
    ServiceResponse SignIn() {
        // CreateUser refuses an id or token hash already in use, so each attempt draws both anew.
        // The token is given out in this answer and can't be shown again, as just its hash is
        // stored.
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::string uid = RandomAlnum(kIdLength), token = RandomToken();
            if (_db.CreateUser(uid, Sha256Hex(token), NowMicros()))
                return Answer(201, {{"uid", uid}, {"token", token}});
        }
        throw BackendError("no free user id");
    }
    ServiceResponse Me() { return Answer(200, {{"uid", User()}}); }
    // Needs no token and touches no storage, like Health.
    ServiceResponse Time() { return Answer(200, {{"time", NowMicros()}}); }
    ServiceResponse Health() { return {200, "ok", "text/plain"}; }

    static void CheckCollection(const std::string& c) {
        if (!IsUserCollection(c) && c != kCodeCollection) throw Refusal{404, "unknown collection"};
    }

    ServiceResponse GetDoc() {
        // User() runs first, so a request without a valid token gets 401 before it learns anything
        // about the path. collection and id are references into _at, not copies.
        const std::string uid = User(), &collection = _at[2], &id = _at[3];
        CheckCollection(collection);
        // Here the id is the code itself. It goes through ResolveCode and not straight to the
        // backend, so that guesses are counted and limited.
        if (collection == kCodeCollection) {
            auto code = ResolveCode(id, uid);
            if (!code) throw Refusal{404, "no such code"};
            return DocAnswer(code->text);
        }
        // A player reads their own document without a code; anyone else's needs one that names
        // exactly this id.
        if (id != uid) {
            const std::string code = req.Param("code");
            if (code.empty()) throw Refusal{403, "another player's document needs its transfer code"};
            auto named = ResolveCode(code, uid);
            if (!named) throw Refusal{404, "no such code"};
            if (named->owner != id) throw Refusal{403, "the code names another document"};
        }
        auto text = _db.GetDoc(collection, id);
        if (!text) throw Refusal{404, "no such document"};
        return DocAnswer(*text);
    }

    ServiceResponse Merge() {
        const std::string uid = User(), &collection = _at[2], &id = _at[3];
        CheckCollection(collection);
        // CheckCollection lets the code collection through, so it is refused here: a code document
        // is never changed by a merge.
        if (!IsUserCollection(collection) || id != uid)
            throw Refusal{403, "only your own document can be written"};
        MergeBody body;
        try {
            body = ReadMergeBody(req.body);
        } catch (const MergeBodyError& e) {
            throw Refusal{400, e.what()};
        }
        // The time is the server's own, not one sent by the client, and the answer is the whole
        // document after the merge.
        return DocAnswer(
            _db.MergeDoc(collection, id, body.fields, body.replace, engine::CloudTime{NowMicros()}));
    }

    ServiceResponse Add() {
        const std::string uid = User(), &collection = _at[2];
        CheckCollection(collection);
        if (collection != kCodeCollection) throw Refusal{403, "documents here are named by their user"};
        CloudDocument fields = Fields(ParseBody(req));
        const CloudValue* owner = fields.count("UserID") ? &fields.at("UserID") : nullptr;
        // The size is checked as well as the field, so nothing else can be stored along with the
        // owner. AsString must be non-null before the comparison below reads through it.
        if (fields.size() != 1 || !owner || !owner->AsString())
            throw Refusal{400, "a code document holds exactly the text field UserID"};
        if (*owner->AsString() != uid) throw Refusal{403, "a code may only name your own document"};
        // InsertDoc returns false instead of overwriting when the code exists, so a clash leads to
        // a new draw and never changes whom an old code names.
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::string code = RandomAlnum(kCodeLength);
            if (_db.InsertDoc(collection, code, fields)) return Answer(201, {{"id", code}});
        }
        throw BackendError("no free code");
    }

    ServiceResponse Events() {
        const std::string uid = User();
        const Json body = ParseBody(req);
        auto it = body.find("events");
        if (it == body.end() || !it->is_array()) throw Refusal{400, "events must be a list"};
        if (it->size() > _cfg.maxEventsPerBatch) throw Refusal{400, "too many events in one batch"};
        // The events are collected first and stored in one call, so one bad event refuses the
        // batch with nothing written.
        std::vector<StoredEvent> events;
        // One time for the whole batch.
        const auto now = NowMicros();
        for (auto& e : *it) {
            if (!e.is_object()) throw Refusal{400, "an event must be an object"};
            StoredEvent s{
                uid, TextMember(e, "name", true, kMaxName), TextMember(e, "param", false, kMaxName), {}, now};
            if (s.name.empty()) throw Refusal{400, "an event needs a name"};
            // A missing or null value stays empty and an integer becomes text, 42 as "42".
            // Anything else goes through TextMember, which refuses values such as 1.5 or true.
            if (auto v = e.find("value"); v != e.end() && !v->is_null()) {
                if (v->is_number_integer())
                    s.value = std::to_string(v->get<std::int64_t>());
                else
                    s.value = TextMember(e, "value", false, 1024);
            }
            events.push_back(std::move(s));
        }
        _db.AddEvents(events);
        return Answer(200, {{"stored", events.size()}});
    }

    // --- the spreadsheet endpoint
    ServiceResponse SheetGet() {
        const std::string ssid = req.Param("ssID"), sheets = req.Param("sheet");
        if (ssid.empty() || sheets.empty()) throw Refusal{400, "ssID and sheet are required"};
        RequireUtf8({&ssid, &sheets});
        // Reading asks for the credential on the analytics workbook alone, the reverse of
        // SheetPost, where that is the one workbook open without it.
        if (ssid == _cfg.analyticsSsid) RequireOperator();
        // A row is the sheet's name, then its cells, each followed by a tab: sheet "S" with "a"
        // and "b" gives "[[[S\ta\tb\t]]]". When there are no rows the answer is "[[[]]]".
        std::string out = "[[[";
        for (const std::string& sheet : SplitList(sheets, ',')) {
            for (auto& row : _db.Rows(ssid, sheet)) {
                out += OneLine(sheet);
                for (auto& c : row.cells) out += "\t" + OneLine(c);
                out += "\t\n";  // the trailing cell the reader drops
            }
        }
        // out starts with the brackets, so back() always has a character; the line break goes
        // after the last row alone.
        if (out.back() == '\n') out.pop_back();
        out += "]]]";
        return {200, std::move(out), "text/plain; charset=utf-8"};
    }

    ServiceResponse SheetPost() {
        const Json body = ParseBody(req);
        const std::string ssid = TextMember(body, "ssID", true, kMaxName),
                          sheet = TextMember(body, "sheet", true, kMaxName);
        const std::string data = TextMember(body, "data", true, _cfg.maxBodyBytes);
        const std::string title = TextMember(body, "title", false, _cfg.maxBodyBytes);
        // These two are checked for type and length, and their values are not used.
        TextMember(body, "cell", false, kMaxName);
        TextMember(body, "option", false, kMaxName);
        if (ssid.empty() || sheet.empty()) throw Refusal{400, "ssID and sheet must not be empty"};
        // The game appends to the analytics sheet only; every other workbook is the operators'.
        if (ssid != _cfg.analyticsSsid) RequireOperator();
        // A missing title splits into no cells, and AppendRow then adds no title row.
        _db.AppendRow(ssid, sheet, SplitRow(title), SplitRow(data), NowMicros());
        return Answer(200, {{"result", "ok"}});
    }

    ServiceResponse SheetPut() {
        RequireOperator();
        const std::string ssid = req.Param("ssID"), sheet = req.Param("sheet");
        if (ssid.empty() || sheet.empty() || ssid.size() > kMaxName || sheet.size() > kMaxName)
            throw Refusal{400, "ssID and sheet are required"};
        RequireUtf8({&ssid, &sheet, &req.body});
        std::vector<std::vector<std::string>> rows;
        // The body is plain text, a line per row. Each line is copied so that the '\r' of a
        // Windows line break can be cut. Blank lines are skipped, so an empty body empties the
        // sheet.
        for (std::string line : SplitList(req.body, '\n')) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            // Unlike SplitRow, this keeps outer tabs as empty cells: "\ta" gives "" and "a".
            rows.push_back(SplitList(line, '\t'));
        }
        _db.ReplaceSheet(ssid, sheet, rows, NowMicros());
        return Answer(200, {{"rows", rows.size()}});
    }

    ServiceResponse Page() {
        // Repeats the checks of RequireOperator because a thrown Refusal carries no headers, and
        // the 401 here needs WWW-Authenticate. The browser then sends a Basic credential, which
        // IsOperator accepts.
        if (_cfg.operatorToken.empty() || !IsOperator()) {
            ServiceResponse refused = _cfg.operatorToken.empty()
                                          ? Answer(403, {{"error", "no operator credential configured"}})
                                          : Answer(401, {{"error", "operator credential required"}});
            // A browser asks for the credential when told how.
            if (!_cfg.operatorToken.empty())
                refused.headers.push_back(
                    {"WWW-Authenticate", "Basic realm=\"slumride analytics\", charset=\"UTF-8\""});
            return refused;
        }
        ServiceResponse page{200, RenderAnalyticsPage(_db, _cfg.analyticsSsid), "text/html; charset=utf-8"};
        // Keeps the operator's figures out of browser and proxy caches.
        page.headers.push_back({"Cache-Control", "no-store"});
        return page;
    }

    Backend& _db;
    const ServiceConfig& _cfg;
    const ServiceRequest& req;
    // The path's segments, set by Route just before it calls a handler.
    std::vector<std::string> _at;
};

}  // namespace

// Collections whose documents are named by their user's id; the match is exact, including case.
bool IsUserCollection(const std::string& collection) {
    return collection == "Release" || collection == "Debug";
}

std::string ServiceRequest::Header(std::string_view name) const {
    // HTTP header names ignore case. The lengths are compared first, because strncasecmp over
    // k.size() characters alone would accept a name that is merely a prefix. The first match wins.
    for (auto& [k, v] : headers)
        if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
    return {};
}

std::string ServiceRequest::Param(const std::string& name) const {
    // An absent parameter and an empty one look the same to the handlers, which refuse both where
    // a value is required.
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

// The backend is kept by reference and must outlive the service; the configuration is the
// service's own.
Service::Service(Backend& backend, ServiceConfig config) : _db(backend), _cfg(std::move(config)) {}

// The state of a request lives in its Handling, so several server threads can share one service as
// long as the backend allows simultaneous calls.
ServiceResponse Service::Dispatch(const ServiceRequest& request) const {
    return Handling(_db, _cfg, request).Route();
}

void InstallRoutes(httplib::Server& http, Backend& backend, const ServiceConfig& config) {
    // The handlers share the service, so it lives as long as the server holds them.
    auto service = std::make_shared<const Service>(backend, config);
    http.set_payload_max_length(config.maxBodyBytes);  // refused before the body is read
    auto carry = [service](const httplib::Request& req, httplib::Response& res) {
        // Copies the request into the service's own type, which keeps the handlers free of the
        // HTTP library.
        ServiceRequest call{req.method, req.path,       req.params, {req.headers.begin(), req.headers.end()},
                            req.body,   req.remote_addr};
        ServiceResponse answer = service->Dispatch(call);
        res.status = answer.status;
        for (auto& [k, v] : answer.headers) res.set_header(k, v);
        res.set_content(std::move(answer.body), answer.contentType);
    };
    // Matches every path, so that unknown paths and wrong methods are judged by Route and answered
    // in its JSON form.
    const char* any = "/.*";
    http.Get(any, carry);
    http.Post(any, carry);
    http.Put(any, carry);
    http.Patch(any, carry);
    http.Delete(any, carry);
    http.Options(any, carry);
    // What the HTTP server refuses itself (an oversized body, a request it cannot read).
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library calls this for any error status, including those Route has answered; these
        // already have a body, which must stay.
        if (!res.body.empty()) return;
        const char* reason = res.status == 404   ? "unknown path"
                             : res.status == 413 ? "body too large"
                             : res.status == 405 ? "method not allowed"
                                                 : "bad request";
        res.set_content(Json{{"error", reason}}.dump(), "application/json");
    });
}

}  // namespace server

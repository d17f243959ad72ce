#include "Service.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <regex>

#include "AnalyticsPage.h"
#include "Backend.h"
#include "Crypto.h"
#include "platform/cloud/CloudJson.h"

namespace server {
namespace {

using Json = nlohmann::json;
using engine::CloudDocument;
using engine::CloudValue;

constexpr std::size_t kIdLength = 28;    // user ids
constexpr std::size_t kCodeLength = 20;  // transfer codes: 62^20, about 2^119
constexpr std::size_t kMaxName = 128;    // sheet, collection and event names

std::int64_t NowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// A refusal: the status and the short reason the client sees. Nothing has been written when one is thrown.
struct Refusal {
    int status;
    std::string reason;
};

void Answer(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

bool IsAlnum(const std::string& s, std::size_t minLen, std::size_t maxLen) {
    if (s.size() < minLen || s.size() > maxLen) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

Json ParseBody(const httplib::Request& req) {
    Json j = Json::parse(req.body, nullptr, false);
    if (j.is_discarded()) throw Refusal{400, "malformed JSON"};
    if (!j.is_object()) throw Refusal{400, "the body must be a JSON object"};
    return j;
}

std::string TextMember(const Json& j, const char* name, bool required, std::size_t maxLen) {
    auto it = j.find(name);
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
    try {
        return engine::CloudDocumentFromJson(*it);
    } catch (const engine::CloudJsonError& e) {
        throw Refusal{400, std::string("fields: ") + e.what()};
    }
}

// Cells of a row sent as one text: tab-separated, with the optional tab before the first and after the
// last cell the game writes.
std::vector<std::string> SplitRow(std::string text) {
    if (text.empty()) return {};
    if (text.front() == '\t') text.erase(0, 1);
    if (!text.empty() && text.back() == '\t') text.pop_back();
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        auto tab = text.find('\t', start);
        cells.push_back(text.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return cells;
}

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

// A cell as one line of the download: line breaks written as the spreadsheets' <br>.
std::string OneLine(const std::string& cell) {
    std::string out;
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

class Service {
  public:
    Service(Backend& backend, const ServiceConfig& config) : _db(backend), _cfg(config) {}

    void Install(httplib::Server& http, const std::shared_ptr<Service>& self) {
        _self = self;
        http.set_payload_max_length(_cfg.maxBodyBytes);
        http.Post("/v1/signin", Wrap([this](auto& req, auto& res) { SignIn(req, res); }));
        http.Get("/v1/me", Wrap([this](auto& req, auto& res) { Answer(res, 200, {{"uid", User(req)}}); }));
        http.Get("/v1/time", Wrap([](auto&, auto& res) { Answer(res, 200, {{"time", NowMicros()}}); }));
        http.Get(R"(/v1/docs/([^/]+)/([^/]+))", Wrap([this](auto& req, auto& res) { GetDoc(req, res); }));
        http.Patch(R"(/v1/docs/([^/]+)/([^/]+))", Wrap([this](auto& req, auto& res) { Merge(req, res); }));
        http.Post(R"(/v1/docs/([^/]+))", Wrap([this](auto& req, auto& res) { Add(req, res); }));
        http.Post("/v1/events", Wrap([this](auto& req, auto& res) { Events(req, res); }));
        http.Get("/gss", Wrap([this](auto& req, auto& res) { SheetGet(req, res); }));
        http.Post("/gss", Wrap([this](auto& req, auto& res) { SheetPost(req, res); }));
        http.Put("/gss", Wrap([this](auto& req, auto& res) { SheetPut(req, res); }));
        http.Get("/analytics", Wrap([this](auto& req, auto& res) { Page(req, res); }));
        http.Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/plain");
        });
        http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return;
            const char* reason = res.status == 404   ? "unknown path"
                                 : res.status == 413 ? "body too large"
                                 : res.status == 405 ? "method not allowed"
                                                     : "bad request";
            Answer(res, res.status, {{"error", reason}});
        });
    }

  private:
    template <typename F>
    httplib::Server::Handler Wrap(F f) {
        return [self = _self.lock(), f](const httplib::Request& req, httplib::Response& res) {
            try {
                f(req, res);
            } catch (const Refusal& r) {
                Answer(res, r.status, {{"error", r.reason}});
            } catch (const BackendError& e) {
                std::fprintf(stderr, "slumride-server: %s\n", e.what());
                Answer(res, 503, {{"error", "storage unavailable"}});
            } catch (const std::exception& e) {
                std::fprintf(stderr, "slumride-server: %s\n", e.what());
                Answer(res, 500, {{"error", "internal error"}});
            }
        };
    }

    // --- who is asking
    std::string User(const httplib::Request& req) {
        const std::string auth = req.get_header_value("Authorization");
        if (!auth.starts_with("Bearer ")) throw Refusal{401, "missing token"};
        auto uid = _db.UserForToken(Sha256Hex(auth.substr(7)));
        if (!uid) throw Refusal{401, "unknown token"};
        return *uid;
    }
    bool IsOperator(const httplib::Request& req) const {
        if (_cfg.operatorToken.empty()) return false;
        const std::string auth = req.get_header_value("Authorization");
        std::string given;
        if (auth.starts_with("Bearer ")) given = auth.substr(7);
        if (auth.starts_with("Basic ")) {
            std::string pair = Base64Decode(auth.substr(6));
            auto colon = pair.find(':');
            if (colon != std::string::npos) given = pair.substr(colon + 1);
        }
        return !given.empty() && SameSecret(given, _cfg.operatorToken);
    }
    void RequireOperator(const httplib::Request& req) const {
        if (_cfg.operatorToken.empty()) throw Refusal{403, "no operator credential configured"};
        if (!IsOperator(req)) throw Refusal{401, "operator credential required"};
    }

    // --- transfer codes: every failed look-up counts against the token and the address
    std::int64_t Window() const { return NowMicros() / 1000000 / _cfg.failureWindowSeconds; }
    // The user a code names, or none; refuses with 429 once either counter is past its limit.
    std::optional<std::string> ResolveCode(const std::string& code, const std::string& uid,
                                           const httplib::Request& req) {
        const auto w = Window();
        const std::string byToken = "t:" + uid, byAddress = "a:" + req.remote_addr;
        if (_db.Failures(byToken, w) >= _cfg.failuresPerToken ||
            _db.Failures(byAddress, w) >= _cfg.failuresPerAddress)
            throw Refusal{429, "too many failed code look-ups; try again later"};
        if (IsAlnum(code, kCodeLength, 64))
            if (auto doc = _db.GetDoc(kCodeCollection, code)) {
                const auto* owner = doc->count("UserID") ? doc->at("UserID").AsString() : nullptr;
                if (owner) return *owner;
            }
        _db.AddFailure(byToken, w);
        _db.AddFailure(byAddress, w);
        return std::nullopt;
    }

    // --- handlers
    void SignIn(const httplib::Request&, httplib::Response& res) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::string uid = RandomAlnum(kIdLength), token = RandomToken();
            if (_db.CreateUser(uid, Sha256Hex(token), NowMicros())) {
                Answer(res, 201, {{"uid", uid}, {"token", token}});
                return;
            }
        }
        throw BackendError("no free user id");
    }

    static void CheckCollection(const std::string& c) {
        if (!IsUserCollection(c) && c != kCodeCollection) throw Refusal{404, "unknown collection"};
    }

    void GetDoc(const httplib::Request& req, httplib::Response& res) {
        const std::string uid = User(req), collection = req.matches[1], id = req.matches[2];
        CheckCollection(collection);
        std::optional<CloudDocument> doc;
        if (collection == kCodeCollection) {
            if (!ResolveCode(id, uid, req)) throw Refusal{404, "no such code"};
            doc = _db.GetDoc(collection, id);
        } else {
            if (id != uid) {
                const std::string code = req.get_param_value("code");
                if (code.empty()) throw Refusal{403, "another player's document needs its transfer code"};
                auto owner = ResolveCode(code, uid, req);
                if (!owner) throw Refusal{404, "no such code"};
                if (*owner != id) throw Refusal{403, "the code names another document"};
            }
            doc = _db.GetDoc(collection, id);
        }
        if (!doc) throw Refusal{404, "no such document"};
        Answer(res, 200, {{"doc", engine::CloudDocumentToJson(*doc)}});
    }

    void Merge(const httplib::Request& req, httplib::Response& res) {
        const std::string uid = User(req), collection = req.matches[1], id = req.matches[2];
        CheckCollection(collection);
        if (!IsUserCollection(collection) || id != uid)
            throw Refusal{403, "only your own document can be written"};
        const Json body = ParseBody(req);
        CloudDocument fields = Fields(body);
        std::vector<std::string> replaced;
        if (auto it = body.find("replace"); it != body.end()) {
            if (!it->is_array()) throw Refusal{400, "replace must be a list of field names"};
            for (auto& n : *it) {
                if (!n.is_string()) throw Refusal{400, "replace must be a list of field names"};
                replaced.push_back(n.get<std::string>());
            }
        }
        auto doc = _db.MergeDoc(collection, id, fields, replaced, engine::CloudTime{NowMicros()});
        Answer(res, 200, {{"doc", engine::CloudDocumentToJson(doc)}});
    }

    void Add(const httplib::Request& req, httplib::Response& res) {
        const std::string uid = User(req), collection = req.matches[1];
        CheckCollection(collection);
        if (collection != kCodeCollection) throw Refusal{403, "documents here are named by their user"};
        CloudDocument fields = Fields(ParseBody(req));
        const CloudValue* owner = fields.count("UserID") ? &fields.at("UserID") : nullptr;
        if (fields.size() != 1 || !owner || !owner->AsString())
            throw Refusal{400, "a code document holds exactly the text field UserID"};
        if (*owner->AsString() != uid) throw Refusal{403, "a code may only name your own document"};
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::string code = RandomAlnum(kCodeLength);
            if (_db.InsertDoc(collection, code, fields)) {
                Answer(res, 201, {{"id", code}});
                return;
            }
        }
        throw BackendError("no free code");
    }

    void Events(const httplib::Request& req, httplib::Response& res) {
        const std::string uid = User(req);
        const Json body = ParseBody(req);
        auto it = body.find("events");
        if (it == body.end() || !it->is_array()) throw Refusal{400, "events must be a list"};
        if (it->size() > _cfg.maxEventsPerBatch) throw Refusal{400, "too many events in one batch"};
        std::vector<StoredEvent> events;
        const auto now = NowMicros();
        for (auto& e : *it) {
            if (!e.is_object()) throw Refusal{400, "an event must be an object"};
            StoredEvent s{
                uid, TextMember(e, "name", true, kMaxName), TextMember(e, "param", false, kMaxName), {}, now};
            if (s.name.empty()) throw Refusal{400, "an event needs a name"};
            if (auto v = e.find("value"); v != e.end() && !v->is_null()) {
                if (v->is_number_integer())
                    s.value = std::to_string(v->get<std::int64_t>());
                else
                    s.value = TextMember(e, "value", false, 1024);
            }
            events.push_back(std::move(s));
        }
        _db.AddEvents(events);
        Answer(res, 200, {{"stored", events.size()}});
    }

    // --- the spreadsheet endpoint
    void SheetGet(const httplib::Request& req, httplib::Response& res) {
        const std::string ssid = req.get_param_value("ssID"), sheets = req.get_param_value("sheet");
        if (ssid.empty() || sheets.empty()) throw Refusal{400, "ssID and sheet are required"};
        if (ssid == _cfg.analyticsSsid) RequireOperator(req);
        std::string out = "[[[";
        for (const std::string& sheet : SplitList(sheets, ',')) {
            for (auto& row : _db.Rows(ssid, sheet)) {
                out += OneLine(sheet);
                for (auto& c : row.cells) out += "\t" + OneLine(c);
                out += "\t\n";  // the trailing cell the reader drops
            }
        }
        if (out.back() == '\n') out.pop_back();
        out += "]]]";
        res.set_content(out, "text/plain; charset=utf-8");
    }

    void SheetPost(const httplib::Request& req, httplib::Response& res) {
        const Json body = ParseBody(req);
        const std::string ssid = TextMember(body, "ssID", true, kMaxName),
                          sheet = TextMember(body, "sheet", true, kMaxName);
        const std::string data = TextMember(body, "data", true, _cfg.maxBodyBytes);
        const std::string title = TextMember(body, "title", false, _cfg.maxBodyBytes);
        TextMember(body, "cell", false, kMaxName);
        TextMember(body, "option", false, kMaxName);
        if (ssid.empty() || sheet.empty()) throw Refusal{400, "ssID and sheet must not be empty"};
        // The game appends to the analytics sheet only; every other workbook is the operators'.
        if (ssid != _cfg.analyticsSsid) RequireOperator(req);
        _db.AppendRow(ssid, sheet, SplitRow(title), SplitRow(data), NowMicros());
        Answer(res, 200, {{"result", "ok"}});
    }

    void SheetPut(const httplib::Request& req, httplib::Response& res) {
        RequireOperator(req);
        const std::string ssid = req.get_param_value("ssID"), sheet = req.get_param_value("sheet");
        if (ssid.empty() || sheet.empty() || ssid.size() > kMaxName || sheet.size() > kMaxName)
            throw Refusal{400, "ssID and sheet are required"};
        std::vector<std::vector<std::string>> rows;
        for (std::string line : SplitList(req.body, '\n')) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            rows.push_back(SplitList(line, '\t'));
        }
        _db.ReplaceSheet(ssid, sheet, rows, NowMicros());
        Answer(res, 200, {{"rows", rows.size()}});
    }

    void Page(const httplib::Request& req, httplib::Response& res) {
        // A browser asks for the credential when told how.
        if (!_cfg.operatorToken.empty() && !IsOperator(req))
            res.set_header("WWW-Authenticate", "Basic realm=\"slumride analytics\", charset=\"UTF-8\"");
        RequireOperator(req);
        res.set_header("Cache-Control", "no-store");
        res.set_content(RenderAnalyticsPage(_db, _cfg.analyticsSsid), "text/html; charset=utf-8");
    }

    Backend& _db;
    ServiceConfig _cfg;
    std::weak_ptr<Service> _self;
};

}  // namespace

bool IsUserCollection(const std::string& collection) {
    return collection == "Release" || collection == "Debug";
}

void InstallRoutes(httplib::Server& http, Backend& backend, const ServiceConfig& config) {
    // The handlers share the service, so it lives as long as the server holds them.
    auto service = std::make_shared<Service>(backend, config);
    service->Install(http, service);
}

}  // namespace server

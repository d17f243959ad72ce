// The server's request handling in-process: up to eight requests in a row (method, path with query,
// headers, body) through the service's dispatch, on SQLite in a temporary folder. An input is requests
// separated by a line "===": first "METHOD TARGET", then "Name: value" header lines, an empty line and the
// body. "Remote-Addr:" sets the client address. In the input $UID_A $TOKEN_A $CODE_A $UID_B $TOKEN_B and
// $OP stand for the harness's two players, A's transfer code and the operator credential.
// After every request: no internal error, JSON answers parse and refusals carry a reason, a refused
// request changed no document, and a player's document changes only by a request with that player's token.
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "Backend.h"
#include "Service.h"
#include "fuzz/FuzzSupport.h"

namespace {

using Json = nlohmann::json;

// Undoes percent encoding: %41 becomes A (4 * 16 + 1 = 65). An escape that is cut short or has a
// digit that is not hexadecimal stays in the text as it is, so no input is refused here.
std::string Decoded(std::string_view s, bool plusIsSpace) {
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += plusIsSpace && s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}

// The search resumes behind the inserted value, so a value that contained its own name could not
// make the loop run forever.
std::string Replaced(std::string text, const std::map<std::string, std::string>& names) {
    for (auto& [from, to] : names)
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

server::ServiceRequest Parse(std::string_view text, const std::map<std::string, std::string>& names) {
    server::ServiceRequest r;
    r.remoteAddr = "127.0.0.1";
    // Takes the next line off the front of text and drops a trailing carriage return. Once text is
    // used up it returns an empty line, which also ends the header loop when the input has no
    // blank line.
    auto line = [&]() {
        auto nl = text.find('\n');
        std::string_view l = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        return l;
    };
    std::string_view first = line();
    auto space = first.find(' ');
    r.method = std::string(first.substr(0, space));
    // Names are replaced before the target is split and decoded, so an inserted value is read like
    // typed text. A first line without a space asks for "/".
    std::string target =
        space == std::string_view::npos ? "/" : Replaced(std::string(first.substr(space + 1)), names);
    auto q = target.find('?');
    // The query is split off before decoding, so an encoded question mark (%3F) stays part of the
    // path. A plus is a space in the query but not in the path.
    r.path = Decoded(std::string_view(target).substr(0, q), false);
    if (q != std::string::npos) {
        std::string_view query = std::string_view(target).substr(q + 1);
        while (!query.empty()) {
            auto amp = query.find('&');
            std::string_view pair = query.substr(0, amp);
            auto eq = pair.find('=');
            // A parameter without an equals sign gets an empty value: a=1&b gives a as "1" and b
            // as "".
            r.params.emplace(Decoded(pair.substr(0, eq), true), eq == std::string_view::npos
                                                                    ? std::string()
                                                                    : Decoded(pair.substr(eq + 1), true));
            query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        }
    }
    for (std::string_view l = line(); !l.empty(); l = line()) {
        auto colon = l.find(':');
        if (colon == std::string_view::npos) continue;
        std::string name(l.substr(0, colon)), value = Replaced(std::string(l.substr(colon + 1)), names);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        // The comparison is case-sensitive, and the line sets the address instead of being passed
        // on as a header.
        if (name == "Remote-Addr")
            r.remoteAddr = value;
        else
            r.headers.emplace_back(std::move(name), std::move(value));
    }
    r.body = Replaced(std::string(text), names);
    return r;
}

struct Harness {
    std::filesystem::path dir;
    std::unique_ptr<server::Backend> db;
    // Built on *db, so it must be destroyed first; declaring it after db ensures that.
    std::unique_ptr<server::Service> service;
    std::map<std::string, std::string> names;
    int inputs = 0;

    Harness() {
        // mkdtemp writes the final name over the X characters in place, so dir may be taken from
        // tmpl only after the call.
        std::string tmpl = (std::filesystem::temp_directory_path() / "fuzz-server-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        db = server::OpenSqliteBackend((dir / "cloud.sqlite").string());
        server::ServiceConfig cfg;
        cfg.operatorToken = "operator-credential-for-fuzzing";
        cfg.maxBodyBytes = 64 * 1024;
        cfg.maxEventsPerBatch = 20;
        cfg.failuresPerToken = 5;
        cfg.failuresPerAddress = 20;
        service = std::make_unique<server::Service>(*db, cfg);
        names["$OP"] = cfg.operatorToken;
        // Signs in through the service, so the service has to exist by now.
        Players();
    }
    ~Harness() {
        service.reset();
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    server::ServiceResponse Call(std::string method, std::string path, std::string token = {},
                                 std::string body = {}) {
        server::ServiceRequest r{std::move(method), std::move(path), {}, {}, std::move(body), "127.0.0.1"};
        if (!token.empty()) r.headers.push_back({"Authorization", "Bearer " + token});
        return service->Dispatch(r);
    }
    // Two fresh players (the failure limits would shut old ones out for good), A with a save and a code.
    void Players() {
        for (const char* who : {"A", "B"}) {
            auto j = Json::parse(Call("POST", "/v1/signin", {}, "{}").body);
            names[std::string("$UID_") + who] = j["uid"];
            names[std::string("$TOKEN_") + who] = j["token"];
        }
        Call("PATCH", "/v1/docs/Release/" + names["$UID_A"], names["$TOKEN_A"],
             R"({"fields":{"SaveData":["m",{"Deru":["i",5]}],"UpdateTime":["st"]},"replace":["SaveData"]})");
        // Creates the document that carries A's uid; the id in the answer becomes $CODE_A.
        auto code = Json::parse(Call("POST", "/v1/docs/SaveKeyList", names["$TOKEN_A"],
                                     R"({"fields":{"UserID":["s",")" + names["$UID_A"] + "\"]}}")
                                    .body);
        names["$CODE_A"] = code["id"];
    }
    // Reads the backend directly, past the service and its checks. A missing document reads as
    // "none", so creating or deleting one shows up as a change in the comparisons.
    std::string Doc(const std::string& collection, const std::string& id) {
        return db->GetDoc(collection, id).value_or("none");
    }
};

Harness& TheHarness() {
    static Harness* h = [] {
        FuzzEngine();  // the engine's log kept quiet
        return new Harness();
    }();
    return *h;
}

// Aborting is what makes the fuzzer record the input as a failure; the message shows at most 300
// bytes of the answer.
void Check(bool ok, const char* what, const server::ServiceRequest& r, const server::ServiceResponse& a) {
    if (ok) return;
    std::fprintf(stderr, "%s: %s %s -> %d %s\n", what, r.method.c_str(), r.path.c_str(), a.status,
                 a.body.substr(0, 300).c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness& h = TheHarness();
    // Runs before any request of this input is parsed, so the uids, tokens and code stay the same
    // for all of its requests.
    if (++h.inputs % 200 == 0) h.Players();
    std::string_view input = FuzzText(data, size);
    for (int n = 0; n < 8 && !input.empty(); ++n) {
        auto sep = input.find("\n===\n");
        const server::ServiceRequest req = Parse(input.substr(0, sep), h.names);
        // The separator is five characters long, counting the line breaks on both sides, so the
        // break before === does not belong to the body.
        input = sep == std::string_view::npos ? std::string_view() : input.substr(sep + 5);

        // Taken anew before each request, so a difference afterwards belongs to this request and
        // not to an earlier one.
        const std::string a = h.Doc("Release", h.names["$UID_A"]), b = h.Doc("Release", h.names["$UID_B"]),
                          code = h.Doc(server::kCodeCollection, h.names["$CODE_A"]);
        const server::ServiceResponse res = h.service->Dispatch(req);
        const std::string auth = req.Header("Authorization");
        // Of the server error statuses only 500 fails; others, such as 503, are allowed.
        Check(res.status >= 200 && res.status < 600 && res.status != 500, "internal error", req, res);
        if (res.contentType == "application/json") {
            const Json j = Json::parse(res.body, nullptr, false);
            Check(!j.is_discarded(), "an answer that is no JSON", req, res);
            if (res.status >= 400)
                Check(j.is_object() && j.contains("error") && j["error"].is_string() &&
                          !j["error"].get<std::string>().empty(),
                      "a refusal without a reason", req, res);
        }
        const bool refused = res.status >= 400;
        // Holds for accepted requests too: not even A's own token may change the code document.
        Check(h.Doc(server::kCodeCollection, h.names["$CODE_A"]) == code, "a code document changed", req,
              res);
        // An unchanged document passes whatever the answer was. A changed one needs a status below
        // 400 and exactly A's bearer token, so a change made with the operator credential fails as
        // well.
        Check(
            h.Doc("Release", h.names["$UID_A"]) == a || (!refused && auth == "Bearer " + h.names["$TOKEN_A"]),
            "A's document changed by a refused request or another token", req, res);
        Check(
            h.Doc("Release", h.names["$UID_B"]) == b || (!refused && auth == "Bearer " + h.names["$TOKEN_B"]),
            "B's document changed by a refused request or another token", req, res);
    }
    return 0;
}

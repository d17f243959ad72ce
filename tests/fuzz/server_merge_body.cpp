// The merge body reader that skips the JSON tree against the tree-building decoder: whatever it accepts,
// the decoder accepts too and reads as the same fields and replace list; and what the decoder accepts it
// accepts too, unless an object repeats a key (a later duplicate may replace a faulty value it refused).
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "MergeBody.h"
#include "fuzz/FuzzSupport.h"
#include "platform/cloud/CloudJson.h"

namespace {

// The body as the tree-building path reads it, or none where it refuses it.
std::optional<server::MergeBody> ThroughTheTree(std::string_view text) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("fields")) return std::nullopt;
    server::MergeBody body;
    try {
        body.fields = engine::CloudDocumentFromJson(j["fields"]);
    } catch (const engine::CloudJsonError&) {
        return std::nullopt;
    }
    if (j.contains("replace")) {
        if (!j["replace"].is_array()) return std::nullopt;
        for (auto& n : j["replace"]) {
            if (!n.is_string()) return std::nullopt;
            body.replace.push_back(n.get<std::string>());
        }
    }
    return body;
}

// Whether some object of the text names a key twice.
struct RepeatedKeys : nlohmann::json_sax<nlohmann::json> {
    std::vector<std::set<std::string>> open;
    bool repeated = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return open.emplace_back(), true; }
    bool key(string_t& k) override { return repeated = repeated || !open.back().insert(k).second, true; }
    bool end_object() override { return open.pop_back(), true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

bool RepeatsAKey(std::string_view text) {
    RepeatedKeys r;
    nlohmann::json::sax_parse(text, &r);
    return r.repeated;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = FuzzText(data, size);
    std::optional<server::MergeBody> fast;
    try {
        fast = server::ReadMergeBody(text);
    } catch (const server::MergeBodyError& e) {
        if (!*e.what()) std::abort();  // a refusal always has a reason
    }
    const auto tree = ThroughTheTree(text);
    if (!fast) {
        if (tree && !RepeatsAKey(text)) {
            std::fprintf(stderr, "the reader refused what the tree accepts\n");
            std::abort();
        }
        return 0;
    }
    if (!tree || tree->fields != fast->fields || tree->replace != fast->replace) {
        std::fprintf(stderr, "the reader accepted what the tree reads %s\n",
                     tree ? "differently" : "as a refusal");
        std::abort();
    }
    return 0;
}

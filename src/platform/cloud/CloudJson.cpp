/*
 * Converts cloud values to tagged JSON arrays and back. Writing alternates between CloudToJson and
 * CloudDocumentToJson, going one level down per nested map. Reading goes through Decode, which
 * checks the shape before it takes a value out and throws CloudJsonError on the first mismatch,
 * with the path of the field when there is one.
 */
#include "platform/cloud/CloudJson.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace engine {
namespace {

using Json = nlohmann::json;


CloudValue Decode(const Json& j, const std::string& where, int depth) {
    auto fail = [&](const char* why) { return CloudJsonError(where.empty() ? why : where + ": " + why); };
    if (depth > kCloudMaxDepth) throw fail("nested too deep");
    if (!j.is_array() || j.empty() || !j[0].is_string()) throw fail("not a tagged value");
    const std::string& tag = j[0].get_ref<const std::string&>();
    // Demands exactly one payload of the right type. It returns a reference into j, so a nested
    // map is not copied at every level.
    auto one = [&](auto check) -> const Json& {
        if (j.size() != 2 || !check(j[1])) throw fail("wrong type");
        return j[1];
    };
    if (tag == "n" || tag == "st") {
        if (j.size() != 1) throw fail("wrong type");
        if (tag == "n") return nullptr;
        return CloudServerTime{};
    }
    if (tag == "b") return one([](const Json& x) { return x.is_boolean(); }).get<bool>();
    if (tag == "i") return one([](const Json& x) { return x.is_number_integer(); }).get<std::int64_t>();
    // Whole numbers pass as well: ["d",5] reads as the double 5.0, while ["i",5.0] is refused.
    if (tag == "d") {
        // A number past the double range (1e999) parses as infinity, which JSON cannot write back.
        const double d = one([](const Json& x) { return x.is_number(); }).get<double>();
        if (!std::isfinite(d)) throw fail("number out of range");
        return d;
    }
    if (tag == "s") return one([](const Json& x) { return x.is_string(); }).get<std::string>();
    if (tag == "t")
        return CloudTime{one([](const Json& x) { return x.is_number_integer(); }).get<std::int64_t>()};
    if (tag == "m") {
        const Json& o = one([](const Json& x) { return x.is_object(); });
        // The path grows with each level, so a bad tag in field b of map a reports "a.b: unknown
        // tag".
        CloudValue::Map m;
        for (auto& [k, x] : o.items())
            m.emplace(k, Decode(x, where.empty() ? k : where + "." + k, depth + 1));
        return m;
    }
    throw fail("unknown tag");
}

}  // namespace

Json CloudToJson(const CloudValue& v) {
    if (auto* b = v.AsBool()) return Json::array({"b", *b});
    if (auto* i = v.AsInt()) return Json::array({"i", *i});
    if (auto* d = v.AsDouble()) return Json::array({"d", *d});
    if (auto* s = v.AsString()) return Json::array({"s", *s});
    if (auto* t = v.AsTime()) return Json::array({"t", t->utcMicros});
    if (v.IsServerTime()) return Json::array({"st"});
    if (auto* m = v.AsMap()) return Json::array({"m", CloudDocumentToJson(*m)});
    return Json::array({"n"});
}

CloudValue CloudFromJson(const Json& j) {
    return Decode(j, {}, 0);
}

Json CloudDocumentToJson(const CloudDocument& doc) {
    Json o = Json::object();
    for (auto& [k, x] : doc) o[k] = CloudToJson(x);
    return o;
}

CloudDocument CloudDocumentFromJson(const Json& j) {
    // An array is taken as the tagged form, so ["s","x"] decodes well but is then refused for not
    // being a map.
    if (j.is_array()) {
        CloudValue v = Decode(j, {}, 0);
        if (!v.AsMap()) throw CloudJsonError("not a map");
        return std::move(*v.AsMap());
    }
    if (!j.is_object()) throw CloudJsonError("not a map");
    CloudDocument doc;
    // Members start at depth 1, as they would inside a tagged map, so both forms meet the same
    // depth limit.
    for (auto& [k, x] : j.items()) doc.emplace(k, Decode(x, k, 1));
    return doc;
}

}  // namespace engine

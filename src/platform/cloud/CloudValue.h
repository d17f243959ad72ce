#pragma once
// A field value of a cloud document: null, bool, integer, double, text, timestamp or a map of fields.
// CloudServerTime is only written: the backend replaces it by its own clock's time.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

struct CloudTime {
    std::int64_t utcMicros = 0;  // since 1970-01-01 UTC
    bool operator==(const CloudTime&) const = default;
};
struct CloudServerTime {
    bool operator==(const CloudServerTime&) const = default;
};

class CloudValue {
public:
    using Map = std::map<std::string, CloudValue, std::less<>>;

    CloudValue() = default;
    CloudValue(std::nullptr_t) {}
    CloudValue(bool v) : _v(v) {}
    CloudValue(int v) : _v(static_cast<std::int64_t>(v)) {}
    CloudValue(std::int64_t v) : _v(v) {}
    CloudValue(double v) : _v(v) {}
    CloudValue(float v) : _v(static_cast<double>(v)) {}
    CloudValue(const char* v) : _v(std::string(v)) {}
    CloudValue(std::string v) : _v(std::move(v)) {}
    CloudValue(std::string_view v) : _v(std::string(v)) {}
    CloudValue(CloudTime v) : _v(v) {}
    CloudValue(CloudServerTime v) : _v(v) {}
    CloudValue(Map v) : _v(std::move(v)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(_v); }
    const bool* AsBool() const { return std::get_if<bool>(&_v); }
    const std::int64_t* AsInt() const { return std::get_if<std::int64_t>(&_v); }
    const double* AsDouble() const { return std::get_if<double>(&_v); }
    const std::string* AsString() const { return std::get_if<std::string>(&_v); }
    const CloudTime* AsTime() const { return std::get_if<CloudTime>(&_v); }
    bool IsServerTime() const { return std::holds_alternative<CloudServerTime>(_v); }
    const Map* AsMap() const { return std::get_if<Map>(&_v); }
    Map* AsMap() { return std::get_if<Map>(&_v); }

    // A field of a map value; none when this is no map or has no such field.
    const CloudValue* Find(std::string_view field) const;

    bool operator==(const CloudValue& o) const { return _v == o._v; }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, CloudTime, CloudServerTime, Map> _v;
};

// A document is its map of fields.
using CloudDocument = CloudValue::Map;

// Merges `fields` into `doc` the way a merge-set does: a map merges into a map field by field, any other
// value (null included) replaces the field; fields not named stay. Server times become `now`. Top-level
// fields named in `replaced` are replaced whole, maps included.
void CloudMerge(CloudDocument& doc, const CloudDocument& fields, CloudTime now,
                const std::vector<std::string>& replaced = {});

// How deep maps may nest in a document (the document itself is level 1). Every walk over a document
// recurses, so a store refuses deeper ones instead of running out of stack on them.
inline constexpr int kCloudMaxDepth = 32;
// Whether no map in `doc` lies deeper than `maxDepth`; stops looking at the first one that does.
bool CloudDepthWithin(const CloudDocument& doc, int maxDepth = kCloudMaxDepth);

}  // namespace engine

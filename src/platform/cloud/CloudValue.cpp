/*
 * Searches, merges and measures cloud documents, recursing one level per nested map. CloudMerge
 * changes its target in place and copies new values in through Resolved. Resolved puts the given
 * time wherever a server-time mark stands, at any depth.
 */
#include "platform/cloud/CloudValue.h"

#include <algorithm>

namespace engine {

const CloudValue* CloudValue::Find(std::string_view field) const {
    const Map* m = AsMap();
    if (!m) return nullptr;
    auto it = m->find(field);
    return it == m->end() ? nullptr : &it->second;
}

namespace {
CloudValue Resolved(const CloudValue& v, CloudTime now) {
    if (v.IsServerTime()) return now;
    if (const auto* m = v.AsMap()) {
        CloudValue::Map out;
        for (auto& [k, x] : *m) out.emplace(k, Resolved(x, now));
        return out;
    }
    return v;
}
}  // namespace

void CloudMerge(CloudDocument& doc, const CloudDocument& fields, CloudTime now,
                const std::vector<std::string>& replaced) {
    for (auto& [name, value] : fields) {
        auto it = doc.find(name);
        const auto* inMap = value.AsMap();
        const bool whole = std::find(replaced.begin(), replaced.end(), name) != replaced.end();
        if (inMap && !whole && it != doc.end() && it->second.AsMap()) {
            // `replaced` is not passed on, so it counts for top-level names alone. Merging
            // {a:{x:5}} into {a:{x:1,y:2}} gives {a:{x:5,y:2}}, or {a:{x:5}} when a is in
            // `replaced`.
            CloudMerge(*it->second.AsMap(), *inMap, now);
        } else if (it != doc.end()) {
            it->second = Resolved(value, now);
        } else {
            doc.emplace(name, Resolved(value, now));
        }
    }
}

// The limit drops by one per level, which also bounds the recursion: with 2, {a:{}} passes and
// {a:{b:{}}} does not.
bool CloudDepthWithin(const CloudDocument& doc, int maxDepth) {
    if (maxDepth < 1) return false;
    for (const auto& [name, value] : doc)
        if (const auto* m = value.AsMap(); m && !CloudDepthWithin(*m, maxDepth - 1)) return false;
    return true;
}

}  // namespace engine

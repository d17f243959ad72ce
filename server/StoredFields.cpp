/*
 * Turns document values into tagged JSON text and back, so that a merge can handle one stored
 * field at a time. PlanMerge sorts the fields of a write into two kinds: those whose text is final
 * at once, and maps that still need the stored text, which MergedText finishes from the plan
 * entry. Server times have to be resolved in PlanMerge, because the later steps pass a default
 * time. DocumentText and SplitDocument convert between field texts and whole documents.
 */
#include "StoredFields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Backend.h"
#include "platform/cloud/CloudJson.h"

namespace server {

using engine::CloudDocument;
using Json = nlohmann::json;

namespace {

void AppendQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        // Plain char may be signed; UTF-8 bytes from 0x80 up would then be negative and get
        // escaped as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;  // the texts came out of a JSON parser, so they are UTF-8 already
        }
    }
    out += '"';
}

template <typename T>
void AppendNumber(std::string& out, T value) {
    char buf[32];
    // Gives the shortest digits that read back as the same value, whatever the locale. to_chars
    // writes no closing zero, so r.ptr marks the end.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// The tagged JSON of a value, server times written as `now`: what CloudToJson(...).dump() writes for the
// resolved value, without building the JSON tree.
void AppendTagged(std::string& out, const engine::CloudValue& v, engine::CloudTime now) {
    if (auto* b = v.AsBool()) {
        out += *b ? R"(["b",true])" : R"(["b",false])";
    } else if (auto* i = v.AsInt()) {
        out += R"(["i",)";
        AppendNumber(out, *i);
        out += ']';
    } else if (auto* d = v.AsDouble()) {
        // The double 1.0 prints as 1, so the tag alone tells it from an integer.
        out += R"(["d",)";
        if (std::isfinite(*d))
            AppendNumber(out, *d);
        else
            out += "null";  // as the JSON library writes it; the decoder refuses such values
        out += ']';
    } else if (auto* s = v.AsString()) {
        out += R"(["s",)";
        AppendQuoted(out, *s);
        out += ']';
    } else if (auto* t = v.AsTime()) {
        out += R"(["t",)";
        AppendNumber(out, t->utcMicros);
        out += ']';
    } else if (v.IsServerTime()) {
        out += R"(["t",)";
        AppendNumber(out, now.utcMicros);
        out += ']';
    } else if (auto* m = v.AsMap()) {
        // Values inside are tagged in turn: a map holding a = 5 gives ["m",{"a":["i",5]}].
        out += R"(["m",{)";
        bool first = true;
        for (auto& [k, x] : *m) {
            if (!first) out += ',';
            first = false;
            AppendQuoted(out, k);
            out += ':';
            AppendTagged(out, x, now);
        }
        out += "}]";
    } else {
        out += R"(["n"])";
    }
}

}  // namespace

std::string TaggedText(const engine::CloudValue& value, engine::CloudTime now) {
    std::string out;
    AppendTagged(out, value, now);
    return out;
}

std::vector<PlannedField> PlanMerge(const CloudDocument& fields, const std::vector<std::string>& replaced,
                                    engine::CloudTime now) {
    std::vector<PlannedField> plan;
    for (auto& [name, value] : fields) {
        PlannedField f{name};
        // A map named in `replaced` gets its final text here instead, so its stored text need not
        // be read.
        f.mergesIntoStored =
            value.AsMap() && std::find(replaced.begin(), replaced.end(), name) == replaced.end();
        if (f.mergesIntoStored) {
            CloudDocument resolved;  // the value with its server times resolved
            engine::CloudMerge(resolved, CloudDocument{{name, value}}, now);
            f.value = std::move(resolved.at(name));
        } else {
            f.text = TaggedText(value, now);
        }
        plan.push_back(std::move(f));
    }
    return plan;
}

std::string MergedText(const PlannedField& field, const std::optional<std::string>& stored) {
    CloudDocument doc;
    if (stored) {
        try {
            doc.emplace(field.name, engine::CloudFromJson(Json::parse(*stored)));
        } catch (const std::exception& e) {
            throw BackendError("stored field " + field.name + " cannot be read: " + e.what());
        }
    }
    // PlanMerge has already resolved the server times, so the default time stands in for nothing.
    // Pass only entries with mergesIntoStored set: for the others `value` was never filled.
    engine::CloudMerge(doc, CloudDocument{{field.name, field.value}}, engine::CloudTime{});
    return TaggedText(doc.at(field.name), engine::CloudTime{});
}

std::string DocumentText(const std::vector<FieldText>& fields) {
    // Two braces, then per field two quotes, a colon and a comma. One field a with text ["n"]
    // reserves 12 and uses 11; escapes in a name may need more, and the string then grows.
    std::size_t size = 2;
    for (auto& f : fields) size += f.name.size() + f.text.size() + 4;
    std::string out;
    out.reserve(size);
    out += '{';
    for (auto& f : fields) {
        // Before the first field the text holds only the opening brace.
        if (out.size() > 1) out += ',';
        AppendQuoted(out, f.name);
        out += ':';
        out += f.text;
    }
    out += '}';
    return out;
}

std::vector<FieldText> SplitDocument(const CloudDocument& doc) {
    std::vector<FieldText> out;
    for (auto& [name, value] : doc) out.push_back({name, TaggedText(value, engine::CloudTime{})});
    return out;
}

CloudDocument ParseWholeDocument(const std::string& text, const std::string& where) {
    try {
        return engine::CloudDocumentFromJson(Json::parse(text));
    } catch (const std::exception& e) {
        throw BackendError("document " + where + " cannot be read: " + e.what());
    }
}

}  // namespace server

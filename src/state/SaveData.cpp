/*
 * Keeps save data as typed entries in the preferences store, with a tab-joined index under
 * "KeyList" naming the entries it has written. Whole ints and floats live under the key plus "(i)"
 * or "(f)"; texts, flag sets and maps live under the plain key. Writes run through WriteEntry and
 * StoreByType, which store a value and then index its key, and reads run through LoadCore, which
 * creates an absent entry with its default. The exports walk the sorted index, and the imports
 * check and convert each line or member before handing it to the same writers.
 */
#include "state/SaveData.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "app/BrinwickEvent.h"
#include "app/BrinwickSettings.h"
#include "app/TimeExtensions.h"
#include "platform/JsonRead.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "state/RecordText.h"
#include "state/TimeManager.h"

namespace {

using ValueType = SaveData::ValueType;
using Value = SaveData::Value;
using nlohmann::json;

constexpr std::string_view kIntSuffix = "(i)";
constexpr std::string_view kFloatSuffix = "(f)";

// Folds only A to Z, so the result does not depend on the C locale; the bytes of other UTF-8
// characters must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// "True" or "False" in any case: the value of a flag.
std::optional<bool> ParseBool(std::string_view s) {
    if (EqualsIgnoreCase(s, "true")) return true;
    if (EqualsIgnoreCase(s, "false")) return false;
    return std::nullopt;
}

std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Blanks around the number are allowed, so " 12 " reads as 12, while an inner blank or trailing
// text gives none.
std::optional<int> ParseIntText(std::string_view s) { return RecordText::ParseInt(Trim(s)); }

std::optional<float> ParseFloatText(std::string_view s) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    float v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be used up: "1.5x" stops at the x and gives none, as does a value
    // beyond the float range.
    if (ec != std::errc{} || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string FloatText(float f) {
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc{} ? std::string(buf, ptr) : std::string("0");
}

std::string DoubleText(double d) {
    char buf[40];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc{} ? std::string(buf, ptr) : std::string("0");
}

// Flag sets and lists: the elements, empty pieces dropped (the empty text is the empty list).
std::vector<std::string> SplitList(std::string_view s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t at = s.find(',', start);
        // The end of the text counts as a last comma, so "a,,b" gives a and b; start then passes
        // the size and ends the loop.
        if (at == std::string_view::npos) at = s.size();
        if (at > start) out.emplace_back(s.substr(start, at - start));
        start = at + 1;
    }
    return out;
}

// The mark follows the type only for a whole entry. A member address gets none, since flag sets
// and maps are kept as text under the plain key.
std::string_view Suffix(ValueType type, bool hasSubKey) {
    if (hasSubKey) return {};
    if (type == ValueType::Int) return kIntSuffix;
    if (type == ValueType::Float) return kFloatSuffix;
    return {};
}

std::string Concat(std::string_view a, std::string_view b) {
    std::string s;
    s.reserve(a.size() + b.size());
    s += a;
    s += b;
    return s;
}

// Decodes each sequence to its code point so that more than the byte pattern is checked. For E2 82
// AC, n is 2 and cp goes 2, 130, 8364, which is U+20AC.
bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        // i + n is the last byte the sequence needs, so a text cut off inside a character is
        // refused before that byte is read.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses overlong forms (a code point that fits a shorter sequence), values above
        // U+10FFFF and the surrogates D800 to DFFF, none of which UTF-8 permits.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// --- the escaped text form of the lines ---------------------------------------------------------------
// A line `<stored key>[]=<text>` holds a whole text entry with its text escaped. It is written only where the
// plain `<key set>=<text>` would not come back as it was: a text holding a line break or another control
// character, or a character of the splitter, and a text entry whose stored key ends in a type mark.
// Old exports never hold "[]" (an empty member name was never accepted), so they read as before.
constexpr std::string_view kTextMark = "[]";

// A splitter byte that must not appear raw in a value; letters and digits in a splitter would break every
// line anyway, so only punctuation counts.
bool IsSplitterByte(unsigned char c, std::string_view splitter) {
    // The backslash is left out because EscapeText doubles it anyway, and bytes from 0x80 up
    // because a \x escape carries ASCII only.
    if (c >= 0x80 || std::isalnum(c) || c == '\\') return false;
    return splitter.find(static_cast<char>(c)) != std::string_view::npos;
}

// A backslash alone does not call for the escaped form: the plain form is read back without
// unescaping, so it comes through as it stands.
bool NeedsEscape(std::string_view text, std::string_view splitter) {
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || IsSplitterByte(c, splitter)) return true;
    }
    return false;
}

std::string EscapeText(std::string_view text, std::string_view splitter) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // The backslash has to be escaped as well, or a literal backslash followed by n would come
        // back as a line break.
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F || IsSplitterByte(c, splitter)) {
            // Two hex digits, high half first: with "/" as the splitter, the byte 0x2F is written
            // as \x2f.
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// Reverses EscapeText. An unknown escape, or one cut off at the end of the text, gives none, so a
// damaged line is reported and not stored in part.
std::optional<std::string> UnescapeText(std::string_view text) {
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // Digits past the end of the text count as invalid. For \x2f, hi is 2 and lo is
                // 15, which gives 47, the slash; i then moves past both digits.
                const int hi = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
                const int lo = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
                if (hi < 0 || lo < 0 || hi >= 8) return std::nullopt;  // ASCII only: the text stays UTF-8
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return out;
}

bool EndsWithTypeMark(std::string_view storedKey) {
    return RecordText::EndsWith(storedKey, kIntSuffix) || RecordText::EndsWith(storedKey, kFloatSuffix);
}

// --- the index ---------------------------------------------------------------------------------------
// An in-memory copy of "KeyList" for membership tests. It is checked against the stored text on every
// use, so a direct write of "KeyList" (or another preferences store) is picked up at once.
struct Index {
    const engine::Preferences* prefs = nullptr;
    bool valid = false;
    bool canonical = true;  // the stored text is exactly keys joined with tab
    std::string text;
    std::vector<std::string> keys;
    std::unordered_set<std::string> set;

    // Keeps the first place of a repeated key and drops empty pieces. From a, an empty piece, b
    // and a again, the keys are a and b; their joined form then differs from the stored text, so
    // canonical turns false.
    void Rebuild(std::string stored) {
        text = std::move(stored);
        keys.clear();
        set.clear();
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t at = text.find('\t', start);
            if (at == std::string::npos) at = text.size();
            if (at > start) {
                std::string k = text.substr(start, at - start);
                if (set.insert(k).second) keys.push_back(std::move(k));
            }
            start = at + 1;
        }
        canonical = (text == Joined());
        valid = true;
    }
    std::string Joined() const {
        std::string s;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i) s += '\t';
            s += keys[i];
        }
        return s;
    }
    // Brings text and the stored entry in line with keys in one step, so the next SyncIndex finds
    // them equal and does not rebuild.
    void Write(engine::Preferences& p) {
        text = Joined();
        canonical = true;
        p.SetString(SaveData::ListKey, text);
    }
};

Index& TheIndex() {
    static Index index;
    return index;
}

// Go through this for each use of the index, not through TheIndex. The reference is to one shared
// object that later writes change and a later call may rebuild, so copy the keys before looping
// over anything that adds or removes entries.
Index& SyncIndex() {
    auto& prefs = engine::Prefs();
    auto& idx = TheIndex();
    std::string stored = prefs.FindString(SaveData::ListKey).value_or(std::string());
    if (!idx.valid || idx.prefs != &prefs || stored != idx.text) {
        idx.prefs = &prefs;
        idx.Rebuild(std::move(stored));
    }
    return idx;
}

// Adds a key at most once and at the end, so the index keeps the order in which entries were first
// written.
void AddToIndex(std::string_view storedKey) {
    auto& idx = SyncIndex();
    std::string k(storedKey);
    if (idx.set.count(k)) return;
    idx.set.insert(k);
    idx.keys.push_back(k);
    auto& prefs = engine::Prefs();
    // When the stored text already equals the joined keys, appending one key gives the same text
    // as joining them all again. Otherwise the whole list is written out, which makes it
    // canonical.
    if (idx.canonical) {
        if (!idx.text.empty()) idx.text += '\t';
        idx.text += k;
        prefs.SetString(SaveData::ListKey, idx.text);
    } else {
        idx.Write(prefs);
    }
}

// A key that is not indexed leaves the stored text untouched. Pass a string of its own, not a
// reference into idx.keys, since the erase shifts that vector's elements.
void RemoveFromIndex(const std::string& storedKey) {
    auto& idx = SyncIndex();
    if (!idx.set.erase(storedKey)) return;
    std::erase(idx.keys, storedKey);
    idx.Write(engine::Prefs());
}

// --- maps ----------------------------------------------------------------------------------------------
using Map = std::vector<std::pair<std::string, json>>;

// Escapes quotes, backslashes and control characters and copies all other bytes as they are, so
// UTF-8 text stays readable in the stored map.
void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void AppendJsonValue(std::string& out, const json& v) {
    if (v.is_string()) {
        AppendJsonString(out, v.get_ref<const std::string&>());
    } else if (v.is_number_float()) {
        // MemberJson widens floats to double. A value that survives the trip through float is
        // written with float digits, so 0.1f appears as 0.1 and not as 0.10000000149011612; other
        // doubles keep their full digits. JSON has no infinity or NaN, so those become null.
        const double d = v.get<double>();
        if (!std::isfinite(d)) out += "null";
        else if (static_cast<double>(static_cast<float>(d)) == d) out += FloatText(static_cast<float>(d));
        else out += DoubleText(d);
    } else {
        out += v.dump();
    }
}

// {"keys":[...],"vals":[...]}: UTF-8, no spaces, members in order; the empty map is the empty text.
std::string MapText(const Map& map) {
    if (map.empty()) return {};
    std::string out = "{\"keys\":[";
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (i) out += ',';
        AppendJsonString(out, map[i].first);
    }
    out += "],\"vals\":[";
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (i) out += ',';
        AppendJsonValue(out, map[i].second);
    }
    out += "]}";
    return out;
}

// None when the text is no map; members are paired by position, as many as the shorter array has.
std::optional<Map> ParseMap(std::string_view text) {
    Map map;
    if (text.empty()) return map;
    json j;
    // Broken JSON, or JSON that is no object, is told apart from an empty map, so that WriteEntry
    // can refuse to write over it.
    if (std::string why; !engine::ReadJson(text, j, why) || !j.is_object()) return std::nullopt;
    auto keys = j.find("keys");
    auto vals = j.find("vals");
    // An object lacking either array counts as a map without members, not as a failure.
    if (keys == j.end() || vals == j.end()) return map;
    if (!keys->is_array() || !vals->is_array()) return std::nullopt;
    const std::size_t n = std::min(keys->size(), vals->size());
    for (std::size_t i = 0; i < n; ++i) {
        const json& k = (*keys)[i];
        if (!k.is_string()) return std::nullopt;
        // The vector of pairs keeps the stored order; a default nlohmann object would sort the
        // members by name.
        map.emplace_back(k.get<std::string>(), (*vals)[i]);
    }
    return map;
}

// Ints and floats stay JSON numbers; the remaining types become strings by way of Text().
json MemberJson(const Value& v) {
    switch (v.type) {
        case ValueType::Int: return json(v.i);
        case ValueType::Float: return json(static_cast<double>(v.f));
        default: return json(v.Text());
    }
}

// A map member as a value of the requested type; none when it is not one.
std::optional<Value> MemberValue(const json& m, ValueType type) {
    Value v;
    v.type = type;
    switch (type) {
        case ValueType::Int:
            // Only a JSON integer will do here: 5.0 is held as a float and gives none, while a
            // Float request accepts both kinds of number.
            if (m.is_number_integer()) {
                // Read as 64 bits first, so that 3000000000 gives none instead of being cut down
                // to an int.
                const auto n = m.get<std::int64_t>();
                if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
                v.i = static_cast<int>(n);
                return v;
            }
            return std::nullopt;
        case ValueType::Float:
            if (!m.is_number()) return std::nullopt;
            v.f = m.get<float>();
            return v;
        case ValueType::Bool:
            if (m.is_boolean()) v.b = m.get<bool>();
            else if (auto b = m.is_string() ? ParseBool(m.get_ref<const std::string&>()) : std::nullopt) v.b = *b;
            else return std::nullopt;
            return v;
        default:
            if (!m.is_string()) return std::nullopt;
            v.s = m.get<std::string>();
            return v;
    }
}

// --- writing -------------------------------------------------------------------------------------------
void StoreByType(std::string_view key, const Value& v) {
    auto& prefs = engine::Prefs();
    // The type fixes the stored key: Int 5 under "A" goes to "A(i)", while a list goes to "A" as
    // comma-joined text. The value is stored before its key is indexed.
    std::string storedKey = Concat(key, Suffix(v.type, false));
    switch (v.type) {
        case ValueType::Int: prefs.SetInt(storedKey, v.i); break;
        case ValueType::Float: prefs.SetFloat(storedKey, v.f); break;
        default: prefs.SetString(storedKey, v.Text()); break;
    }
    AddToIndex(storedKey);
}

// Writes one addressed entry; false (nothing written) when a map member is written over a text that is
// no map, which would otherwise be lost.
bool WriteEntry(std::string_view key, const std::string_view* subKey, const Value& v, std::string* error) {
    if (!subKey) {
        StoreByType(key, v);
        return true;
    }
    auto& prefs = engine::Prefs();
    const std::string text = v.Text();
    // The text decides, not the type, so a String value "True" lands in the flag set as well. With
    // "a,b" stored, True for c gives "a,b,c" and False for a gives "b".
    if (auto on = ParseBool(text)) {
        auto members = SplitList(prefs.GetString(key));
        std::vector<std::string> flags;
        // Repeats are dropped, the first place kept, so that a single erase is enough to turn a
        // member off.
        for (auto& m : members)
            if (std::find(flags.begin(), flags.end(), m) == flags.end()) flags.push_back(std::move(m));
        auto it = std::find(flags.begin(), flags.end(), *subKey);
        if (*on && it == flags.end()) flags.emplace_back(*subKey);
        if (!*on && it != flags.end()) flags.erase(it);
        StoreByType(key, Value{.type = ValueType::List, .list = std::move(flags)});
        return true;
    }
    // A missing entry is created before it is read, so the first member goes into an empty map.
    if (!prefs.HasKey(key)) StoreByType(key, Value{});
    auto map = ParseMap(prefs.GetString(key));
    if (!map) {
        if (error) *error = "the entry " + std::string(key) + " holds no map";
        return false;
    }
    json member = MemberJson(v);
    // An existing member keeps its place and only its value changes; a new one goes to the end.
    auto it = std::find_if(map->begin(), map->end(), [&](auto& m) { return m.first == *subKey; });
    if (it != map->end()) it->second = std::move(member);
    else map->emplace_back(std::string(*subKey), std::move(member));
    prefs.SetString(key, MapText(*map));
    AddToIndex(key);  // the text may have been there without the store having written it
    return true;
}

// --- import checks -------------------------------------------------------------------------------------
// Keys the store never writes: the index itself and the entries kept directly in the preferences.
bool IsReservedKey(std::string_view storedKey) {
    // The comparison is with the full stored key, so a text entry "KeyList" is refused, while an
    // int of that name would be kept under "KeyList(i)" and passes.
    static constexpr std::string_view fixed[] = {"KeyList", "LastUpdate", "SV:IsWaitingFor", "AppConfigBGM",
                                                 "AppConfigSE", "AppConfigLang", "InstallVersion", "DeviceInfo",
                                                 "Remote:SaveKey"};
    for (auto k : fixed)
        if (storedKey == k) return true;
    return storedKey == BrinwickSettings::KeyBGM() || storedKey == BrinwickSettings::KeySE() ||
           storedKey == BrinwickSettings::KeyLanguage();
}

// Why an imported key set cannot be written, or empty when it can.
std::string KeyProblem(const SaveData::ParsedKeySet& p, ValueType type) {
    auto bad = [](std::string_view s, std::string_view chars) { return s.find_first_of(chars) != std::string_view::npos; };
    auto control = [](std::string_view t) {
        return std::any_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    };
    if (p.key.empty()) return "the key is empty";
    // A tab would split the key in two inside the index, brackets would be read as a member
    // address, and "=" would end the key set early on import.
    if (bad(p.key, std::string_view("\t[]=", 4))) return "the key " + p.key + " contains a tab, \"[\", \"]\" or \"=\"";
    if (p.subKey) {
        if (p.subKey->empty()) return "the member name is empty";
        // The comma is refused as well because flag sets join their members with it.
        if (bad(*p.subKey, std::string_view("\t[]=,", 5)))
            return "the member name " + *p.subKey + " contains a tab, \"[\", \"]\", \"=\" or \",\"";
    }
    // A line break in a key would start another line of the export.
    if (control(p.key) || (p.subKey && control(*p.subKey))) return "the key set holds a control character";
    const std::string stored = Concat(p.key, Suffix(type, p.subKey.has_value()));
    if (IsReservedKey(stored)) return "the key " + stored + " is not part of the save data";
    return {};
}

// The imported text converted to the entry's type; none with the reason when it does not convert.
std::optional<Value> ConvertText(std::string_view text, ValueType type, std::string& why) {
    Value v;
    v.type = type;
    if (type == ValueType::Int) {
        auto n = ParseIntText(text);
        if (!n) {
            why = "\"" + std::string(text) + "\" is not a whole number in the int range";
            return std::nullopt;
        }
        v.i = *n;
    } else if (type == ValueType::Float) {
        auto f = ParseFloatText(text);
        if (!f) {
            why = "\"" + std::string(text) + "\" is not a number";
            return std::nullopt;
        }
        v.f = *f;
    } else if (type == ValueType::Bool) {
        // Needs a text that ParseBool accepts: FromStringArray picks Bool only after that test has
        // passed, and the dereference here relies on it.
        v.b = *ParseBool(text);
    } else {
        v.s = std::string(text);
    }
    return v;
}

// A static inside the function is created on first use, so a handler can be set even while other
// source files are still being initialised.
std::function<void(const std::string&)>& NextIDHandler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

// Logs the reason and also returns it; the position counts from 1 and is a line or a member
// depending on the caller.
Brinwick::ImportResult Failure(const char* what, int line, std::string why) {
    Brinwick::ImportResult r;
    r.ok = false;
    r.line = line;
    r.error = std::string("SaveData: ") + what + " " + std::to_string(line) + ": " + why;
    engine::LogError(r.error);
    return r;
}

}  // namespace

// --- Value / KeyValueSet -------------------------------------------------------------------------------
std::string SaveData::Value::Text() const {
    // This form is used for storing, exporting and events alike, so a change here must stay
    // readable by ParseBool, SplitList and the number parsers.
    switch (type) {
        case ValueType::Int: return std::to_string(i);
        case ValueType::Float: return FloatText(f);
        case ValueType::Bool: return b ? "True" : "False";
        case ValueType::List: return RecordText::Join(list, ",");
        default: return s;
    }
}

// _value and _subKey must be set before suffix() is called, as it reads both. An Int under "A"
// gives "A(i)" for _saveKey and _keySet; with the member "b" they are "A" and "A[b]".
SaveData::KeyValueSet::KeyValueSet(std::string_view key, std::optional<std::string_view> subKey, Value value)
    : _key(key), _value(std::move(value)) {
    if (subKey) _subKey = std::string(*subKey);
    _saveKey = Concat(_key, suffix());
    _keySet = _subKey ? _key + "[" + *_subKey + "]" : _saveKey;
}

std::string_view SaveData::KeyValueSet::suffix() const { return Suffix(_value.type, _subKey.has_value()); }

std::string SaveData::KeyValueSet::ToString() const { return _keySet + "=" + _value.Text(); }

// --- typed access ----------------------------------------------------------------------------------------
void SaveData::SaveCore(std::string_view key, const std::string_view* subKey, Value value) {
    // Only the upper end is capped; negative values pass unchanged. The cap comes before the write
    // so that the STATUS event reports the value that was stored.
    if (value.type == ValueType::Int && value.i > IntCap) value.i = IntCap;
    std::string error;
    if (!WriteEntry(key, subKey, value, &error)) {
        engine::LogError("SaveData.Save: " + error + "; nothing written");
        return;
    }
    // The event text is built only when someone listens. The value can be moved here because the
    // write is already done.
    if (!Brinwick::Event::OnGameEvent.Empty()) {
        const KeyValueSet kvs(key, subKey ? std::optional<std::string_view>(*subKey) : std::nullopt, std::move(value));
        Brinwick::Event::OnGameEvent.Raise("STATUS", kvs.ToString());
    }
}

// Gives the stored value, or none when what is stored does not fit the requested type. An absent
// whole entry or flag set is created with the default; a member absent from a map gives none and
// is not added.
std::optional<SaveData::Value> SaveData::LoadCore(std::string_view key, const std::string_view* subKey,
                                                  const Value& def) {
    auto& prefs = engine::Prefs();
    if (!subKey) {
        const std::string storedKey = Concat(key, Suffix(def.type, false));
        Value v;
        v.type = def.type;
        if (def.type == ValueType::Int) {
            if (auto n = prefs.FindInt(storedKey)) {
                v.i = *n;
                return v;
            }
        } else if (def.type == ValueType::Float) {
            if (auto f = prefs.FindFloat(storedKey)) {
                v.f = *f;
                return v;
            }
        } else if (auto s = prefs.FindString(storedKey)) {
            if (def.type == ValueType::Bool) {
                auto b = ParseBool(*s);
                if (!b) return std::nullopt;
                v.b = *b;
            } else if (def.type == ValueType::List) {
                v.list = SplitList(*s);
            } else {
                v.s = std::move(*s);
            }
            return v;
        }
        if (prefs.HasKey(storedKey)) return std::nullopt;  // another kind is stored there
        StoreByType(key, def);
        return def;
    }

    if (def.type == ValueType::Bool) {
        auto s = prefs.FindString(key);
        if (!s) {
            if (prefs.HasKey(key)) return std::nullopt;
            // The set is created even for a false default and is then empty; a true default starts
            // it with the member.
            Value flags{.type = ValueType::List};
            if (def.b) flags.list.emplace_back(*subKey);
            StoreByType(key, flags);
            return def;
        }
        // Once the set exists the default no longer counts: a member that is not listed is off.
        auto members = SplitList(*s);
        Value v{.type = ValueType::Bool};
        v.b = std::find(members.begin(), members.end(), *subKey) != members.end();
        return v;
    }
    if (!prefs.HasKey(key)) StoreByType(key, Value{});
    auto s = prefs.FindString(key);
    if (!s) return std::nullopt;
    auto map = ParseMap(*s);
    if (!map) return std::nullopt;
    for (auto& [name, member] : *map)
        if (name == *subKey) return MemberValue(member, def.type);
    return std::nullopt;
}

// Expects the stored key with its mark: an int saved under "A" is found as "A(i)".
bool SaveData::Has(std::string_view key) { return engine::Prefs().HasKey(key); }

// Accepts a bare key or a stored key and takes the first match in index order. An entry missing
// from the index is left alone, but the reset event is raised either way.
void SaveData::Remove(std::string_view key) {
    auto& idx = SyncIndex();
    const std::string asInt = Concat(key, kIntSuffix), asFloat = Concat(key, kFloatSuffix);
    auto it = std::find_if(idx.keys.begin(), idx.keys.end(),
                           [&](const std::string& k) { return k == key || k == asInt || k == asFloat; });
    if (it != idx.keys.end()) {
        // A copy, because RemoveFromIndex erases from the vector the iterator points into.
        const std::string found = *it;
        engine::Prefs().DeleteKey(found);
        RemoveFromIndex(found);
    }
    Brinwick::Event::OnResetData.Raise();
}

// With "a,b" stored, replacing a by c gives "c,b", and an empty new value removes a. When the old
// value is not listed, a non-empty new one is appended. The list is saved even when nothing
// changed.
void SaveData::Replace(std::string_view key, std::string_view oldValue, std::string_view newValue) {
    auto list = Load<StringList>(key);
    auto it = std::find(list.begin(), list.end(), oldValue);
    if (it != list.end()) {
        if (newValue.empty()) list.erase(it);
        else *it = std::string(newValue);
    } else if (!newValue.empty()) {
        list.emplace_back(newValue);
    }
    Save(key, list);
}

void SaveData::ResetMainGame() {
    // Works on a copy because Remove shortens the index while the loop runs. These are stored
    // keys, marks included, which Remove matches as they stand; each call raises OnResetData.
    const std::vector<std::string> keys = SyncIndex().keys;
    for (const auto& k : keys)
        if (!RecordText::StartsWith(k, "T:") && !RecordText::StartsWith(k, "Z:")) Remove(k);
}

std::vector<std::string> SaveData::PlayerPrefsArray(std::string_view key, std::string_view splitter) {
    // Unlike SplitList this keeps empty pieces, so positions hold: "a,,b" split at "," gives
    // three.
    return RecordText::SplitNonEmptyText(engine::Prefs().GetString(key), splitter);
}

std::vector<std::string> SaveData::KeyList() { return SyncIndex().keys; }

// Takes an address apart into key, member and type. "A[b]" gives key A and member b, "A(i)" gives
// key A as Int, and "A(i)[b]" keeps the key "A(i)" because the mark is not at the end.
SaveData::ParsedKeySet SaveData::ParseKeySet(std::string_view keySet) {
    ParsedKeySet p;
    if (RecordText::EndsWith(keySet, kIntSuffix)) p.type = ValueType::Int;
    else if (RecordText::EndsWith(keySet, kFloatSuffix)) p.type = ValueType::Float;
    const std::size_t open = keySet.find('[');
    // The closing bracket is sought after the opening one, so "]A[" has no member and is taken as
    // a plain key, which KeyProblem then refuses on import.
    const std::size_t close = open == std::string_view::npos ? open : keySet.find(']', open + 1);
    if (open != std::string_view::npos && close != std::string_view::npos &&
        keySet.find(']') != std::string_view::npos) {
        p.key = std::string(keySet.substr(0, open));
        p.subKey = std::string(keySet.substr(open + 1, close - open - 1));
    } else if (p.type == ValueType::Int || p.type == ValueType::Float) {
        // Both marks are three bytes long, so one cut serves either type.
        p.key = std::string(keySet.substr(0, keySet.size() - 3));
    } else {
        p.key = std::string(keySet);
    }
    return p;
}

// --- export ----------------------------------------------------------------------------------------------
namespace {
struct ExportEntry {
    std::string storedKey;
    Value value;
};

// Every indexed entry in ascending stored-key order, read as a whole entry of the type its suffix gives.
std::vector<ExportEntry> ExportEntries() {
    // Sorting a copy leaves the index order alone and gives the same data the same order in each
    // export. The copy also keeps the loop steady if a Load below creates an entry and so extends
    // the index.
    std::vector<std::string> keys = SyncIndex().keys;
    std::sort(keys.begin(), keys.end());
    std::vector<ExportEntry> out;
    out.reserve(keys.size());
    auto& prefs = engine::Prefs();
    for (auto& k : keys) {
        // The kind held decides, not the key's ending: a flag set or map may be named "X(i)".
        Value v;
        const bool marked = EndsWithTypeMark(k);
        // A text under a marked key cannot go through Load<int> or Load<float>, which look for a
        // number there, so it is taken straight from the preferences.
        if (auto text = marked ? prefs.FindString(k) : std::nullopt) {
            v = {.type = ValueType::String, .s = std::move(*text)};
        } else if (RecordText::EndsWith(k, kIntSuffix)) {
            v = {.type = ValueType::Int, .i = SaveData::Load<int>(RecordText::DropSuffix(k, kIntSuffix))};
        } else if (RecordText::EndsWith(k, kFloatSuffix)) {
            v = {.type = ValueType::Float, .f = SaveData::Load<float>(RecordText::DropSuffix(k, kFloatSuffix))};
        } else {
            // Flag sets and maps come out here too, as their whole stored text, since they share
            // the unmarked key of a text entry.
            v = {.type = ValueType::String, .s = SaveData::Load<std::string>(k)};
        }
        out.push_back({std::move(k), std::move(v)});
    }
    return out;
}
}  // namespace

std::vector<std::string> SaveData::ToList(std::string_view splitter) {
    std::vector<std::string> lines;
    for (auto& e : ExportEntries()) {
        const bool text = e.value.type == ValueType::String;
        // For key A and a text of x, a line break and y, the line is A[]=x\ny with a literal
        // backslash and n, which keeps the entry on one line.
        if (text && (EndsWithTypeMark(e.storedKey) || NeedsEscape(e.value.s, splitter)))
            lines.push_back(e.storedKey + std::string(kTextMark) + "=" + EscapeText(e.value.s, splitter));
        else
            lines.push_back(e.storedKey + "=" + e.value.Text());
    }
    // The language is a setting and not an indexed entry, so it is added separately; both imports
    // hand it to Set言語.
    lines.push_back("言語=" + BrinwickSettings::言語());
    return lines;
}

std::string SaveData::ToString(std::string_view splitter) { return RecordText::Join(ToList(splitter), splitter); }

// Texts go in without escapes, since no splitter cuts them here. The "[]" mark only tells
// FromDictionary that the ending of the key is not a type.
Brinwick::SaveDictionary SaveData::ToDictionary() {
    Brinwick::SaveDictionary map;
    for (auto& e : ExportEntries()) {
        if (e.value.type == ValueType::Int) map.emplace_back(std::move(e.storedKey), std::int64_t{e.value.i});
        else if (e.value.type == ValueType::Float) map.emplace_back(std::move(e.storedKey), double{e.value.f});
        else if (EndsWithTypeMark(e.storedKey))  // a text entry whose key ends like a number's
            map.emplace_back(e.storedKey + std::string(kTextMark), std::move(e.value.s));
        else map.emplace_back(std::move(e.storedKey), std::move(e.value.s));
    }
    map.emplace_back("言語", BrinwickSettings::言語());
    return map;
}

// --- import ----------------------------------------------------------------------------------------------
Brinwick::ImportResult SaveData::FromStringArray(std::string_view userData, std::string_view splitter) {
    // An empty text ends like a finished import, but without the reset event.
    if (userData.empty()) return {};
    const auto lines = RecordText::Split(userData, splitter);
    // Lines are applied one after another, and the first bad one ends the import with its number;
    // what the earlier lines wrote stays. The names with a meaning of their own are tested before
    // the general entry form, which would store them as ordinary entries.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int number = static_cast<int>(i) + 1;
        if (line.empty()) continue;
        // A line without "=" is passed over but still counts in the numbering, as an empty one
        // does.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (!IsValidUtf8(line)) return Failure("import line", number, "the text is not UTF-8");
        const std::string_view keySet = std::string_view(line).substr(0, eq);
        // The value is the rest of the line, so a text holding "=" arrives whole.
        const std::string_view text = std::string_view(line).substr(eq + 1);

        if (keySet == "時間進行") {
            // The minutes are added to the running total through TimeManager and not written as an
            // entry. FromMinutes can refuse a number, which fails the line just as unreadable text
            // does.
            auto minutes = ParseFloatText(text);
            auto span = minutes ? TimeExtensions::FromMinutes(*minutes) : std::nullopt;
            if (!span) return Failure("import line", number, "\"" + std::string(text) + "\" is not a number of minutes");
            TimeManager::Add(TimeManager::TYPE::TotalR, *span);
            Brinwick::Event::OnUserAction.Raise("Status", nullptr, line);
            continue;
        }
        if (keySet == "アイテム図鑑") continue;
        // SC:IDs[x]=True hands x to the handler and does not touch a flag set here. The text must
        // be exactly "True"; with another value the line goes on as an ordinary entry.
        if (RecordText::StartsWith(keySet, "SC:IDs") && text == "True") {
            const auto p = ParseKeySet(keySet);
            if (!p.subKey || p.subKey->empty()) return Failure("import line", number, "no scenario id in " + std::string(keySet));
            if (auto& h = NextIDHandler()) h(*p.subKey);
            else engine::LogWarning("SaveData: no scenario progression to take the imported id " + *p.subKey);
            continue;
        }
        if (keySet == "言語") {
            BrinwickSettings::Set言語(text);
            continue;
        }
        // Has to come before ParseKeySet, which would read "[]" as an empty member name that
        // KeyProblem refuses.
        if (RecordText::EndsWith(keySet, kTextMark)) {
            const ParsedKeySet p{.key = std::string(RecordText::DropSuffix(keySet, kTextMark))};
            if (auto problem = KeyProblem(p, ValueType::String); !problem.empty())
                return Failure("import line", number, problem);
            auto plain = UnescapeText(text);
            if (!plain) return Failure("import line", number, "a broken escape in the text of " + p.key);
            // Stored as a String under the key as it stands, so "A(i)[]" writes a text under
            // "A(i)" and not an int under "A".
            StoreByType(p.key, Value{.type = ValueType::String, .s = std::move(*plain)});
            continue;
        }
        auto p = ParseKeySet(keySet);
        // A text of true or false makes the line a flag whatever the ending of its key, so no
        // conversion to a number is tried for it.
        const ValueType type = ParseBool(text) ? ValueType::Bool : p.type;
        if (auto problem = KeyProblem(p, type); !problem.empty()) return Failure("import line", number, problem);
        std::string why;
        auto value = ConvertText(text, type, why);
        if (!value) return Failure("import line", number, why + " for " + std::string(keySet));
        // The view points into p, which outlives the call; without a member, the null pointer
        // below selects the whole entry.
        const std::string_view sub = p.subKey ? std::string_view(*p.subKey) : std::string_view();
        if (!WriteEntry(p.key, p.subKey ? &sub : nullptr, *value, &why)) return Failure("import line", number, why);
    }
    // Raised once after all lines are in, so that listeners read the finished state.
    Brinwick::Event::OnResetData.Raise();
    return {};
}

Brinwick::ImportResult SaveData::FromDictionary(const Brinwick::SaveDictionary& savedata) {
    for (std::size_t i = 0; i < savedata.size(); ++i) {
        const auto& [name, raw] = savedata[i];
        const int number = static_cast<int>(i) + 1;
        // The text form serves the UTF-8 check, the error messages and entries without a number
        // type, so the number 5 given for a plain key is stored as "5".
        std::string text;
        if (auto* s = std::get_if<std::string>(&raw)) text = *s;
        else if (auto* n = std::get_if<std::int64_t>(&raw)) text = std::to_string(*n);
        else text = DoubleText(std::get<double>(raw));
        if (!IsValidUtf8(name) || !IsValidUtf8(text)) return Failure("import member", number, "the text is not UTF-8");
        if (name == "言語") {
            BrinwickSettings::Set言語(text);
            continue;
        }
        // Nothing is unescaped here, to match ToDictionary, which puts the text in raw.
        if (RecordText::EndsWith(name, kTextMark)) {
            const ParsedKeySet p{.key = std::string(RecordText::DropSuffix(name, kTextMark))};
            if (auto problem = KeyProblem(p, ValueType::String); !problem.empty())
                return Failure("import member", number, problem);
            StoreByType(p.key, Value{.type = ValueType::String, .s = std::move(text)});
            continue;
        }
        // No flag test is needed as in FromStringArray: a member with the text "True" reaches
        // WriteEntry, whose flag branch goes by the text.
        auto p = ParseKeySet(name);
        if (auto problem = KeyProblem(p, p.type); !problem.empty())
            return Failure("import member", number, problem);
        Value v;
        v.type = p.type;
        std::string why;
        // Numbers skip the text conversion, so 2.5 for an "(i)" key becomes 2 and 3.5 becomes 4
        // under the default rounding mode, whereas the string "2.5" is refused by ConvertText.
        if (p.type == ValueType::Int && !std::holds_alternative<std::string>(raw)) {
            // Numbers from a document: whole values in the int range (halves to even, as Convert does).
            const double d = std::holds_alternative<double>(raw) ? std::nearbyint(std::get<double>(raw))
                                                                 : static_cast<double>(std::get<std::int64_t>(raw));
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too. The cast below is then exact, since d is whole and a double holds every int.
            if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()))
                return Failure("import member", number, text + " is outside the int range for " + name);
            v.i = static_cast<int>(d);
        } else if (p.type == ValueType::Float && !std::holds_alternative<std::string>(raw)) {
            v.f = std::holds_alternative<double>(raw) ? static_cast<float>(std::get<double>(raw))
                                                      : static_cast<float>(std::get<std::int64_t>(raw));
        } else {
            // Strings, and numbers given for unmarked keys, take the same conversion as import
            // lines.
            auto c = ConvertText(text, p.type, why);
            if (!c) return Failure("import member", number, why + " for " + name);
            v = std::move(*c);
        }
        const std::string_view sub = p.subKey ? std::string_view(*p.subKey) : std::string_view();
        if (!WriteEntry(p.key, p.subKey ? &sub : nullptr, v, &why)) return Failure("import member", number, why);
    }
    return {};
}

// Replaces the previous handler. Set it before an import that carries scenario ids: without one,
// FromStringArray logs a warning, drops the id and goes on.
void SaveData::SetNextIDHandler(std::function<void(const std::string&)> handler) {
    NextIDHandler() = std::move(handler);
}

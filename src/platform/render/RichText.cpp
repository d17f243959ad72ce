/*
 * Turns marked-up label text into plain UTF-8 plus one record per character that points into a
 * table of styles. ParseRichText walks the input once: a '<' that may open a tag goes to a tag
 * handler that edits the current style, and everything else is decoded and appended. Opening tags
 * save the old value on a stack kept for that attribute, and closing tags restore it. The small
 * parsers above it return nothing on bad input, which is how a malformed tag ends up as literal
 * text.
 */
#include "platform/render/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/render/TextChars.h"

namespace engine::text {
namespace {

std::string Lower(std::string_view s) {
    std::string r(s);
    // The cast matters because tolower is undefined for negative values, which UTF-8 bytes would
    // be where char is signed.
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    // Only a matching pair is stripped, and the size check keeps a lone quote from counting as
    // both ends. Spaces inside the quotes stay.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    return s;
}

std::optional<float> ParseFloat(std::string_view s) {
    float v = 0;
    // from_chars does not accept a leading plus, so "+4" has to lose it first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole string must be used up, so "12abc" and an empty string both fail instead of giving
    // a partial number.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A length: "12" or "12px" design units, "0.5em" of `em`, "50%" of `em`.
std::optional<float> ParseLength(std::string_view v, float em) {
    v = Trim(v);
    if (EndsWith(v, "em")) {
        auto f = ParseFloat(v.substr(0, v.size() - 2));
        return f ? std::optional(*f * em) : std::nullopt;
    }
    if (EndsWith(v, "%")) {
        auto f = ParseFloat(v.substr(0, v.size() - 1));
        return f ? std::optional(*f / 100 * em) : std::nullopt;
    }
    if (EndsWith(v, "px")) v.remove_suffix(2);
    return ParseFloat(v);
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color> ParseColor(std::string_view value) {
    std::string_view v = Unquote(value);
    if (!v.empty() && v.front() == '#') {
        v.remove_prefix(1);
        int digits[8] = {};
        if (v.size() != 3 && v.size() != 4 && v.size() != 6 && v.size() != 8) return std::nullopt;
        for (std::size_t i = 0; i < v.size(); ++i)
            if ((digits[i] = Hex(v[i])) < 0) return std::nullopt;
        auto channel = [&](int k) {
            // Multiplying by 17 repeats the hex digit: 8 becomes 136, which is 0x88, and F becomes
            // 255. Short and long forms therefore give the same colour.
            if (v.size() <= 4) return float(digits[k] * 17) / 255.0f;
            return float(digits[2 * k] * 16 + digits[2 * k + 1]) / 255.0f;
        };
        // Three or six digits give n = 3 and an opaque colour; four or eight give n = 4, and the
        // last channel is alpha.
        const int n = v.size() <= 4 ? int(v.size()) : int(v.size()) / 2;
        return Color{channel(0), channel(1), channel(2), n == 4 ? channel(3) : 1.0f};
    }
    struct Named { const char* name; Color c; };
    static const Named kNames[] = {
        {"black", {0, 0, 0, 1}},        {"white", {1, 1, 1, 1}},         {"red", {1, 0, 0, 1}},
        {"green", {0, 1, 0, 1}},        {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.5f, 0, 1}},    {"purple", {0.63f, 0.13f, 0.94f, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"clear", {0, 0, 0, 0}},
    };
    std::string l = Lower(v);
    for (const auto& n : kNames)
        if (l == n.name) return n.c;
    return std::nullopt;
}

RichText ParseRichText(std::string_view text, const RunStyle& base, bool tags, const FontResolver& fonts) {
    RichText out;
    out.plain.reserve(text.size());
    out.chars.reserve(text.size());
    // Style 0 is the base style, so curIndex can start at 0 and styles.back() always has something
    // to return.
    out.styles.push_back(base);

    RunStyle cur = base;
    int curIndex = 0;
    std::vector<float> sizes, voffsets, cspaces;
    std::vector<int> families;
    std::vector<Color> colors;
    std::vector<std::optional<Color>> marks;
    std::vector<TextAlign> aligns;

    // Marks the index as stale; the table grows only when a character is next pushed.
    // "<color=red><size=50%>A" thus adds one style, not two, and tags with no text after them add
    // none.
    auto styleChanged = [&] { curIndex = -1; };
    auto styleIndex = [&] {
        if (curIndex < 0) {
            // Only the last entry is compared, so coming back to an earlier style adds an equal
            // one: "a<color=red>b</color>c" on a white base gives three entries.
            if (out.styles.back() == cur) curIndex = int(out.styles.size()) - 1;
            else {
                out.styles.push_back(cur);
                curIndex = int(out.styles.size()) - 1;
            }
        }
        return curIndex;
    };
    auto push = [&](std::uint32_t cp, std::string_view bytes) {
        // The offset is the length of plain before the bytes are appended, so these two statements
        // must keep their order.
        out.chars.push_back({cp, int(out.plain.size()), int(bytes.size()), styleIndex()});
        out.plain.append(bytes);
    };
    auto pop = [&](auto& stack, auto& field) {
        // A closing tag with nothing to close changes nothing, but it is still removed from the
        // text.
        if (stack.empty()) return;
        field = stack.back();
        stack.pop_back();
        styleChanged();
    };

    // Applies the tag text between < and >; false when it is not one of ours.
    auto apply = [&](std::string_view tag) -> bool {
        if (tag.empty() || std::isspace(static_cast<unsigned char>(tag.front()))) return false;  // "a < b"
        std::string_view name = tag, value;
        if (auto eq = tag.find('='); eq != std::string_view::npos) {
            name = Trim(tag.substr(0, eq));
            value = Trim(tag.substr(eq + 1));
            // Extra attributes after the value (`<mark=#ff0 padding="2">`) are ignored.
            if (!value.empty() && value.front() != '"' && value.front() != '\'') {
                if (auto sp = value.find(' '); sp != std::string_view::npos) value = value.substr(0, sp);
            }
        }
        const std::string n = Lower(Trim(name));
        const bool closing = !n.empty() && n.front() == '/';
        if (closing && !value.empty()) return false;
        if (n == "br" || n == "br/" || n == "br /") {
            push('\n', "\n");
            return true;
        }
        if (n == "b" || n == "i" || n == "u" || n == "s" || n == "/b" || n == "/i" || n == "/u" || n == "/s")
            return true;
        if (n == "/size") return pop(sizes, cur.size), true;
        if (n == "/font") return pop(families, cur.family), true;
        if (n == "/voffset") return pop(voffsets, cur.voffset), true;
        if (n == "/color") return pop(colors, cur.color), true;
        if (n == "/mark") return pop(marks, cur.mark), true;
        if (n == "/align") return pop(aligns, cur.align), true;
        if (n == "/cspace") return pop(cspaces, cur.cspace), true;
        if (n == "/alpha") {
            // Alpha has no stack: closing it goes back to the base alpha, however deeply alpha
            // tags were nested.
            cur.color.a = base.color.a;
            styleChanged();
            return true;
        }
        if (!n.empty() && n.front() == '#' && value.empty()) {
            auto c = ParseColor(n);
            if (!c) return false;
            // Shares the stack of the named colour tag, so </color> closes this short form too.
            colors.push_back(cur.color);
            cur.color = *c;
            styleChanged();
            return true;
        }
        if (value.empty()) return false;
        if (n == "size") {
            std::string_view v = Unquote(value);
            std::optional<float> s;
            // A signed plain number is relative to the current size, while percentages and em are
            // taken from the base size. With base 36 and current 40, "+4" gives 44 and "150%"
            // gives 54.
            if (!v.empty() && (v.front() == '+' || v.front() == '-') && !EndsWith(v, "%") && !EndsWith(v, "em")) {
                auto d = ParseLength(v, base.size);
                if (d) s = cur.size + *d;
            } else {
                s = ParseLength(v, base.size);
            }
            if (!s) return false;
            sizes.push_back(cur.size);
            cur.size = std::clamp(*s, 1.0f, 1000.0f);
        } else if (n == "font") {
            std::optional<int> f = fonts ? fonts(Unquote(value)) : std::nullopt;
            // Saved even when the font is not found, so that the matching </font> does not pop an
            // outer font.
            families.push_back(cur.family);
            if (f) cur.family = *f;
        } else if (n == "voffset") {
            // Here em means the current size, not the base: at size 20, "0.3em" is 6. The result
            // is stored as a number, so a later size tag does not change it.
            auto v = ParseLength(Unquote(value), cur.size);
            if (!v) return false;
            voffsets.push_back(cur.voffset);
            cur.voffset = *v;
        } else if (n == "cspace") {
            auto v = ParseLength(Unquote(value), cur.size);
            if (!v) return false;
            cspaces.push_back(cur.cspace);
            cur.cspace = *v;
        } else if (n == "color") {
            auto c = ParseColor(value);
            if (!c) return false;
            colors.push_back(cur.color);
            cur.color = *c;
        } else if (n == "alpha") {
            std::string_view v = Unquote(value);
            if (v.size() != 3 || v[0] != '#' || Hex(v[1]) < 0 || Hex(v[2]) < 0) return false;
            cur.color.a = float(Hex(v[1]) * 16 + Hex(v[2])) / 255.0f;
        } else if (n == "mark") {
            auto c = ParseColor(value);
            if (!c) return false;
            marks.push_back(cur.mark);
            cur.mark = *c;
        } else if (n == "align") {
            std::string a = Lower(Unquote(value));
            TextAlign al;
            if (a == "left" || a == "justified" || a == "flush") al = TextAlign::Left;
            else if (a == "center" || a == "centre") al = TextAlign::Center;
            else if (a == "right") al = TextAlign::Right;
            else return false;
            aligns.push_back(cur.align);
            cur.align = al;
        } else {
            return false;
        }
        // Values that cannot be read return before cur or a stack is touched, so a rejected tag
        // leaves no trace.
        styleChanged();
        return true;
    };

    std::size_t i = 0;
    while (i < text.size()) {
        if (tags && text[i] == '<') {
            std::size_t end = text.find('>', i + 1);
            std::size_t nextOpen = text.find('<', i + 1);
            // In "a < b <br>" another '<' comes before the first '>', so the first one is plain
            // text. apply stands last because it changes state and must run only once the other
            // checks pass.
            if (end != std::string_view::npos && end - i <= 256 && (nextOpen == std::string_view::npos || nextOpen > end) &&
                apply(text.substr(i + 1, end - i - 1))) {
                i = end + 1;
                continue;
            }
        }
        // A '<' that was not accepted as a tag also lands here and is written out as a character;
        // the text after it is then scanned normally.
        std::size_t start = i;
        std::uint32_t cp = DecodeUtf8(text, i);
        // Dropped even with tags off, so "\r\n" counts as one line break.
        if (cp == '\r') continue;
        // A single byte of 0x80 or more that decodes to U+FFFD is malformed input. A genuine
        // U+FFFD takes three bytes and is copied below like any other character.
        if (cp == 0xFFFD && i - start == 1 && static_cast<unsigned char>(text[start]) >= 0x80) {
            push(cp, "\xEF\xBF\xBD");  // keep the plain text valid UTF-8
            continue;
        }
        push(cp, text.substr(start, i - start));
    }
    return out;
}

}  // namespace engine::text

/*
 * Splits, joins, replaces, parses and cuts UTF-8 text, keeping no state between calls. The
 * searches work on bytes, which holds for UTF-8 because one character's encoding never turns up
 * inside another's; FirstChars is the one that has to find where characters end.
 */
#include "state/RecordText.h"

#include <charconv>
#include <cstdlib>

namespace RecordText {

std::vector<std::string> Split(std::string_view s, std::string_view separator) {
    std::vector<std::string> parts;
    // An empty separator would be found at every position without moving on, so the text comes
    // back as one piece.
    if (separator.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(s.substr(start));
            break;
        }
        parts.emplace_back(s.substr(start, at - start));
        start = at + separator.size();
    }
    return parts;
}

std::vector<std::string> SplitNonEmptyText(std::string_view s, std::string_view separator) {
    if (s.empty()) return {};
    return Split(s, separator);
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
    if (from.empty()) return s;
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        // Skips the inserted text, so replacing "a" by "aa" ends after one pass instead of
        // matching its own output.
        at += to.size();
    }
    return s;
}

namespace {
template <typename T>
std::optional<T> ParseWhole(std::string_view s) {
    // from_chars takes a minus but no plus, so a leading plus is dropped here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    T v{};
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}
}  // namespace

std::optional<int> ParseInt(std::string_view s) { return ParseWhole<int>(s); }
std::optional<long long> ParseInt64(std::string_view s) { return ParseWhole<long long>(s); }
std::optional<double> ParseNumber(std::string_view s) { return ParseWhole<double>(s); }

std::string_view FirstChars(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    // Each round takes one lead byte and the 10xxxxxx bytes after it, so the cut falls between
    // characters.
    while (i < s.size() && n > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        --n;
    }
    return s.substr(0, i);
}

}  // namespace RecordText

#pragma once
// Small text operations the record rules are written in: the master data keeps its little programs
// in cells ("/" lists, "：" pairs, "-" ids), so the rules split, trim and compare UTF-8 text a lot.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordText {

inline bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}
inline bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
inline bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
// The text without the given suffix (the caller has checked that it ends with it).
inline std::string_view DropSuffix(std::string_view s, std::string_view suffix) {
    return s.substr(0, s.size() - suffix.size());
}

// Every piece between separators, empty pieces included; an empty text gives one empty piece.
std::vector<std::string> Split(std::string_view s, std::string_view separator);
// As Split, but an empty text gives no pieces.
std::vector<std::string> SplitNonEmptyText(std::string_view s, std::string_view separator);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);

// A whole decimal integer with optional sign; none for anything else (no spaces, no trailing text).
std::optional<int> ParseInt(std::string_view s);
std::optional<long long> ParseInt64(std::string_view s);
// A decimal number ("1.5", "-3", "2e3"); none when the whole text is not one.
std::optional<double> ParseNumber(std::string_view s);

// The first n UTF-8 characters (code points) of s.
std::string_view FirstChars(std::string_view s, std::size_t n);

}  // namespace RecordText

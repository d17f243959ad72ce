/*
 * Splits and joins the tab-separated text of the master data, checks UTF-8, and turns column
 * numbers and sheet names into spreadsheet letters and file names. The functions share no state.
 * The splitters keep empty fields, so that positions in their results match the columns and rows
 * of the sheet.
 */
#include "masterdata/GssText.h"

#include <algorithm>

std::vector<std::string> GssText::SplitTabs(std::string_view line) {
    return Split(line, '\t');
}

std::vector<std::string> GssText::Split(std::string_view text, char sep) {
    std::vector<std::string> out;
    // There is one field more than separators: "a,,b" gives a, an empty field and b, and an empty
    // text gives one empty field.
    out.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), sep)) + 1);
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = text.find(sep, start);
        if (p == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, p - start));
        start = p + 1;
    }
}

std::string GssText::JoinTabs(const std::vector<std::string>& cells) {
    std::size_t n = cells.empty() ? 0 : cells.size() - 1;
    for (const auto& c : cells) n += c.size();
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += '\t';
        out += cells[i];
    }
    return out;
}

std::vector<std::string_view> GssText::SplitLines(std::string_view text) {
    // The views point into the caller's text, which must outlive them and stay unchanged. A text
    // ending in a line break gives an empty last line.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = text.find('\n', start);
        if (p == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, p - start));
        start = p + 1;
    }
}

void GssText::ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty pattern would be found at the same place each time, and the loop below would not
    // end.
    if (from.empty()) return;
    std::size_t p = text.find(from);
    if (p == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t last = 0;
    for (; p != std::string::npos; p = text.find(from, last)) {
        out.append(text, last, p - last);
        out += to;
        // The search goes on in the old text behind the match, so inserted text is not searched
        // again even if it contains the pattern.
        last = p + from.size();
    }
    out.append(text, last, std::string::npos);
    text = std::move(out);
}

std::size_t GssText::FindInvalidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        // Bounds of the second byte. The raised ones after E0 and F0 reject overlong forms, and
        // the lowered one after F4 stops at U+10FFFF. E0 80 80 fails because 80 is below A0.
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return i;
        }
        // Must come before the following bytes are read; a sequence cut off by the end is reported
        // at its lead byte.
        if (i + len > n) return i;
        if (p[i + 1] < lo || p[i + 1] > hi) return i;
        for (int k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return i;
        i += len;
    }
    return std::string_view::npos;
}

std::string ExcelColumn(int columnIndex) {
    if (columnIndex < 0) return {};
    // Bijective base 26; for two letters this is exactly "first letter = index / 26 counted from A = 1".
    std::string out;
    long long n = static_cast<long long>(columnIndex) + 1;
    while (n > 0) {
        // The letters have no zero, hence the step down: index 26 starts as n = 27, gives A and
        // leaves 1, which gives A again, so AA.
        --n;
        out.insert(out.begin(), static_cast<char>('A' + n % 26));
        n /= 26;
    }
    return out;
}

std::string GssText::SheetFileStem(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // '%' is escaped too, or SheetNameFromStem could not tell it from an escape. UI/Text
        // becomes UI%2FText, while bytes from 0x80 up stay as they are.
        if (c < 0x20 || c == 0x7F || std::string_view("%/\\:*?\"<>|").find(ch) != std::string_view::npos) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::optional<std::string> GssText::SheetNameFromStem(std::string_view stem) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < stem.size(); ++i) {
        if (stem[i] != '%') {
            out += stem[i];
            continue;
        }
        // Two digits must follow the '%': "a%2" fails with 3 >= 3, "a%2F" passes with 3 against 4.
        if (i + 2 >= stem.size()) return std::nullopt;
        const int a = hex(stem[i + 1]), b = hex(stem[i + 2]);
        if (a < 0 || b < 0) return std::nullopt;
        out += static_cast<char>(a * 16 + b);
        i += 2;
    }
    return out;
}

/*
 * Looks up cells, rows and row ranges in tab-separated lines. ColumnIndex first turns titles into
 * column numbers, and an unknown title ends the lookup before a line is split. For the range
 * lookups an answer of none can therefore differ from an empty list, and a test that compares with
 * them checks that difference as well.
 */
#pragma once
// The straightforward lookups: every call splits the rows afresh and scans from the top. The reference
// the indexed table must agree with, and the baseline of the benchmark.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "masterdata/GssText.h"

namespace gss_linear {

using Row = std::vector<std::string>;

// An empty title means the first column, even when titles is empty. Otherwise the first exact,
// case-sensitive match counts.
inline int ColumnIndex(const std::vector<std::string>& titles, std::string_view title) {
    if (title.empty()) return 0;
    for (int i = 0; i < static_cast<int>(titles.size()); ++i)
        if (titles[i] == title) return i;
    return -1;
}

// A row must reach both columns to match, even when its key is right. With titles K and V and the
// rows "a" and "a, 5", the key a gives 5 for V from the second row, while GetRowIndex gives 0.
inline std::optional<std::string> GetData(const std::vector<std::string>& titles,
                                          const std::vector<std::string>& data, std::string_view key,
                                          std::string_view dataColumn, std::string_view keyColumn) {
    const int di = ColumnIndex(titles, dataColumn), ki = ColumnIndex(titles, keyColumn);
    if (di < 0 || ki < 0) return std::nullopt;
    for (const auto& line : data) {
        const Row cells = GssText::SplitTabs(line);
        if (static_cast<int>(cells.size()) > ki && static_cast<int>(cells.size()) > di && cells[ki] == key)
            return cells[di];
    }
    return std::nullopt;
}

inline int GetRowIndex(const std::vector<std::string>& titles, const std::vector<std::string>& data,
                       std::string_view key, std::string_view column) {
    const int ci = ColumnIndex(titles, column);
    if (ci < 0) return -1;
    for (int i = 0; i < static_cast<int>(data.size()); ++i) {
        const Row cells = GssText::SplitTabs(data[i]);
        if (static_cast<int>(cells.size()) > ci && cells[ci] == key) return i;
    }
    return -1;
}

// A row without cells counts as blank.
inline bool Blank(const Row& r) {
    for (const auto& c : r)
        if (!c.empty()) return false;
    return true;
}

// An existing column without a match gives an empty list; nullopt is kept for an unknown column.
inline std::optional<std::vector<Row>> GetRange(const std::vector<std::string>& titles,
                                                const std::vector<std::string>& data, std::string_view key,
                                                std::string_view column) {
    const int ci = ColumnIndex(titles, column);
    if (ci < 0) return std::nullopt;
    std::vector<Row> out;
    for (const auto& line : data) {
        Row cells = GssText::SplitTabs(line);
        if (static_cast<int>(cells.size()) > ci && cells[ci] == key) out.push_back(std::move(cells));
    }
    return out;
}

// Takes the first row with the key and the rows under it whose key cell is empty or absent, up to
// a blank row. A second row with the same key ends the range too, since hasKey tests for any text.
inline std::optional<std::vector<Row>> GetRangeFull(const std::vector<std::string>& titles,
                                                    const std::vector<std::string>& data,
                                                    std::string_view key, std::string_view column) {
    const int ci = ColumnIndex(titles, column);
    if (ci < 0) return std::nullopt;
    std::vector<Row> out;
    bool in = false;
    for (const auto& line : data) {
        Row cells = GssText::SplitTabs(line);
        const bool hasKey = static_cast<int>(cells.size()) > ci && !cells[ci].empty();
        if (!in) {
            if (static_cast<int>(cells.size()) > ci && cells[ci] == key) {
                in = true;
                out.push_back(std::move(cells));
            }
            continue;
        }
        if (Blank(cells) || hasKey) break;
        out.push_back(std::move(cells));
    }
    if (!in) return std::nullopt;
    return out;
}

}  // namespace gss_linear

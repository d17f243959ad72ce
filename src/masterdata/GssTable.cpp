/*
 * Answers lookups by key and column title over rows that do not change after construction. A
 * lookup turns titles into column numbers with GetColumnIndex, then asks Matches for the rows
 * holding the key, and IndexOf builds that column's index the first time it is needed. Data joins
 * the rows into lines in the same lazy way. Both caches are mutable and filled from const methods,
 * so calls on one table from several threads need a lock.
 */
#include "masterdata/GssTable.h"

#include <algorithm>
#include <unordered_map>

#include "masterdata/GssText.h"

struct GssTable::ColumnIndex {
    // Views into the table's own cells; the rows never change after construction.
    std::unordered_map<std::string_view, std::vector<int>> rows;
};

GssTable::GssTable() = default;

GssTable::GssTable(std::string name, std::vector<std::string> titles, std::vector<Row> rows, int titleLines)
    : _name(std::move(name)), _titles(std::move(titles)), _rows(std::move(rows)), _titleLines(titleLines) {}

// The split keeps empty cells, so an empty line becomes a row with one empty cell, which IsBlank
// still counts as blank.
GssTable GssTable::FromData(std::string name, std::vector<std::string> titles,
                            const std::vector<std::string>& data, int titleLines) {
    std::vector<Row> rows;
    rows.reserve(data.size());
    for (const auto& line : data) rows.push_back(GssText::SplitTabs(line));
    return GssTable(std::move(name), std::move(titles), std::move(rows), titleLines);
}

// The caches are left out: the other table's indexes view its own cells, so the copy builds new
// ones on first use.
GssTable::GssTable(const GssTable& o)
    : _name(o._name), _titles(o._titles), _rows(o._rows), _titleLines(o._titleLines) {}

GssTable& GssTable::operator=(const GssTable& o) {
    if (this != &o) {
        _name = o._name;
        _titles = o._titles;
        _data.clear();
        _dataFilled = false;
        _rows = o._rows;
        _titleLines = o._titleLines;
        // The old indexes view cells that the assignment to _rows has replaced, so they must go.
        _indexes.clear();
    }
    return *this;
}

// A moved vector keeps its buffer, so the index's views into the cells stay valid.
GssTable::GssTable(GssTable&&) noexcept = default;
GssTable& GssTable::operator=(GssTable&&) noexcept = default;
// Defined here, where ColumnIndex is complete, because the unique_ptrs in _indexes need that to
// delete it.
GssTable::~GssTable() = default;

void GssTable::FillData() const {
    _data.clear();
    _data.reserve(_rows.size());
    for (const auto& r : _rows) _data.push_back(GssText::JoinTabs(r));
    _dataFilled = true;
}

const std::vector<std::string>& GssTable::Data() const {
    if (!_dataFilled) FillData();
    return _data;
}

bool GssTable::IsBlank(const Row& row) {
    // A row without cells is blank too; one with a cell holding just a space is not.
    return std::all_of(row.begin(), row.end(), [](const std::string& c) { return c.empty(); });
}

const GssTable::ColumnIndex& GssTable::IndexOf(int column) const {
    // Callers must have ruled out the -1 of GetColumnIndex. Columns below the new one get null
    // slots until they are asked for.
    if (static_cast<int>(_indexes.size()) <= column) _indexes.resize(column + 1);
    auto& slot = _indexes[column];
    if (!slot) {
        // On the heap, so the returned reference stays valid when a later call resizes _indexes.
        slot = std::make_unique<ColumnIndex>();
        slot->rows.reserve(_rows.size());
        for (int i = 0; i < static_cast<int>(_rows.size()); ++i) {
            const Row& r = _rows[i];
            // Rows go in by ascending number, so the front of a list is the first match, which
            // GetRowIndex and GetRangeFull rely on.
            if (column < static_cast<int>(r.size())) slot->rows[r[column]].push_back(i);
        }
    }
    return *slot;
}

const std::vector<int>* GssTable::Matches(std::string_view key, int column) const {
    const auto& idx = IndexOf(column).rows;
    auto it = idx.find(key);
    return it == idx.end() ? nullptr : &it->second;
}

int GssTable::GetColumnIndex(std::string_view title) const {
    if (title.empty()) return 0;
    for (int i = 0; i < static_cast<int>(_titles.size()); ++i)
        if (_titles[i] == title) return i;
    return -1;
}

int GssTable::GetRowIndex(std::string_view key, std::string_view column) const {
    const int ci = GetColumnIndex(column);
    if (ci < 0) return -1;
    const auto* m = Matches(key, ci);
    return m ? m->front() : -1;
}

std::optional<GssTable::Row> GssTable::GetRow(std::string_view key, std::string_view column) const {
    const int i = GetRowIndex(key, column);
    if (i < 0) return std::nullopt;
    return _rows[i];
}

std::optional<std::string> GssTable::GetData(std::string_view key, std::string_view dataColumn,
                                             std::string_view keyColumn) const {
    const int di = GetColumnIndex(dataColumn);
    const int ki = GetColumnIndex(keyColumn);
    if (di < 0 || ki < 0) return std::nullopt;
    const auto* m = Matches(key, ki);
    if (!m) return std::nullopt;
    // Rows too short for the data column are passed over: if the key is in rows 2 and 5 and row 2
    // ends early, the answer comes from row 5.
    for (int r : *m)
        if (di < static_cast<int>(_rows[r].size())) return _rows[r][di];
    return std::nullopt;
}

std::optional<std::vector<std::string>> GssTable::GetColumn(std::string_view column) const {
    const int ci = GetColumnIndex(column);
    if (ci < 0) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(_rows.size());
    for (const auto& r : _rows) out.push_back(ci < static_cast<int>(r.size()) ? r[ci] : std::string());
    return out;
}

std::optional<std::vector<GssTable::Row>> GssTable::GetColumns(std::string_view column) const {
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(_titles.size()); ++i) {
        // Part of a title is enough, and columns between the outer two matches come along: for the
        // titles id, text/jp, note, text/en and the word text, the range is 1 to 3, with note
        // inside.
        if (_titles[i].find(column) == std::string::npos) continue;
        if (first < 0) first = i;
        last = i;
    }
    if (first < 0) return std::nullopt;
    std::vector<Row> out;
    out.reserve(_rows.size());
    for (const auto& r : _rows) {
        const int end = std::min<int>(last + 1, static_cast<int>(r.size()));
        out.emplace_back(first < end ? Row(r.begin() + first, r.begin() + end) : Row());
    }
    return out;
}

std::optional<std::vector<GssTable::Row>> GssTable::GetRange(std::string_view key,
                                                             std::string_view column) const {
    const int ci = GetColumnIndex(column);
    if (ci < 0) return std::nullopt;
    std::vector<Row> out;
    // An unknown key gives an empty list here and only an unknown column gives nullopt;
    // GetRangeFull gives nullopt for both.
    if (const auto* m = Matches(key, ci))
        for (int r : *m) out.push_back(_rows[r]);
    return out;
}

std::optional<std::vector<std::string>> GssTable::GetRange(std::string_view key, std::string_view dataColumn,
                                                           std::string_view keyColumn) const {
    const int di = GetColumnIndex(dataColumn);
    const int ki = GetColumnIndex(keyColumn);
    if (di < 0 || ki < 0) return std::nullopt;
    std::vector<std::string> out;
    // Rows too short for the data column are left out, so the list can be shorter than the number
    // of matches.
    if (const auto* m = Matches(key, ki))
        for (int r : *m)
            if (di < static_cast<int>(_rows[r].size())) out.push_back(_rows[r][di]);
    return out;
}

std::optional<std::vector<GssTable::Row>> GssTable::GetRangeFull(std::string_view key,
                                                                 std::string_view column) const {
    const int ci = GetColumnIndex(column);
    if (ci < 0) return std::nullopt;
    const auto* m = Matches(key, ci);
    if (!m) return std::nullopt;
    std::vector<Row> out;
    const int n = static_cast<int>(_rows.size());
    int r = m->front();
    out.push_back(_rows[r]);
    for (++r; r < n; ++r) {
        const Row& row = _rows[r];
        if (IsBlank(row)) break;
        // A row that ends before the key column counts as having an empty key cell. With the key
        // cells A, empty, empty, B in rows 3 to 6, asking for A gives rows 3 to 5.
        if (ci < static_cast<int>(row.size()) && !row[ci].empty()) break;
        out.push_back(row);
    }
    return out;
}

std::optional<std::vector<std::string>> GssTable::GetRangeFull(std::string_view key,
                                                               std::string_view dataColumn,
                                                               std::string_view keyColumn) const {
    const int di = GetColumnIndex(dataColumn);
    if (di < 0) return std::nullopt;
    auto block = GetRangeFull(key, keyColumn);
    if (!block) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& r : *block)
        if (di < static_cast<int>(r.size())) out.push_back(r[di]);
    return out;
}

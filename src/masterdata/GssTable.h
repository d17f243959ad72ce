#pragma once
// One imported master-data table: column titles and data rows of string cells. Read-only after import,
// so rows are split once and key columns are indexed on first use; every answer is still that of a
// linear first-match scan (first row wins, rows too short for a column do not match).
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GssTable {
  public:
    using Row = std::vector<std::string>;

    GssTable();
    GssTable(std::string name, std::vector<std::string> titles, std::vector<Row> rows, int titleLines = 1);
    // From the stored form: rows as tab-joined lines.
    static GssTable FromData(std::string name, std::vector<std::string> titles,
                             const std::vector<std::string>& data, int titleLines = 1);
    GssTable(const GssTable& other);
    GssTable& operator=(const GssTable& other);
    GssTable(GssTable&&) noexcept;
    GssTable& operator=(GssTable&&) noexcept;
    ~GssTable();

    const std::string& Name() const { return _name; }
    const std::vector<std::string>& TitleList() const { return _titles; }
    // Each data row joined with tabs.
    const std::vector<std::string>& Data() const;
    int TitleLines() const { return _titleLines; }
    const std::vector<Row>& Rows() const { return _rows; }
    int RowCount() const { return static_cast<int>(_rows.size()); }

    // 0 for an empty title (the first column is the default key column), else the first exact match or -1.
    int GetColumnIndex(std::string_view title) const;
    std::vector<Row> GetSheet() const { return _rows; }
    int GetRowIndex(std::string_view key, std::string_view column = {}) const;
    std::optional<Row> GetRow(std::string_view key, std::string_view column = {}) const;
    std::optional<std::string> GetData(std::string_view key, std::string_view dataColumn,
                                       std::string_view keyColumn = {}) const;
    // A row too short for the column gives an empty cell, so the list stays aligned with the rows.
    std::optional<std::vector<std::string>> GetColumn(std::string_view column = {}) const;
    // Per row the cells from the first to the last column whose title contains `column`.
    std::optional<std::vector<Row>> GetColumns(std::string_view column) const;
    std::optional<std::vector<Row>> GetRange(std::string_view key, std::string_view column = {}) const;
    std::optional<std::vector<std::string>> GetRange(std::string_view key, std::string_view dataColumn,
                                                     std::string_view keyColumn) const;
    // The block from the first row holding `key` over the following non-blank rows whose key cell is empty.
    std::optional<std::vector<Row>> GetRangeFull(std::string_view key, std::string_view column = {}) const;
    std::optional<std::vector<std::string>> GetRangeFull(std::string_view key, std::string_view dataColumn,
                                                         std::string_view keyColumn) const;

    template <typename T>
    static std::vector<T> Trim(const std::vector<T>& src, int start, int length) {
        if (start < 0) start = 0;
        if (length < 0 || start >= static_cast<int>(src.size())) return {};
        const int end = std::min<int>(static_cast<int>(src.size()), start + length);
        return std::vector<T>(src.begin() + start, src.begin() + end);
    }

    static bool IsBlank(const Row& row);

  private:
    struct ColumnIndex;
    const ColumnIndex& IndexOf(int column) const;
    // Rows whose cell in `column` equals key, in row order; null when none.
    const std::vector<int>* Matches(std::string_view key, int column) const;
    void FillData() const;

    std::string _name;
    std::vector<std::string> _titles;
    mutable std::vector<std::string> _data;  // joined on first use
    mutable bool _dataFilled = false;
    std::vector<Row> _rows;
    int _titleLines = 1;
    mutable std::vector<std::unique_ptr<ColumnIndex>> _indexes;
};

#pragma once
// The address of one master-data text cell: sheet, key value, data column, key column (empty = first).
#include <string>

class GssKey {
  public:
    std::string sheet;
    std::string row;
    std::string column;
    std::string keyColumn;

    GssKey() = default;
    GssKey(std::string sheet_, std::string row_, std::string column_)
        : sheet(std::move(sheet_)), row(std::move(row_)), column(std::move(column_)) {}
    GssKey(std::string sheet_, std::string row_, std::string column_, std::string keyColumn_)
        : sheet(std::move(sheet_)),
          row(std::move(row_)),
          column(std::move(column_)),
          keyColumn(std::move(keyColumn_)) {}

    bool operator==(const GssKey&) const = default;
};

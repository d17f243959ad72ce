/*
 * Declares static lookups and no fields, so a caller needs no object and the class itself holds no
 * state. A call names a sheet and then narrows it by key and column; GetTableList starts from an
 * asset name instead. Absence is part of the return type: a null pointer for the table lookups and
 * an empty optional for the others, except the two index lookups with their plain int. An empty
 * vector inside a filled optional is therefore a different answer from none.
 */
#pragma once
// The master-data lookups the game calls: sheet by name over the configured workbooks, then the table
// operation. A missing sheet answers none (0 for the two index lookups); nothing is logged.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Declared only, so code that looks inside a returned table has to include that class's own
// header.
class GssTable;

namespace Brinwick {

class Gss {
  public:
    using Row = std::vector<std::string>;

    // The pointer hands over no ownership; test it for null before use.
    static const GssTable* GetTable(std::string_view sheet, std::string_view assetName = {});
    static const GssTable* GetTableWithTag(std::string_view sheet, std::string_view tag);
    static std::optional<std::vector<Row>> GetSheet(std::string_view sheet);
    static std::optional<std::vector<std::string>> GetTableList(std::string_view assetName);
    static std::optional<std::vector<std::string>> GetTitleList(std::string_view sheet);
    // The column to read comes before the column to search. Both are string views, so a swapped
    // pair still compiles.
    static std::optional<std::string> GetData(std::string_view sheet, std::string_view key,
                                              std::string_view dataColumn, std::string_view keyColumn = {});
    static std::optional<Row> GetRow(std::string_view sheet, std::string_view key,
                                     std::string_view columnName = {});
    // To name a workbook, columnName has to be passed too, if only as {}, because assetName is the
    // last default.
    static std::optional<std::vector<Row>> GetRowRange(std::string_view sheet, std::string_view key,
                                                       std::string_view columnName = {},
                                                       std::string_view assetName = {});
    static std::optional<std::vector<Row>> GetRowRangeFull(std::string_view sheet, std::string_view key,
                                                           std::string_view columnName = {},
                                                           std::string_view assetName = {});
    // The 0 of a missing sheet is an ordinary int, so 0 alone does not prove a hit.
    static int GetRowIndex(std::string_view sheet, std::string_view key, std::string_view columnName = {});
    static std::optional<std::vector<std::string>> GetColumn(std::string_view sheet,
                                                             std::string_view columnName = {});
    static std::optional<std::vector<Row>> GetColumns(std::string_view sheet, std::string_view columnName);
    static std::optional<std::vector<std::string>> GetColumnRange(std::string_view sheet,
                                                                  std::string_view key,
                                                                  std::string_view dataColumn,
                                                                  std::string_view keyColumn = {},
                                                                  std::string_view assetName = {});
    static std::optional<std::vector<std::string>> GetColumnRangeFull(std::string_view sheet,
                                                                      std::string_view key,
                                                                      std::string_view dataColumn,
                                                                      std::string_view keyColumn = {},
                                                                      std::string_view assetName = {});
    static int GetColumnIndex(std::string_view sheet, std::string_view columnName = {});
};

}  // namespace Brinwick

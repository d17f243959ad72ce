#pragma once
// The master-data reads of the records and texts, in one place, with the few caches the speed of a
// town rebuild needs. Tables are read-only after import; ClearCache() drops what was derived from them.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordSheets {

// Lookups as the tables answer them: none for a missing sheet, column or key. An empty column name is
// the first column.
std::optional<std::string> Data(std::string_view sheet, std::string_view key, std::string_view dataColumn,
                                std::string_view keyColumn = {});
std::optional<std::vector<std::string>> Column(std::string_view sheet, std::string_view column = {});
// The cells of `column` in the block keyed by `key` (the key row and its continuation rows).
std::optional<std::vector<std::string>> ColumnRangeFull(std::string_view sheet, std::string_view key,
                                                        std::string_view dataColumn, std::string_view keyColumn = {});
// Index of the first data row whose `column` cell is `key`; -1 when the sheet, column or key is absent.
int RowIndex(std::string_view sheet, std::string_view key, std::string_view column);
// Every data row split into cells; none for a missing sheet.
std::optional<std::vector<std::vector<std::string>>> Rows(std::string_view sheet);
bool HasSheet(std::string_view sheet);

// The non-empty cells of the "ID" column of a list sheet, cached (asked for on every scenario built).
const std::vector<std::string>& IdList(std::string_view sheet);
// The id lists of several sheets, concatenated in order, cached.
const std::vector<std::string>& JoinedIdList(std::initializer_list<std::string_view> sheets);

// The text of a "[refs]" reference in the current language; any other text as it is.
std::string Localized(std::string_view text);
// A tuning number of "数値データ/" + type (0, with an error logged, when missing).
double Number(std::string_view type, std::string_view key);

void ClearCache();

}  // namespace RecordSheets

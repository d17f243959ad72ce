/*
 * Answers questions about master-data sheets by sheet, key and column name. A query that reads a
 * sheet first finds its table through GssDataHelper and then hands the key and column names to
 * that GssTable, which does the matching. Nothing is cached here, so each call repeats the lookup.
 * When the sheet is not found, queries returning an optional give nullopt and the two index
 * queries give 0.
 */
#include "masterdata/BrinwickGss.h"

#include "masterdata/GssDataHelper.h"
#include "masterdata/GssTable.h"

namespace Brinwick {

const GssTable* Gss::GetTable(std::string_view sheet, std::string_view assetName) {
    // The result may be null; the sheet queries below each test it before they use the table.
    return GssDataHelper::GetTable(sheet, assetName);
}

const GssTable* Gss::GetTableWithTag(std::string_view sheet, std::string_view tag) {
    return GssDataHelper::GetTableWithTag(sheet, tag);
}

std::optional<std::vector<Gss::Row>> Gss::GetSheet(std::string_view sheet) {
    const GssTable* t = GetTable(sheet);
    // nullopt from this test means that the sheet itself was not found, not that it has no rows.
    if (!t) return std::nullopt;
    return t->GetSheet();
}

std::optional<std::vector<std::string>> Gss::GetTableList(std::string_view assetName) {
    // Asks about a workbook rather than a sheet, so it goes straight to the helper and no table is
    // involved.
    return GssDataHelper::GetTableList(assetName);
}

std::optional<std::vector<std::string>> Gss::GetTitleList(std::string_view sheet) {
    const GssTable* t = GetTable(sheet);
    if (!t) return std::nullopt;
    return t->TitleList();
}

std::optional<std::string> Gss::GetData(std::string_view sheet, std::string_view key,
                                        std::string_view dataColumn, std::string_view keyColumn) {
    const GssTable* t = GetTable(sheet);
    if (!t) return std::nullopt;
    // The arguments are all string views, so the compiler would accept them in the wrong order:
    // the key comes first, then the column to read, then the column to search.
    return t->GetData(key, dataColumn, keyColumn);
}

std::optional<Gss::Row> Gss::GetRow(std::string_view sheet, std::string_view key,
                                    std::string_view columnName) {
    const GssTable* t = GetTable(sheet);
    if (!t) return std::nullopt;
    return t->GetRow(key, columnName);
}

std::optional<std::vector<Gss::Row>> Gss::GetRowRange(std::string_view sheet, std::string_view key,
                                                      std::string_view columnName,
                                                      std::string_view assetName) {
    // The asset name goes along with the sheet name, so the caller can choose the workbook;
    // queries without that parameter rely on the default of GetTable.
    const GssTable* t = GetTable(sheet, assetName);
    if (!t) return std::nullopt;
    return t->GetRange(key, columnName);
}

std::optional<std::vector<Gss::Row>> Gss::GetRowRangeFull(std::string_view sheet, std::string_view key,
                                                          std::string_view columnName,
                                                          std::string_view assetName) {
    const GssTable* t = GetTable(sheet, assetName);
    if (!t) return std::nullopt;
    return t->GetRangeFull(key, columnName);
}

int Gss::GetRowIndex(std::string_view sheet, std::string_view key, std::string_view columnName) {
    const GssTable* t = GetTable(sheet);
    // A missing sheet also gives 0, so a caller that has to tell that case apart asks GetTable
    // first.
    return t ? t->GetRowIndex(key, columnName) : 0;
}

std::optional<std::vector<std::string>> Gss::GetColumn(std::string_view sheet, std::string_view columnName) {
    const GssTable* t = GetTable(sheet);
    if (!t) return std::nullopt;
    return t->GetColumn(columnName);
}

std::optional<std::vector<Gss::Row>> Gss::GetColumns(std::string_view sheet, std::string_view columnName) {
    const GssTable* t = GetTable(sheet);
    if (!t) return std::nullopt;
    return t->GetColumns(columnName);
}

std::optional<std::vector<std::string>> Gss::GetColumnRange(std::string_view sheet, std::string_view key,
                                                            std::string_view dataColumn,
                                                            std::string_view keyColumn,
                                                            std::string_view assetName) {
    const GssTable* t = GetTable(sheet, assetName);
    if (!t) return std::nullopt;
    // This three-argument form of GetRange yields the cells of one column as strings, while the
    // two-argument form used by GetRowRange yields whole rows.
    return t->GetRange(key, dataColumn, keyColumn);
}

std::optional<std::vector<std::string>> Gss::GetColumnRangeFull(std::string_view sheet, std::string_view key,
                                                                std::string_view dataColumn,
                                                                std::string_view keyColumn,
                                                                std::string_view assetName) {
    const GssTable* t = GetTable(sheet, assetName);
    if (!t) return std::nullopt;
    return t->GetRangeFull(key, dataColumn, keyColumn);
}

int Gss::GetColumnIndex(std::string_view sheet, std::string_view columnName) {
    const GssTable* t = GetTable(sheet);
    // As with GetRowIndex, 0 is also the answer when there is no such sheet.
    return t ? t->GetColumnIndex(columnName) : 0;
}

}  // namespace Brinwick

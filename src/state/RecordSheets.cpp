/*
 * Passes sheet lookups on to the imported tables and caches the id lists built from them. A cached
 * list is reused only while the lookup returns the same table pointers; ClearCache() covers the
 * case where table contents change behind an unchanged pointer. Tuning numbers are read on each
 * call, without a cache.
 */
#include "state/RecordSheets.h"

#include <map>

#include "masterdata/BrinwickGss.h"
#include "masterdata/GssTable.h"
#include "masterdata/LocalizationData.h"
#include "platform/Log.h"
#include "state/RecordText.h"

namespace {

// A list derived from one table stays valid while the lookup answers the same table.
struct CachedList {
    // One entry per requested sheet, in order, with null for a missing sheet, so a sheet that
    // appears later makes the list rebuild.
    std::vector<const GssTable*> tables;
    std::vector<std::string> ids;
};

std::map<std::string, CachedList, std::less<>>& IdCache() {
    static std::map<std::string, CachedList, std::less<>> cache;
    return cache;
}

void AppendIds(const GssTable* table, std::vector<std::string>& out) {
    if (!table) return;
    if (auto column = table->GetColumn("ID")) {
        for (auto& id : *column)
            if (!id.empty()) out.push_back(std::move(id));
    }
}

// The reference points into the cache: ClearCache() ends its life, and a rebuild under the same
// key changes the list behind it.
const std::vector<std::string>& CachedIds(std::string_view cacheKey,
                                          std::initializer_list<std::string_view> sheets) {
    std::vector<const GssTable*> tables;
    for (auto sheet : sheets) tables.push_back(Brinwick::Gss::GetTable(sheet));
    auto& cache = IdCache();
    auto it = cache.find(cacheKey);
    if (it != cache.end() && it->second.tables == tables) return it->second.ids;
    CachedList entry{tables, {}};
    for (auto* table : tables) AppendIds(table, entry.ids);
    return cache.insert_or_assign(std::string(cacheKey), std::move(entry)).first->second.ids;
}

}  // namespace

namespace RecordSheets {

std::optional<std::string> Data(std::string_view sheet, std::string_view key, std::string_view dataColumn,
                                std::string_view keyColumn) {
    return Brinwick::Gss::GetData(sheet, key, dataColumn, keyColumn);
}

std::optional<std::vector<std::string>> Column(std::string_view sheet, std::string_view column) {
    return Brinwick::Gss::GetColumn(sheet, column);
}

std::optional<std::vector<std::string>> ColumnRangeFull(std::string_view sheet, std::string_view key,
                                                        std::string_view dataColumn,
                                                        std::string_view keyColumn) {
    return Brinwick::Gss::GetColumnRangeFull(sheet, key, dataColumn, keyColumn);
}

int RowIndex(std::string_view sheet, std::string_view key, std::string_view column) {
    const GssTable* table = Brinwick::Gss::GetTable(sheet);
    return table ? table->GetRowIndex(key, column) : -1;
}

std::optional<std::vector<std::vector<std::string>>> Rows(std::string_view sheet) {
    return Brinwick::Gss::GetSheet(sheet);
}

bool HasSheet(std::string_view sheet) {
    return Brinwick::Gss::GetTable(sheet) != nullptr;
}

const std::vector<std::string>& IdList(std::string_view sheet) {
    return CachedIds(sheet, {sheet});
}

const std::vector<std::string>& JoinedIdList(std::initializer_list<std::string_view> sheets) {
    std::string key;
    for (auto sheet : sheets) {
        key += sheet;
        // The separator keeps different sheet groups apart: without it, "AB" with "C" and "A" with
        // "BC" would share one key. It also keeps a joined list of one sheet apart from its
        // IdList() entry.
        key += '\n';
    }
    return CachedIds(key, sheets);
}

std::string Localized(std::string_view text) {
    return LocalizationData::Get(text);
}

double Number(std::string_view type, std::string_view key) {
    auto cell = Data("数値データ/" + std::string(type), key, "Value", "Key");
    if (cell) {
        // A cell that does not parse as a number is treated like a missing one, so the caller gets
        // 0 and the log names the type and key.
        if (auto n = RecordText::ParseNumber(*cell)) return *n;
    }
    engine::LogError("SlumUtil.MasterData type=" + std::string(type) + " key=" + std::string(key));
    return 0.0;
}

void ClearCache() {
    IdCache().clear();
}

}  // namespace RecordSheets

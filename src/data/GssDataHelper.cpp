/*
 * Keeps one process-wide list of shared workbooks and answers table lookups by scanning it from
 * front to back. SetWorkbooks replaces the list and the other methods only read it, so a lookup
 * made earlier finds nothing. Raw pointers handed out are borrowed from the workbooks in the list.
 */
#include "data/GssDataHelper.h"

#include "data/GssObject.h"

namespace {
std::vector<std::shared_ptr<const GssObject>>& List() {
    static std::vector<std::shared_ptr<const GssObject>> list;
    return list;
}
}  // namespace

void GssDataHelper::SetWorkbooks(std::vector<std::shared_ptr<const GssObject>> workbooks) {
    // The old list's shares are dropped here, so table pointers fetched earlier must not be kept
    // across this call.
    List() = std::move(workbooks);
}

const std::vector<std::shared_ptr<const GssObject>>& GssDataHelper::Workbooks() { return List(); }

const GssObject* GssDataHelper::GetWorkbook(std::string_view assetName) {
    for (const auto& w : List())
        if (w && w->AssetName() == assetName) return w.get();
    return nullptr;
}

const GssTable* GssDataHelper::GetTable(std::string_view sheet, std::string_view assetName) {
    const std::string key(sheet);
    if (!assetName.empty()) {
        const GssObject* w = GetWorkbook(assetName);
        // A named workbook without the sheet ends the search; the other workbooks are not tried.
        return w ? w->GetTable(key) : nullptr;
    }
    for (const auto& w : List())
        if (w)
            if (const GssTable* t = w->GetTable(key)) return t;
    return nullptr;
}

const GssTable* GssDataHelper::GetTableWithTag(std::string_view sheet, std::string_view tag) {
    const std::string key(sheet);
    // Several workbooks may carry one tag, so the scan goes on past a tagged workbook that lacks
    // the sheet.
    for (const auto& w : List())
        if (w && w->TAG == tag)
            if (const GssTable* t = w->GetTable(key)) return t;
    return nullptr;
}

std::optional<std::vector<std::string>> GssDataHelper::GetSheetList(std::string_view assetName) {
    const GssObject* w = GetWorkbook(assetName);
    if (!w) return std::nullopt;
    return w->GetSheetList();
}

std::optional<std::vector<std::string>> GssDataHelper::GetTableList(std::string_view assetName) {
    const GssObject* w = GetWorkbook(assetName);
    if (!w) return std::nullopt;
    return w->GetTableList();
}

#pragma once
// The configured master-data workbooks, in lookup order, and the spreadsheet endpoint's download and post.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GssObject;
class GssTable;

class GssDataHelper {
public:
    // The workbooks every lookup searches, in configuration order. Set once at start-up.
    static void SetWorkbooks(std::vector<std::shared_ptr<const GssObject>> workbooks);
    static const std::vector<std::shared_ptr<const GssObject>>& Workbooks();

    // Empty assetName: the first workbook holding the table answers. Otherwise only the first workbook of
    // that asset name is searched. Null when none holds it.
    static const GssTable* GetTable(std::string_view sheet, std::string_view assetName = {});
    static const GssTable* GetTableWithTag(std::string_view sheet, std::string_view tag);
    static const GssObject* GetWorkbook(std::string_view assetName);
    // Null when there is no workbook of that name.
    static std::optional<std::vector<std::string>> GetSheetList(std::string_view assetName);
    static std::optional<std::vector<std::string>> GetTableList(std::string_view assetName);
};

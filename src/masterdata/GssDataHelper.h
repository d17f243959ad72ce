#pragma once
// The configured master-data workbooks, in lookup order, and the spreadsheet endpoint: the download of
// sheets for the import and the post of rows. The component is the persistent host of the posts.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"

class GssObject;
class GssTable;

namespace engine {
struct HttpRequest;
}

class GssDataHelper : public engine::ComponentT<GssDataHelper> {
  public:
    // The body of a post, sent as JSON with the members in this order.
    struct TableData {
        std::string ssID;
        std::string sheet;
        std::string data;
        std::string title;
        std::string cell;
        std::string option;
        std::string ToJson() const;
    };

    // --- workbooks
    // The workbooks every lookup searches, in configuration order. Set once at start-up.
    static void SetWorkbooks(std::vector<std::shared_ptr<const GssObject>> workbooks);
    static const std::vector<std::shared_ptr<const GssObject>>& Workbooks();

    // Empty assetName: the first workbook holding the table answers. Otherwise only the first workbook of
    // that asset name is searched. Null when none holds it.
    static const GssTable* GetTable(std::string_view sheet, std::string_view assetName = {});
    static const GssTable* GetTableWithTag(std::string_view sheet, std::string_view tag);
    static const GssObject* GetWorkbook(std::string_view assetName);
    // None when there is no workbook of that name.
    static std::optional<std::vector<std::string>> GetSheetList(std::string_view assetName);
    static std::optional<std::vector<std::string>> GetTableList(std::string_view assetName);

    // --- endpoint
    // The endpoint address: the configuration's gasInfo.GAS_URL unless one is set here (tools, tests).
    static void SetEndpoint(std::optional<std::string> url);
    static std::string Endpoint();

    // Downloads the sheets (names joined by ",") and hands the trimmed text to `callback`. Waits once a
    // frame; a failed request hands on whatever text arrived.
    static engine::Task GetText(std::string spreadSheetID, std::string sheet,
                                std::function<void(std::string)> callback, std::string option = {});
    // The GET of a download; the option is not sent (its column selection is applied to the answer).
    static engine::HttpRequest DownloadRequest(std::string_view spreadSheetID, std::string_view sheet);
    // The answer as the import wants it: "[[[", "]]]" removed, each line's last cell dropped and, with a
    // "columns=" or "range=" option, only the sheet name and the selected cells kept.
    static std::string TrimDownload(std::string_view answer, std::string_view option);
    // Column numbers an option selects (counted from 1 after the sheet name); none = all.
    static std::optional<std::vector<int>> SelectedColumns(std::string_view option);
    static std::vector<std::string> TrimData(const std::vector<std::string>& row);
    static std::vector<std::string> TrimData(const std::vector<std::string>& row,
                                             const std::vector<int>& targetColumns);

    // Posts on the persistent host object "GssDataHelperObject" (created when needed).
    static void PostData(std::string spreadSheetID, std::string sheet, std::string data, std::string title,
                         std::string cell = {}, std::string option = {});
    static engine::Task PostDataCoroutine(std::string spreadSheetID, std::string sheet, std::string data,
                                          std::string title, std::string cell = {}, std::string option = {},
                                          std::function<void()> callback = nullptr);
    static engine::HttpRequest PostRequest(const TableData& body);
    // The host, when one exists.
    static GssDataHelper* Caller();

    std::string_view TypeName() const override { return "GssDataHelper"; }
};

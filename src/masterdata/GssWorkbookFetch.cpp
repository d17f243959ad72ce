#include "masterdata/GssWorkbookFetch.h"

#include <filesystem>
#include <map>

#include "masterdata/GssDataHelper.h"
#include "masterdata/GssText.h"
#include "platform/net/Http.h"

namespace fs = std::filesystem;

std::optional<GssLoadError> GssWorkbookFetch::Fetch(const std::string& workbookDir,
                                                    const std::string& exportDir, Result& out,
                                                    double timeoutSeconds) {
    out = Result();
    const std::string settingsFile = (fs::path(workbookDir) / "settings.json").string();
    GssObject settings(fs::path(workbookDir).filename().string());
    if (auto err = GssWorkbookFiles::ReadSettings(settingsFile, settings)) return err;
    const std::string endpoint = GssDataHelper::Endpoint();
    if (endpoint.empty()) return GssLoadError{settingsFile, 0, "no endpoint (gasInfo.GAS_URL) to fetch from"};

    auto op = engine::HttpSend(GssDataHelper::DownloadRequest(settings.SSID, settings.SHEET_LIST));
    if (!engine::HttpWait(*op, timeoutSeconds)) op->Cancel();
    const auto& response = op->Response();
    if (!response.Ok())
        return GssLoadError{endpoint, 0,
                            "download failed (status " + std::to_string(response.status) +
                                (response.error.empty() ? "" : ", " + response.error) +
                                "); no file was changed"};

    // The game's own trimming, then the rows of each sheet without the sheet-name prefix.
    const std::string text = GssDataHelper::TrimDownload(response.body, settings.OPTION);
    std::map<std::string, std::vector<std::string>, std::less<>> rows;
    for (std::string_view line : GssText::SplitLines(text)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        rows[std::string(line.substr(0, tab))].emplace_back(line.substr(tab + 1));
    }
    const auto sheets = settings.GetSheetList();
    for (const auto& sheet : sheets)
        if (!rows.count(sheet))
            return GssLoadError{endpoint, 0, "no rows for sheet \"" + sheet + "\"; no file was changed"};
    for (const auto& sheet : sheets) {
        if (auto err = GssWorkbookFiles::WriteSheet(workbookDir, sheet, rows[sheet])) return err;
        ++out.sheetsWritten;
    }

    GssWorkbookFiles files;
    if (auto err = GssWorkbookFiles::Read(workbookDir, files)) return err;
    files.workbook->SetTranslationExportDir(exportDir);
    out.report = files.workbook->SetGss(files.DownloadText());
    out.workbook = files.workbook;
    return std::nullopt;
}

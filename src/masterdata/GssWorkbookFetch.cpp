/*
 * Downloads one workbook's sheets with a single request, proves in memory that they import, and
 * only then replaces the sheet files. The settings supply the request; the trimmed answer is
 * grouped into rows by sheet name and run through a trial SetGss on `fresh`. After WriteSheets the
 * folder is read back and imported a second time, so the workbook and report in `out` come from
 * what is on disk. An error returned before WriteSheets leaves the sheet files untouched, while
 * one from the read-back comes after they were replaced.
 */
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
    // The timeout has no return of its own: the request is cancelled and the Ok() test below
    // judges its response like any other.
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
        // Only the first tab splits, so "S\t1\tabc" adds the row "1\tabc" to sheet "S". A line
        // without a tab, such as the empty one after the last line feed, belongs to no sheet.
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        rows[std::string(line.substr(0, tab))].emplace_back(line.substr(tab + 1));
    }
    const auto sheets = settings.GetSheetList();
    // Past this check each listed sheet has an entry, so the `rows[sheet]` lookups below cannot
    // insert an empty one. Rows of unlisted sheets are ignored.
    for (const auto& sheet : sheets)
        if (!rows.count(sheet))
            return GssLoadError{endpoint, 0, "no rows for sheet \"" + sheet + "\"; no file was changed"};

    // The whole workbook is checked in memory first: the files are replaced only when all of it imports,
    // so a download the game could not read never takes the place of good sheet files.
    GssWorkbookFiles fresh;
    fresh.dir = workbookDir;
    fresh.workbook = std::make_shared<GssObject>(settings);
    for (const auto& sheet : sheets) {
        const auto& sheetRows = rows[sheet];
        for (std::size_t r = 0; r < sheetRows.size(); ++r)
            if (GssText::FindInvalidUtf8(sheetRows[r]) != std::string::npos)
                return GssLoadError{endpoint, 0,
                                    "sheet \"" + sheet + "\", row " + std::to_string(r + 1) +
                                        ": not valid UTF-8; no file was changed"};
        fresh.sheets.push_back({sheet, GssWorkbookFiles::SheetFilePath(workbookDir, sheet), sheetRows});
    }
    const GssImportReport trial = fresh.workbook->SetGss(fresh.DownloadText());
    for (const auto& f : trial.findings)
        if (f.kind == GssImportFinding::Kind::Error)
            return GssLoadError{endpoint, 0,
                                "sheet \"" + f.sheet + "\"" + (f.cell.empty() ? "" : ", " + f.cell) +
                                    " does not import: " + f.message + "; no file was changed"};

    std::vector<std::pair<std::string, std::vector<std::string>>> toWrite;
    for (const auto& sheet : sheets) toWrite.emplace_back(sheet, rows[sheet]);
    if (auto err = GssWorkbookFiles::WriteSheets(workbookDir, toWrite)) return err;
    // Set before the read-back, so the count is right even when reading the written files fails.
    out.sheetsWritten = toWrite.size();

    GssWorkbookFiles files;
    if (auto err = GssWorkbookFiles::Read(workbookDir, files)) return err;
    // Only this second import is given the export folder; the trial import ran without one.
    files.workbook->SetTranslationExportDir(exportDir);
    out.report = files.workbook->SetGss(files.DownloadText());
    out.workbook = files.workbook;
    return std::nullopt;
}

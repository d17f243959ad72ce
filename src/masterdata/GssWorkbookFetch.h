#pragma once
// The development step: download a workbook's sheets from the spreadsheet endpoint into its repository
// folder (one <sheet>.tsv per sheet), then import the written files exactly as the game does. Blocks;
// for tools, not for the running game.
#include <optional>
#include <string>

#include "masterdata/GssObject.h"
#include "masterdata/GssWorkbookFiles.h"

class GssWorkbookFetch {
  public:
    struct Result {
        std::shared_ptr<GssObject> workbook;  // imported from the written files
        GssImportReport report;
        std::size_t sheetsWritten = 0;
    };
    // `workbookDir` holds settings.json. Nothing is written unless the download succeeded and carried
    // rows for every listed sheet. `exportDir` (may be empty) receives the translators' export files.
    static std::optional<GssLoadError> Fetch(const std::string& workbookDir, const std::string& exportDir,
                                             Result& out, double timeoutSeconds = 300);
};

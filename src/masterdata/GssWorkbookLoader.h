#pragma once
// Loads the repository's workbooks: reads every file, assembles each workbook's download text, runs the
// import, and builds the localization tables from the imported cells and the translation files.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "masterdata/GssObject.h"
#include "masterdata/GssWorkbookFiles.h"

class LocalizationData;

struct GssTranslationFinding {
    enum class Kind {
        Missing,     // a reference without a text in a language
        Stale,       // the Japanese source changed since the translation was made
        Orphan,      // a translation of a reference no workbook has
        Duplicate,   // a second translation of the same reference and language (the first counts)
        WrongSheet,  // a translation filed under another sheet's file
    };
    Kind kind = Kind::Missing;
    std::string workbook;
    std::string reference;
    std::string code;
    std::string file;  // the translation file, when the finding has one
    int line = 0;
    std::string message;
};

struct GssMasterData {
    std::vector<GssWorkbookFiles> files;
    std::vector<std::shared_ptr<GssObject>> workbooks;
    std::vector<GssImportReport> reports;
    std::shared_ptr<LocalizationData> localization;
    std::vector<GssTranslationFinding> translationFindings;
};

class GssWorkbookLoader {
  public:
    // masterdata/ under the asset root (SLUMRIDE_ASSETS moves it).
    static std::string DefaultDir();
    // The lookup order of workbooks.json.
    static std::optional<GssLoadError> ReadWorkbookList(const std::string& dir,
                                                        std::vector<std::string>& names);
    // Every listed workbook, or the first file that cannot be read.
    static std::optional<GssLoadError> Load(const std::string& dir, GssMasterData& out);
    static std::optional<GssLoadError> Load(const std::string& dir, const std::vector<std::string>& workbooks,
                                            GssMasterData& out);
    // Makes the loaded workbooks and texts the ones every lookup uses.
    static void Install(const GssMasterData& data);
    // Start-up: the configuration's workbook list (or workbooks.json when it names none), loaded and
    // installed. An error must stop the start-up; its Text() names the file and the line.
    static std::optional<GssLoadError> LoadAndInstall(const std::string& dir = DefaultDir());
    // The codes a translation is expected for: the build's languages other than Japanese.
    static std::vector<std::string> TranslationCodes();
};

#pragma once
// One workbook as it lies in the repository: a folder with settings.json, one <sheet>.tsv per sheet and
// lang/<code>/<sheet>.tsv translations. Reading checks every file; the first fault is the answer.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class GssObject;

// A file that cannot be read: the file, the 1-based line (0 when the whole file is at fault), the reason.
struct GssLoadError {
    std::string file;
    int line = 0;
    std::string message;
    std::string Text() const;
};

struct GssSheetFile {
    std::string sheet;
    std::string file;
    std::vector<std::string> rows;  // one per line, as written (<br> not yet replaced)
};

struct GssTranslationLine {
    std::string reference;  // "UIテキスト/C12"
    std::string source;     // the Japanese cell it was made from, as written in the sheet file
    std::string text;       // <br> already a line feed
    int line = 0;
};

struct GssTranslationFile {
    std::string code;
    std::string sheet;
    std::string file;
    std::vector<GssTranslationLine> lines;
};

class GssWorkbookFiles {
  public:
    std::string dir;
    std::shared_ptr<GssObject> workbook;  // import settings; no tables until imported
    std::vector<GssSheetFile> sheets;     // each listed sheet once, in SHEET_LIST order
    std::vector<GssTranslationFile> translations;
    std::vector<std::string> unlistedSheetFiles;

    static std::optional<GssLoadError> Read(const std::string& dir, GssWorkbookFiles& out);
    static std::optional<GssLoadError> ReadSettings(const std::string& file, GssObject& out);
    // UTF-8 lines without a byte-order mark, CRs before LFs, or the final line feed's empty line.
    static std::optional<GssLoadError> ReadLines(const std::string& file, std::vector<std::string>& lines);
    static std::optional<GssLoadError> ReadTranslation(const std::string& file, const std::string& code,
                                                       GssTranslationFile& out);

    // The text the spreadsheet endpoint answers for this workbook: per sheet, its rows prefixed by the
    // sheet name and a tab.
    std::string DownloadText() const;

    // Writes rows as <dir>/<sheet>.tsv, replacing the file only once it is completely written.
    static std::optional<GssLoadError> WriteSheet(const std::string& dir, const std::string& sheet,
                                                  const std::vector<std::string>& rows);
    // Writes every sheet to a temporary name first and renames them into place only when all are
    // written, so a failure leaves the old files (a failed write removes its temporary files).
    static std::optional<GssLoadError> WriteSheets(
        const std::string& dir, const std::vector<std::pair<std::string, std::vector<std::string>>>& sheets);
    static std::string SheetFilePath(const std::string& dir, const std::string& sheet);
};

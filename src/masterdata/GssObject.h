#pragma once
// One master-data workbook: its import settings and the tables the import built from them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "masterdata/GssTable.h"
#include "masterdata/JsonDictionary.h"
#include "platform/Task.h"

// What one import noticed, for the log and the linter. `cell` is a spreadsheet address when known.
struct GssImportFinding {
    enum class Kind { Warning, Error };
    Kind kind = Kind::Warning;
    std::string sheet;
    std::string cell;
    std::string message;
};

// A translatable cell as the import found it: its address ("UIテキスト/C12") and its text.
struct GssTranslationEntry {
    std::string address;
    std::string text;
};

// A translatable cell holding a formula: where it stands and the cell it names ("UIテキスト/C12").
struct GssFormulaCell {
    std::string sheet;
    std::string cell;
    std::string target;
};

struct GssImportReport {
    bool imported = false;
    std::vector<GssImportFinding> findings;
    std::vector<GssFormulaCell> formulas;
    std::vector<GssTranslationEntry> exports;
    bool HasErrors() const;
};

class GssObject {
  public:
    struct Range {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
        int skipTop() const { return top - 1 > 0 ? top - 1 : 0; }
        int skipLeft() const { return left - 1 > 0 ? left - 1 : 0; }
        bool isDefined() const { return left != 0 || right != 0 || top != 0 || bottom != 0; }
    };

    // Import settings; the names are those of the settings file.
    std::string SSID;
    std::string SHEET_LIST;
    Range CELL_RANGE;
    int TITLE_LINES = 1;
    int SPLIT_COLUMN = -1;
    int SPLIT_COL_SKIP_LINES = 0;
    int SPLIT_ROWS = 0;
    std::vector<std::string> TO_TRANSLATE;
    std::string TAG;
    std::string OPTION;
    int SKIP_LINES = 0;

    explicit GssObject(std::string assetName = {}) : _assetName(std::move(assetName)) {}

    const std::string& AssetName() const { return _assetName; }
    void SetAssetName(std::string name) { _assetName = std::move(name); }

    std::vector<std::string> GetSheetList() const;
    std::vector<std::string> GetTableList() const;
    const GssTable* GetTable(const std::string& sheetName) const { return _sheetDic.Find(sheetName); }
    const JsonDictionary<std::string, GssTable>& SheetDic() const { return _sheetDic; }

    // Import of the downloaded text (one line per row: sheet name, tab, cells). No text does nothing; a
    // text replaces every table. Warnings and errors are logged and returned.
    GssImportReport SetGss(std::optional<std::string_view> dlData);
    // Downloads SHEET_LIST of SSID with OPTION from the endpoint, then imports it (a development step).
    engine::Task UpdateGss();

    // Where the translators' export files go (one per sheet); empty = none written. Tools set it, the
    // game does not write files while it starts.
    void SetTranslationExportDir(std::string dir) { _exportDir = std::move(dir); }

  private:
    void ImportSheet(const std::string& sheet, const std::vector<std::string_view>& lines,
                     GssImportReport& report);
    // `cell`: where the table's name stands in the sheet, for the report of a repeated name.
    void AddTable(GssTable table, const std::string& sheet, const std::string& cell, GssImportReport& report);
    void WriteExportFile(const std::string& sheet, const std::vector<GssTranslationEntry>& entries) const;

    std::string _assetName;
    std::string _exportDir;
    JsonDictionary<std::string, GssTable> _sheetDic;
};

#pragma once
// Checks of the repository's master data for authors: import warnings and errors, duplicate tables,
// ragged rows, stray files, references without a text, missing and stale translations. Every finding
// names the workbook, the sheet and the cell (or row) it is about.
#include <string>
#include <vector>

struct GssMasterData;

struct GssLintFinding {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Warning;
    std::string workbook;
    std::string sheet;
    std::string cell;  // "C5", "row 12", or empty for the whole sheet
    std::string message;
    std::string japanese;  // the Japanese text of the cell, when it has one
    std::string source;  // the source file and line to edit ("assets/masterdata/_src/items.txt:7"), if known
    std::string Text() const;
};

class GssLint {
  public:
    // All findings of loaded master data, in workbook order.
    static std::vector<GssLintFinding> Check(const GssMasterData& data);
    // Loads `dir` and checks it; a file that cannot be read is one error finding. Findings get the
    // source line to edit from `dir`/SOURCES.tsv, which the workbook generator writes.
    static std::vector<GssLintFinding> CheckDir(const std::string& dir);
    // Fills `source` of each finding from a generator's source map (workbook, sheet, cell or "row N").
    static void AddSources(const std::string& sourceMapFile, std::vector<GssLintFinding>& findings);
    static bool HasErrors(const std::vector<GssLintFinding>& findings);
};

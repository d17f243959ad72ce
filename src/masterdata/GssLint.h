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
    std::string Text() const;
};

class GssLint {
  public:
    // All findings of loaded master data, in workbook order.
    static std::vector<GssLintFinding> Check(const GssMasterData& data);
    // Loads `dir` and checks it; a file that cannot be read is one error finding.
    static std::vector<GssLintFinding> CheckDir(const std::string& dir);
    static bool HasErrors(const std::vector<GssLintFinding>& findings);
};

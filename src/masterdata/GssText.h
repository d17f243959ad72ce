#pragma once
// Small text helpers of the master-data import and fetch: tab cells, lines, replacement.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GssText {
  public:
    static std::vector<std::string> SplitTabs(std::string_view line);
    static std::string JoinTabs(const std::vector<std::string>& cells);
    // Split at '\n'; a text ending in '\n' yields a last empty line, as splitting does.
    static std::vector<std::string_view> SplitLines(std::string_view text);
    static std::vector<std::string> Split(std::string_view text, char sep);
    static void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
    // The offset of the first invalid byte, or npos when `text` is valid UTF-8.
    static std::size_t FindInvalidUtf8(std::string_view text);
    // Sheet name <-> file stem: % / \ : * ? " < > | and control bytes become %XX, all else stays.
    static std::string SheetFileStem(std::string_view sheetName);
    static std::optional<std::string> SheetNameFromStem(std::string_view stem);
};

// 0-based column index to spreadsheet letters: 0 → A, 25 → Z, 26 → AA, 701 → ZZ, 702 → AAA.
std::string ExcelColumn(int columnIndex);

#include "masterdata/GssLint.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "masterdata/GssText.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LanguageManager.h"
#include "masterdata/LocalizationData.h"

namespace {

using Severity = GssLintFinding::Severity;

// "UIテキスト/C5" → sheet and cell.
std::pair<std::string, std::string> SplitReference(const std::string& ref) {
    const std::size_t p = ref.rfind('/');
    if (p == std::string::npos) return {{}, ref};
    return {ref.substr(0, p), ref.substr(p + 1)};
}

void CheckSheets(const GssWorkbookFiles& files, std::vector<GssLintFinding>& out) {
    const std::string& wb = files.workbook->AssetName();
    for (const auto& s : files.sheets) {
        std::size_t width = 0;
        for (std::size_t r = 0; r < s.rows.size(); ++r) {
            const auto cells = GssText::SplitTabs(s.rows[r]);
            if (r == 0)
                width = cells.size();
            else if (cells.size() != width && !(cells.size() == 1 && cells[0].empty()))
                out.push_back({Severity::Warning, wb, s.sheet, "row " + std::to_string(r + 1),
                               "has " + std::to_string(cells.size()) + " cells, the first row " +
                                   std::to_string(width)});
            for (std::size_t c = 0; c < cells.size(); ++c)
                if (cells[c].find("\u2500") != std::string::npos)
                    out.push_back(
                        {Severity::Warning, wb, s.sheet,
                         ExcelColumn(static_cast<int>(c)) + std::to_string(r + 1),
                         "box-drawing '─' (U+2500) may be drawn vertically; use the dash '—' (U+2014)"});
        }
    }
    for (const auto& f : files.unlistedSheetFiles)
        out.push_back({Severity::Warning, wb, std::filesystem::path(f).filename().string(), "",
                       "sheet file not listed in SHEET_LIST; it is not imported"});
    std::set<std::string> known;
    for (const auto& c : GssWorkbookLoader::TranslationCodes()) known.insert(c);
    std::set<std::string> reported;
    for (const auto& t : files.translations)
        if (!known.count(t.code) && reported.insert(t.code).second)
            out.push_back({Severity::Warning, wb, t.sheet, "",
                           "translations for \"" + t.code + "\", which the build does not offer"});
}

// Reported at the cell that holds the formula: that is the cell the author has to change.
void CheckReferences(const GssObject& workbook, const GssImportReport& report, const LocalizationData& loc,
                     std::vector<GssLintFinding>& out) {
    std::set<std::pair<std::string, std::string>> seen;  // a sheet listed twice is imported twice
    for (const auto& f : report.formulas) {
        if (loc.HasReference(f.target) || !seen.emplace(f.sheet, f.cell).second) continue;
        const auto [sheet, cell] = SplitReference(f.target);
        out.push_back({Severity::Error, workbook.AssetName(), f.sheet, f.cell,
                       "the formula =" + cell + " names " + f.target + ", which holds no translatable text"});
    }
}

}  // namespace

std::string GssLintFinding::Text() const {
    std::string out = severity == Severity::Error ? "error: " : "warning: ";
    out += workbook;
    if (!sheet.empty()) out += " / " + sheet;
    if (!cell.empty()) out += " / " + cell;
    return out + ": " + message;
}

bool GssLint::HasErrors(const std::vector<GssLintFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const GssLintFinding& f) { return f.severity == Severity::Error; });
}

std::vector<GssLintFinding> GssLint::Check(const GssMasterData& data) {
    std::vector<GssLintFinding> out;
    for (std::size_t i = 0; i < data.files.size(); ++i) {
        const auto& files = data.files[i];
        const std::string& wb = files.workbook->AssetName();
        for (const auto& f : data.reports[i].findings) {
            // The U+2500 warning is reported per cell by CheckSheets.
            if (f.kind == GssImportFinding::Kind::Warning && f.message.find("U+2500") != std::string::npos)
                continue;
            std::string message = f.message;
            if (f.cell.empty() && message.ends_with("has already been added."))
                message +=
                    " The sheet is listed more than once in SHEET_LIST of " + files.dir + "/settings.json.";
            out.push_back({f.kind == GssImportFinding::Kind::Error ? Severity::Error : Severity::Warning, wb,
                           f.sheet, f.cell, std::move(message)});
        }
        CheckSheets(files, out);
        for (const auto& s : files.sheets)
            if (s.rows.empty())
                out.push_back({Severity::Warning, wb, s.sheet, "", "empty sheet file: no table"});
        if (data.localization) CheckReferences(*files.workbook, data.reports[i], *data.localization, out);
    }
    for (const auto& f : data.translationFindings) {
        const auto [sheet, cell] = SplitReference(f.reference);
        using K = GssTranslationFinding::Kind;
        const Severity sev =
            f.kind == K::Duplicate || f.kind == K::Orphan ? Severity::Error : Severity::Warning;
        std::string where = f.line > 0 ? " (" + f.file + ":" + std::to_string(f.line) + ")" : std::string();
        const char* kind = f.kind == K::Missing     ? "missing translation"
                           : f.kind == K::Stale     ? "stale translation"
                           : f.kind == K::Orphan    ? "translation of nothing"
                           : f.kind == K::Duplicate ? "duplicate translation"
                                                    : "translation in the wrong file";
        out.push_back(
            {sev, f.workbook, sheet, cell, std::string(kind) + " [" + f.code + "]: " + f.message + where});
    }
    return out;
}

std::vector<GssLintFinding> GssLint::CheckDir(const std::string& dir) {
    GssMasterData data;
    if (auto err = GssWorkbookLoader::Load(dir, data)) return {{Severity::Error, {}, {}, {}, err->Text()}};
    return Check(data);
}

/*
 * Gathers everything known to be wrong with the master data into one list of findings and renders
 * each as a line of text. CheckDir loads a directory; a load error becomes the only finding,
 * otherwise Check combines the import's findings, its own checks of the raw sheet rows and
 * formulas, and the translation findings. AddSources then fills in where a cell is edited,
 * matching on workbook, sheet and cell, so it has to run after those are set. The helpers append
 * to the caller's vector and keep no state between calls.
 */
#include "masterdata/GssLint.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "masterdata/GssText.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LanguageManager.h"
#include "masterdata/LocalizationData.h"

namespace fs = std::filesystem;

namespace {

using Severity = GssLintFinding::Severity;

// "UIテキスト/C5" → sheet and cell.
std::pair<std::string, std::string> SplitReference(const std::string& ref) {
    // Cut at the last slash, since a sheet name may contain one. Without a slash the whole
    // reference counts as the cell and the sheet stays empty.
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
            // The first row sets the width. A blank line splits into a single empty cell and is
            // excused; with five cells in the first row, four cells at r = 2 are reported as "row
            // 3".
            if (r == 0)
                width = cells.size();
            else if (cells.size() != width && !(cells.size() == 1 && cells[0].empty()))
                // A cell too many or too few moves every cell after it into the wrong column.
                out.push_back({Severity::Error, wb, s.sheet, "row " + std::to_string(r + 1),
                               "has " + std::to_string(cells.size()) + " cells, the first row " +
                                   std::to_string(width)});
            // One warning per cell, however often the character occurs in it.
            for (std::size_t c = 0; c < cells.size(); ++c)
                if (cells[c].find("\u2500") != std::string::npos)
                    out.push_back(
                        {Severity::Warning, wb, s.sheet,
                         ExcelColumn(static_cast<int>(c)) + std::to_string(r + 1),
                         "box-drawing '─' (U+2500) may be drawn vertically; use the dash '—' (U+2014)"});
        }
    }
    // The file name stands in the sheet field here, because no listed sheet belongs to the file.
    for (const auto& f : files.unlistedSheetFiles)
        out.push_back({Severity::Warning, wb, std::filesystem::path(f).filename().string(), "",
                       "sheet file not listed in SHEET_LIST; it is not imported"});
    std::set<std::string> known;
    for (const auto& c : GssWorkbookLoader::TranslationCodes()) known.insert(c);
    // Each unknown code is reported once per workbook, at the sheet of its first translation.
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
        // A formula is remembered by its own place, not by its target, so two cells naming the
        // same bad target are both reported. Formulas with a good target never enter the set.
        if (loc.HasReference(f.target) || !seen.emplace(f.sheet, f.cell).second) continue;
        const auto [sheet, cell] = SplitReference(f.target);
        out.push_back({Severity::Error, workbook.AssetName(), f.sheet, f.cell,
                       "the formula =" + cell + " names " + f.target + ", which holds no translatable text"});
    }
}

}  // namespace

// Empty parts are left out together with their separators; a full line reads "error: Book / Sheet
// / C5: message", then the Japanese text in brackets and the place to edit.
std::string GssLintFinding::Text() const {
    std::string out = severity == Severity::Error ? "error: " : "warning: ";
    out += workbook;
    if (!sheet.empty()) out += " / " + sheet;
    if (!cell.empty()) out += " / " + cell;
    out += ": " + message;
    if (!japanese.empty()) {
        std::string shown = japanese;
        GssText::ReplaceAll(shown, "\n", "<br>");
        out += " [「" + shown + "」]";
    }
    if (!source.empty()) out += " (edit " + source + ")";
    return out;
}

// Warnings alone answer false, as does an empty list.
bool GssLint::HasErrors(const std::vector<GssLintFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const GssLintFinding& f) { return f.severity == Severity::Error; });
}

std::vector<GssLintFinding> GssLint::Check(const GssMasterData& data) {
    std::vector<GssLintFinding> out;
    // files and reports run in parallel: reports[i] must belong to files[i], so both need the same
    // length and order.
    for (std::size_t i = 0; i < data.files.size(); ++i) {
        const auto& files = data.files[i];
        const std::string& wb = files.workbook->AssetName();
        for (const auto& f : data.reports[i].findings) {
            // The U+2500 warning is reported per cell by CheckSheets.
            if (f.kind == GssImportFinding::Kind::Warning && f.message.find("U+2500") != std::string::npos)
                continue;
            // The hint below depends on the exact ending of the import's message, as the skip
            // above depends on "U+2500" in it. Rewording either message there changes the result
            // here.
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
        // Formula targets can only be checked against localization data; without it this step is
        // left out.
        if (data.localization) CheckReferences(*files.workbook, data.reports[i], *data.localization, out);
    }
    for (const auto& f : data.translationFindings) {
        const auto [sheet, cell] = SplitReference(f.reference);
        using K = GssTranslationFinding::Kind;
        // Duplicates and orphans are errors; missing, stale and misfiled translations stay
        // warnings and do not trip HasErrors.
        const Severity sev =
            f.kind == K::Duplicate || f.kind == K::Orphan ? Severity::Error : Severity::Warning;
        // A line number above 0 points at an existing line. A missing translation has none, so it
        // names the file that needs one; any other kind without a line adds nothing.
        std::string where = f.line > 0             ? " (" + f.file + ":" + std::to_string(f.line) + ")"
                            : f.kind == K::Missing ? "; add its line to " + f.file
                                                   : std::string();
        const char* kind = f.kind == K::Missing     ? "missing translation"
                           : f.kind == K::Stale     ? "stale translation"
                           : f.kind == K::Orphan    ? "translation of nothing"
                           : f.kind == K::Duplicate ? "duplicate translation"
                                                    : "translation in the wrong file";
        // The Japanese text is looked up by the full reference and stays empty when nothing is
        // found.
        out.push_back({sev, f.workbook, sheet, cell,
                       std::string(kind) + " [" + f.code + "]: " + f.message + where,
                       data.localization ? data.localization->Find(f.reference, "ja").value_or("") : ""});
    }
    return out;
}

std::vector<GssLintFinding> GssLint::CheckDir(const std::string& dir) {
    GssMasterData data;
    std::vector<GssLintFinding> out;
    if (auto err = GssWorkbookLoader::Load(dir, data)) {
        // Name the workbook and the sheet the unreadable file belongs to, not only its path.
        GssLintFinding f{Severity::Error, {}, {}, {}, err->Text()};
        const fs::path file(err->file);
        // The overload with an error code reports failure through ec instead of throwing.
        std::error_code ec;
        const fs::path rel = fs::relative(file, dir, ec);
        // The first step of the relative path names the workbook: Book/x.tsv gives "Book". A path
        // that starts with ".." lies outside dir, so workbook and sheet stay empty.
        if (!ec && !rel.empty() && *rel.begin() != "..") {
            f.workbook = rel.begin()->string();
            if (file.extension() == ".tsv")
                f.sheet = GssText::SheetNameFromStem(file.stem().string()).value_or(file.stem().string());
        }
        out.push_back(std::move(f));
    } else {
        out = Check(data);
    }
    AddSources((fs::path(dir) / "SOURCES.tsv").string(), out);
    return out;
}

void GssLint::AddSources(const std::string& sourceMapFile, std::vector<GssLintFinding>& findings) {
    std::vector<std::string> lines;
    // The map is optional: if it is absent or ReadLines reports an error, the findings stay as
    // they are.
    if (!fs::exists(sourceMapFile) || GssWorkbookFiles::ReadLines(sourceMapFile, lines)) return;
    std::map<std::string, std::string, std::less<>> sources;  // "workbook\tsheet\tcell" -> file:line
    // Starts at 1 to pass over the heading line. Only lines of exactly four cells count, and a
    // repeated address takes the later entry.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto cells = GssText::SplitTabs(lines[i]);
        if (cells.size() == 4) sources[cells[0] + "\t" + cells[1] + "\t" + cells[2]] = cells[3];
    }
    for (auto& f : findings) {
        // A source that is already set is kept, and a finding without a sheet has no address to
        // look up.
        if (!f.source.empty() || f.sheet.empty()) continue;
        // The returned pointer leads into the map, which no longer changes in this loop.
        auto find = [&](const std::string& cell) -> const std::string* {
            auto it = sources.find(f.workbook + "\t" + f.sheet + "\t" + cell);
            return it == sources.end() ? nullptr : &it->second;
        };
        // The exact cell is tried first, then its row: "C12" falls back to "row 12". A finding
        // without a cell gets no source.
        const std::string* src = f.cell.empty() ? nullptr : find(f.cell);
        // A cell's row: the digits of "C12", or the cell already written as "row 12".
        if (!src && !f.cell.empty()) {
            const std::size_t digits = f.cell.find_first_of("0123456789");
            // A cell already written as "row 12" was tried above, so it is not looked up twice.
            if (digits != std::string::npos && f.cell.rfind("row ", 0) != 0)
                src = find("row " + f.cell.substr(digits));
        }
        if (src) f.source = *src;
    }
}

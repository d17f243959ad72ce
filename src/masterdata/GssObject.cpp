/*
 * Turns the downloaded text of a workbook into named tables. SetGss groups the lines by sheet name
 * and passes them to ImportSheet in SHEET_LIST order. ImportSheet crops rows and columns, builds
 * the titles, replaces translatable cells with references, then cuts the data into side-by-side
 * blocks (SPLIT_ROWS) and those into stacked sections (SPLIT_COLUMN). AddTable puts the results
 * into _sheetDic, while findings, formulas and exports gather in one report. Cell addresses are
 * those of the uncropped sheet, so the skipped rows and columns are added back wherever one is
 * built.
 */
#include "masterdata/GssObject.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "masterdata/GssDataHelper.h"
#include "masterdata/GssText.h"
#include "platform/Log.h"

namespace {

constexpr std::string_view kBoxLine = "\u2500";

// A vertical strip of a sheet, or the whole sheet when SPLIT_ROWS is not above 0. column0 and row0
// let SplitSections give a spreadsheet address after the cells have been cut out.
struct Block {
    std::string name;
    std::vector<std::string> titles;
    std::vector<GssTable::Row> rows;
    int column0 = 0;  // the sheet column (0-based) of the block's first column
    int row0 = 1;     // the sheet row (1-based) of rows[0]
};

struct Section {
    GssTable table;
    std::string cell;  // where its name stands
};

GssTable::Row SubRow(const GssTable::Row& row, int start, int count) {
    const int end = std::min<int>(static_cast<int>(row.size()), start + count);
    if (start >= end) return {};
    return GssTable::Row(row.begin() + start, row.begin() + end);
}

// Cells start..start+count-1 taken out of `row` (each cell belongs to one block only).
GssTable::Row TakeCells(GssTable::Row& row, int start, int count) {
    // Moving takes only the contents of the cells: the row keeps its length, so the next block's
    // start still counts from the same column.
    const int end = std::min<int>(static_cast<int>(row.size()), start + count);
    if (start >= end) return {};
    return GssTable::Row(std::make_move_iterator(row.begin() + start),
                         std::make_move_iterator(row.begin() + end));
}

// Section split of one block on its column `col`.
void SplitSections(Block&& block, int col, int skipLines, int titleLines, std::vector<Section>& out) {
    // A section starts skipLines rows below its name's first row and ends before the next name's
    // first row, without trailing blank rows. With names in rows 0 and 4 and skipLines 1, the
    // first section is rows 1 to 3.
    auto& rows = block.rows;
    const int n = static_cast<int>(rows.size());
    std::vector<std::string> names;
    std::vector<int> nameRows;
    std::unordered_map<std::string, int> firstRow;
    for (int i = 0; i < n; ++i) {
        if (col >= static_cast<int>(rows[i].size()) || rows[i][col].empty()) continue;
        names.push_back(rows[i][col]);
        nameRows.push_back(i);
        firstRow.emplace(rows[i][col], i);
    }
    struct Span {
        int start, end;
    };
    std::vector<Span> spans;
    // Counts the sections that hold a row, so that the last one to take it can move it while
    // earlier ones copy.
    std::vector<int> uses(n, 0);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const int start = firstRow[names[k]] + skipLines;
        int end = (k + 1 < names.size() ? firstRow[names[k + 1]] : n) - 1;
        while (end > 0 && end < n && GssTable::IsBlank(rows[end])) --end;
        spans.push_back({std::max(start, 0), std::min(end, n - 1)});
        for (int r = spans.back().start; r <= spans.back().end; ++r) ++uses[r];
    }
    // Rows are moved into their section; a row that two sections share (repeated names) is copied.
    for (std::size_t k = 0; k < names.size(); ++k) {
        std::vector<GssTable::Row> part;
        for (int r = spans[k].start; r <= spans[k].end; ++r)
            part.push_back(--uses[r] == 0 ? std::move(rows[r]) : rows[r]);
        // nameRows is the row of this very occurrence, so a repeated name is reported where it
        // repeats. With column0 3, col 0, row0 2 and the name in rows[4], the address is D6.
        out.push_back({GssTable(block.name + "/" + names[k], block.titles, std::move(part), titleLines),
                       ExcelColumn(block.column0 + col) + std::to_string(block.row0 + nameRows[k])});
    }
}

}  // namespace

bool GssImportReport::HasErrors() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const GssImportFinding& f) { return f.kind == GssImportFinding::Kind::Error; });
}

std::vector<std::string> GssObject::GetSheetList() const {
    return GssText::Split(SHEET_LIST, ',');
}

std::vector<std::string> GssObject::GetTableList() const {
    std::vector<std::string> out;
    out.reserve(_sheetDic.Count());
    for (const auto& [name, table] : _sheetDic) out.push_back(name);
    return out;
}

GssImportReport GssObject::SetGss(std::optional<std::string_view> dlData) {
    GssImportReport report;
    if (!dlData) return report;
    report.imported = true;
    _sheetDic = JsonDictionary<std::string, GssTable>();

    // A copy of its own, because the replacements change it and the views in bySheet point into it
    // until the last sheet is imported.
    std::string text(*dlData);
    if (TAG == "jp") {
        GssText::ReplaceAll(text, "「", "｢");
        GssText::ReplaceAll(text, "」", "｣");
    }
    // One search over the whole text: however often the character occurs, there is one warning,
    // without sheet or cell.
    if (text.find(kBoxLine) != std::string::npos) {
        std::string msg = _assetName +
                          ".assetには罫線'─'(U+2500)が含まれています。縦表記になる可能性があるためダッシュ'—'"
                          "(U+2014)に置き換えてください";
        engine::LogWarning(msg);
        report.findings.push_back({GssImportFinding::Kind::Warning, {}, {}, std::move(msg)});
    }

    // A line belongs to a sheet when it begins with the sheet's name and a tab: group once by that prefix.
    std::unordered_map<std::string_view, std::vector<std::string_view>> bySheet;
    for (std::string_view line : GssText::SplitLines(text)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        bySheet[line.substr(0, tab)].push_back(line.substr(tab + 1));
    }
    static const std::vector<std::string_view> kNoLines;
    // Follows SHEET_LIST and not the text: sheets the list does not name are ignored, and a listed
    // one without lines adds no table.
    for (const std::string& sheet : GetSheetList()) {
        auto it = bySheet.find(sheet);
        ImportSheet(sheet, it == bySheet.end() ? kNoLines : it->second, report);
    }
    return report;
}

void GssObject::ImportSheet(const std::string& sheet, const std::vector<std::string_view>& lines,
                            GssImportReport& report) {
    // With CELL_RANGE.top 3 and SKIP_LINES 1 this is 2 + 1 = 3, so kept[0] is sheet row 4. In
    // general kept[j] is sheet row j + skipRows + 1, which the addresses below use.
    const int skipRows = CELL_RANGE.skipTop() + SKIP_LINES;
    const int skipLeft = CELL_RANGE.skipLeft();
    const int titleLines = std::max(TITLE_LINES, 0);

    std::vector<GssTable::Row> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int rowNumber = static_cast<int>(i) + 1;
        if (rowNumber <= skipRows || (CELL_RANGE.bottom > 0 && rowNumber > CELL_RANGE.bottom)) continue;
        GssTable::Row row;
        int colNumber = 0;
        for (std::string& cell : GssText::SplitTabs(lines[i])) {
            ++colNumber;
            if (colNumber < CELL_RANGE.left || (CELL_RANGE.right > 0 && colNumber > CELL_RANGE.right))
                continue;
            // Done after the line and tab splits, so the new line break stays inside its cell and
            // starts no row.
            GssText::ReplaceAll(cell, "<br>", "\n");
            row.push_back(std::move(cell));
        }
        kept.push_back(std::move(row));
    }
    if (kept.empty()) return;

    // Titles: header cells carried to the right over empty cells, joined down the header rows with "/".
    const std::size_t columns = kept[0].size();
    std::vector<std::string> titles(columns);
    const int headerEnd = std::min<int>(titleLines, static_cast<int>(kept.size()));
    for (int h = 0; h < headerEnd; ++h) {
        if (h == 0 && SPLIT_ROWS > 0 && TITLE_LINES > 1) continue;  // row 0 names the blocks
        // Starts empty for each header row, so a title does not run on into the next row. The rows
        // "Name, empty, Cost" and "jp, en, empty" give Name/jp, Name/en and Cost/en.
        std::string carried;
        for (std::size_t c = 0; c < columns; ++c) {
            if (c < kept[h].size() && !kept[h][c].empty()) carried = kept[h][c];
            if (carried.empty()) continue;
            if (!titles[c].empty()) titles[c] += '/';
            titles[c] += carried;
        }
    }

    // Translatable cells become references; plain ones are exported with their address.
    std::vector<GssTranslationEntry> exports;
    for (std::size_t c = 0; c < columns; ++c) {
        // The full joined title must match: under a two-row header that is Name/jp, not jp.
        if (std::find(TO_TRANSLATE.begin(), TO_TRANSLATE.end(), titles[c]) == TO_TRANSLATE.end()) continue;
        for (std::size_t j = titleLines; j < kept.size(); ++j) {
            if (c >= kept[j].size() || kept[j][c].empty()) continue;
            std::string& cell = kept[j][c];
            if (cell[0] == '=') {
                // Drops each '=' in the cell, not just the first, and takes the rest as a place in
                // the same sheet: =C12 in sheet Items becomes [refs]Items/C12. Such a cell is not
                // exported.
                std::erase(cell, '=');
                report.formulas.push_back(
                    {sheet, ExcelColumn(skipLeft + static_cast<int>(c)) + std::to_string(j + skipRows + 1),
                     sheet + "/" + cell});
                cell = "[refs]" + sheet + "/" + cell;
                continue;
            }
            std::string address =
                sheet + "/" + ExcelColumn(skipLeft + static_cast<int>(c)) + std::to_string(j + skipRows + 1);
            // The text must be stored before the cell is overwritten. With nothing skipped, c = 2
            // and j = 1 give C2.
            exports.push_back({address, cell});
            cell = "[refs]" + address;
        }
    }
    WriteExportFile(sheet, exports);
    report.exports.insert(report.exports.end(), std::make_move_iterator(exports.begin()),
                          std::make_move_iterator(exports.end()));

    // Copied before the data rows are moved out, since with TITLE_LINES 0 the first kept row is
    // also a data row.
    const GssTable::Row blockNames = SPLIT_ROWS > 0 ? kept[0] : GssTable::Row();
    std::vector<GssTable::Row> data;
    if (kept.size() > static_cast<std::size_t>(titleLines))
        data.assign(std::make_move_iterator(kept.begin() + titleLines), std::make_move_iterator(kept.end()));

    std::vector<Block> blocks;
    if (SPLIT_ROWS > 0) {
        const int n = static_cast<int>(titles.size());
        for (int s = 0; s < n; s += SPLIT_ROWS) {
            // SPLIT_ROWS counts columns here, and the last block may be narrower: 7 titles with
            // SPLIT_ROWS 3 give widths 3, 3 and 1.
            const int width = std::min(SPLIT_ROWS, n - s);
            Block b{sheet + "/" + (s < static_cast<int>(blockNames.size()) ? blockNames[s] : std::string()),
                    SubRow(titles, s, width),
                    {},
                    skipLeft + s,
                    skipRows + titleLines + 1};
            b.rows.reserve(data.size());
            for (auto& row : data) b.rows.push_back(TakeCells(row, s, width));
            blocks.push_back(std::move(b));
        }
    } else {
        blocks.push_back(
            Block{sheet, std::move(titles), std::move(data), skipLeft, skipRows + titleLines + 1});
    }

    for (auto& b : blocks) {
        if (SPLIT_COLUMN < 0) {
            // A block's name stands in the sheet's first kept row; a whole sheet's name in SHEET_LIST.
            const std::string cell =
                SPLIT_ROWS > 0
                    ? ExcelColumn(b.column0) + std::to_string(CELL_RANGE.skipTop() + SKIP_LINES + 1)
                    : std::string();
            AddTable(GssTable(std::move(b.name), std::move(b.titles), std::move(b.rows), TITLE_LINES), sheet,
                     cell, report);
            continue;
        }
        std::vector<Section> sections;
        SplitSections(std::move(b), SPLIT_COLUMN, SPLIT_COL_SKIP_LINES, TITLE_LINES, sections);
        for (auto& s : sections) AddTable(std::move(s.table), sheet, s.cell, report);
    }
}

void GssObject::AddTable(GssTable table, const std::string& sheet, const std::string& cell,
                         GssImportReport& report) {
    // Copied first, because the table is moved into TryAdd and the error message still needs the
    // name.
    std::string name = table.Name();
    if (_sheetDic.TryAdd(name, std::move(table))) return;
    std::string msg = "Key " + name + " has already been added.";
    engine::LogError(msg);
    report.findings.push_back({GssImportFinding::Kind::Error, sheet, cell, std::move(msg)});
}

void GssObject::WriteExportFile(const std::string& sheet,
                                const std::vector<GssTranslationEntry>& entries) const {
    if (_exportDir.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir(_exportDir);
    fs::create_directories(dir, ec);
    const fs::path file =
        dir / (GssText::SheetFileStem(_assetName) + "-" + GssText::SheetFileStem(sheet) + ".txt");
    // Without entries the file of an earlier import is removed, so translators do not find texts
    // that are gone.
    if (entries.empty()) {
        fs::remove(file, ec);
        return;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Tabs are the only separators, with no line end after an entry, because a text may hold line
    // breaks that came from <br>.
    for (const auto& e : entries) out << e.address << '\t' << e.text << '\t';
    if (!out) engine::LogError("GssObject: cannot write " + file.string());
}

engine::Task GssObject::UpdateGss() {
    std::string text;
    // The callback may write to text by reference because the coroutine frame keeps it alive while
    // the download is awaited.
    co_await GssDataHelper::GetText(
        SSID, SHEET_LIST, [&text](std::string t) { text = std::move(t); }, OPTION);
    SetGss(text);
}

/*
 * Reads a workbook folder into memory and writes sheet files back to it. Read needs the settings
 * first because they name the sheets, then loads the listed sheet files and last the translations
 * under lang, handing the first error straight to its caller. The text readers share one routine:
 * load the bytes, drop a byte-order mark, check the UTF-8, and turn a bad offset into a line
 * number. DownloadText joins the rows into the single text that the import takes, and the writers
 * go through temporary names so that a half-written file never carries a sheet's real name.
 */
#include "masterdata/GssWorkbookFiles.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "masterdata/GssObject.h"
#include "masterdata/GssText.h"
#include "platform/JsonRead.h"

namespace fs = std::filesystem;

namespace {

int LineOfOffset(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The line on which a settings key is written, for messages about its value.
int LineOfKey(const std::string& text, const std::string& key) {
    // Searches the raw text for the first quoted occurrence. A key written with JSON escapes is
    // not found that way and gives 0, which Text() prints as a message without a line.
    const std::size_t p = text.find("\"" + key + "\"");
    return p == std::string::npos ? 0 : LineOfOffset(text, p);
}

// Returns nothing both when the file does not open and when reading fails; callers tell the two
// apart with fs::exists.
std::optional<std::string> ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    // Only `in` is tested: copying an empty file sets the fail bit on `ss`, yet an empty file is a
    // valid result.
    if (in.bad()) return std::nullopt;
    return ss.str();
}

}  // namespace

// Gives "a.tsv:3: reason", or "a.tsv: reason" when the line is 0.
std::string GssLoadError::Text() const {
    std::string out = file;
    if (line > 0) out += ":" + std::to_string(line);
    return out + ": " + message;
}

std::optional<GssLoadError> GssWorkbookFiles::ReadLines(const std::string& file,
                                                        std::vector<std::string>& lines) {
    lines.clear();
    auto text = ReadFile(file);
    if (!text) return GssLoadError{file, 0, fs::exists(file) ? "cannot be read" : "missing"};
    // Removed before splitting, otherwise the mark would stick to the first cell or the header. It
    // holds no line feed, so line numbers do not shift.
    if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    if (const std::size_t bad = GssText::FindInvalidUtf8(*text); bad != std::string::npos)
        return GssLoadError{file, LineOfOffset(*text, bad), "not valid UTF-8"};
    for (std::string_view line : GssText::SplitLines(*text)) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
    }
    // Only one empty line is dropped: "a\n\n" still yields "a" and an empty row, and an empty file
    // yields no rows.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the final line feed starts no row
    return std::nullopt;
}

// Copies the keys present in the file into `out`; an absent key leaves the field as the caller had
// it. An unknown key is an error, so a misspelt setting cannot go unnoticed. On an error the
// fields of keys already handled stay changed.
std::optional<GssLoadError> GssWorkbookFiles::ReadSettings(const std::string& file, GssObject& out) {
    auto text = ReadFile(file);
    if (!text) return GssLoadError{file, 0, fs::exists(file) ? "cannot be read" : "missing"};
    if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    if (const std::size_t bad = GssText::FindInvalidUtf8(*text); bad != std::string::npos)
        return GssLoadError{file, LineOfOffset(*text, bad), "not valid UTF-8"};
    nlohmann::json j;
    std::size_t at = 0;
    if (std::string why; !engine::ReadJson(*text, j, why, {}, &at))
        return GssLoadError{file, at == std::string::npos ? 0 : LineOfOffset(*text, at), "does not parse: " + why};
    if (!j.is_object()) return GssLoadError{file, 1, "must be a JSON object of import settings"};

    auto wrong = [&](const std::string& key, const char* want) {
        return GssLoadError{file, LineOfKey(*text, key), "\"" + key + "\" must be " + want};
    };
    // `j.at` throws on an absent key, so this may only be called with a key taken from `j`, as the
    // loop below does.
    auto str = [&](const std::string& key, std::string& to) -> std::optional<GssLoadError> {
        const auto& v = j.at(key);
        if (!v.is_string()) return wrong(key, "a string");
        to = v.get<std::string>();
        return std::nullopt;
    };
    // Rows and columns of a sheet: bounded here, so that no sum of them later can overflow.
    constexpr std::int64_t kMaxCount = 10'000'000;
    auto num = [&](const nlohmann::json& v, const std::string& key, int& to) -> std::optional<GssLoadError> {
        // SPLIT_COLUMN alone may be -1; the other counts and the CELL_RANGE sides start at 0.
        const std::int64_t low = key == "SPLIT_COLUMN" ? -1 : 0;
        const std::string range = "a whole number from " + std::to_string(low) + " to " + std::to_string(kMaxCount);
        if (!v.is_number_integer()) return wrong(key, range.c_str());
        // The parser stores non-negative numbers as unsigned, and these must be compared unsigned:
        // 18446744073709551615 read as signed would be -1 and pass as a SPLIT_COLUMN. Negative
        // numbers take the signed branch. A value such as 1.0 was already refused above as not an
        // integer.
        if (v.is_number_unsigned() ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxCount)
                                   : v.get<std::int64_t>() < low || v.get<std::int64_t>() > kMaxCount)
            return wrong(key, range.c_str());
        // Cannot lose digits, since the accepted range fits in an int.
        to = static_cast<int>(v.get<std::int64_t>());
        return std::nullopt;
    };
    for (const auto& [key, value] : j.items()) {
        std::optional<GssLoadError> err;
        if (key == "SSID")
            err = str(key, out.SSID);
        else if (key == "SHEET_LIST")
            err = str(key, out.SHEET_LIST);
        else if (key == "TAG")
            err = str(key, out.TAG);
        else if (key == "OPTION")
            err = str(key, out.OPTION);
        else if (key == "TITLE_LINES")
            err = num(value, key, out.TITLE_LINES);
        else if (key == "SPLIT_COLUMN")
            err = num(value, key, out.SPLIT_COLUMN);
        else if (key == "SPLIT_COL_SKIP_LINES")
            err = num(value, key, out.SPLIT_COL_SKIP_LINES);
        else if (key == "SPLIT_ROWS")
            err = num(value, key, out.SPLIT_ROWS);
        else if (key == "SKIP_LINES")
            err = num(value, key, out.SKIP_LINES);
        else if (key == "TO_TRANSLATE") {
            if (!value.is_array())
                err = wrong(key, "a list of column titles");
            else {
                // The list in the file replaces what `out` held instead of adding to it.
                out.TO_TRANSLATE.clear();
                for (const auto& t : value) {
                    if (!t.is_string()) {
                        err = wrong(key, "a list of column titles");
                        break;
                    }
                    out.TO_TRANSLATE.push_back(t.get<std::string>());
                }
            }
        } else if (key == "CELL_RANGE") {
            if (!value.is_object())
                err = wrong(key, "an object of left, right, top, bottom");
            else
                for (const auto& [side, n] : value.items()) {
                    // Picks the field by the side's name so that one `num` call serves all four.
                    // Sides left out of the object keep their values.
                    int* to = side == "left"     ? &out.CELL_RANGE.left
                              : side == "right"  ? &out.CELL_RANGE.right
                              : side == "top"    ? &out.CELL_RANGE.top
                              : side == "bottom" ? &out.CELL_RANGE.bottom
                                                 : nullptr;
                    if (!to) {
                        err = GssLoadError{file, LineOfKey(*text, side),
                                           "unknown CELL_RANGE side \"" + side + "\""};
                        break;
                    }
                    if ((err = num(n, side, *to))) break;
                }
        } else {
            err = GssLoadError{file, LineOfKey(*text, key), "unknown import setting \"" + key + "\""};
        }
        // The inner loops only break on a fault; this is where their error leaves the method.
        if (err) return err;
    }
    return std::nullopt;
}

// Fills everything but `out.sheet`, which Read sets from the file name. The lines collected before
// an error remain in `out`.
std::optional<GssLoadError> GssWorkbookFiles::ReadTranslation(const std::string& file,
                                                              const std::string& code,
                                                              GssTranslationFile& out) {
    out.code = code;
    out.file = file;
    out.lines.clear();
    std::vector<std::string> lines;
    if (auto err = ReadLines(file, lines)) return err;
    // The code comes from the folder name, so a file for another language put into lang/en fails
    // here, because its header does not end in "en".
    const std::string header = "ref\tja\t" + code;
    if (lines.empty() || lines[0] != header)
        return GssLoadError{file, 1, "the first line must be the header \"ref<TAB>ja<TAB>" + code + "\""};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        auto cells = GssText::SplitTabs(lines[i]);
        const int lineNo = static_cast<int>(i) + 1;
        if (cells.size() != 3)
            return GssLoadError{file, lineNo,
                                "needs 3 cells (ref, ja, " + code + "), has " + std::to_string(cells.size())};
        if (cells[0].empty()) return GssLoadError{file, lineNo, "empty reference"};
        // Only the translated text gets real line feeds. The Japanese cell keeps its <br>, and the
        // loader converts it when it compares the two.
        GssText::ReplaceAll(cells[2], "<br>", "\n");
        out.lines.push_back({std::move(cells[0]), std::move(cells[1]), std::move(cells[2]), lineNo});
    }
    return std::nullopt;
}

// The name is escaped first, so a sheet name containing a slash or colon stays one file in `dir`
// and does not become a path.
std::string GssWorkbookFiles::SheetFilePath(const std::string& dir, const std::string& sheet) {
    return (fs::path(dir) / (GssText::SheetFileStem(sheet) + ".tsv")).string();
}

// Resets `out` first; on an error it holds what was read up to that point. The workbook is named
// after the last part of `dir`.
std::optional<GssLoadError> GssWorkbookFiles::Read(const std::string& dir, GssWorkbookFiles& out) {
    out = GssWorkbookFiles();
    out.dir = dir;
    out.workbook = std::make_shared<GssObject>(fs::path(dir).filename().string());
    if (!fs::is_directory(dir)) return GssLoadError{dir, 0, "workbook folder missing"};
    const std::string settingsFile = (fs::path(dir) / "settings.json").string();
    if (auto err = ReadSettings(settingsFile, *out.workbook)) return err;

    std::set<std::string> listed;
    for (const std::string& sheet : out.workbook->GetSheetList()) {
        // A sheet listed twice is loaded once, at its first position; otherwise DownloadText would
        // send its rows to the import twice.
        if (!listed.insert(sheet).second) continue;
        GssSheetFile f{sheet, SheetFilePath(dir, sheet), {}};
        if (auto err = ReadLines(f.file, f.rows)) {
            // Recognises the case by the exact message text that ReadLines sets, so the word must
            // be changed in both places together.
            if (err->message == "missing")
                err->message = "missing (the sheet \"" + sheet + "\" is listed in " + settingsFile + ")";
            return err;
        }
        out.sheets.push_back(std::move(f));
    }

    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(dir)) entries.push_back(e.path());
    // Directory iteration has no defined order; sorting makes the result the same on every
    // machine.
    std::sort(entries.begin(), entries.end());
    for (const auto& p : entries) {
        if (p.extension() != ".tsv") continue;
        auto name = GssText::SheetNameFromStem(p.stem().string());
        // A stem that does not decode to a sheet name counts as unlisted too. These files are
        // reported, not refused.
        if (!name || !listed.count(*name)) out.unlistedSheetFiles.push_back(p.string());
    }

    const fs::path langDir = fs::path(dir) / "lang";
    if (fs::is_directory(langDir)) {
        std::vector<fs::path> files;
        // Takes only .tsv files exactly one level down, in lang/<code>/; files lying directly in
        // lang are passed over.
        for (const auto& codeDir : fs::directory_iterator(langDir)) {
            if (!codeDir.is_directory()) continue;
            for (const auto& f : fs::directory_iterator(codeDir.path()))
                if (f.path().extension() == ".tsv") files.push_back(f.path());
        }
        // Sorted so that the same file is named first when several are faulty, and so that the
        // loader meets duplicate translations in a fixed order.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            GssTranslationFile t;
            if (auto err = ReadTranslation(f.string(), f.parent_path().filename().string(), t)) return err;
            auto sheet = GssText::SheetNameFromStem(f.stem().string());
            if (!sheet) return GssLoadError{f.string(), 0, "file name is not an escaped sheet name"};
            t.sheet = *sheet;
            out.translations.push_back(std::move(t));
        }
    }
    return std::nullopt;
}

// Sheet "S" with the row "a\tb" becomes "S\ta\tb\n". A sheet without rows adds nothing, so the
// import sees no trace of it.
std::string GssWorkbookFiles::DownloadText() const {
    std::string out;
    for (const auto& s : sheets)
        for (const auto& row : s.rows) {
            out += s.sheet;
            out += '\t';
            out += row;
            out += '\n';
        }
    return out;
}

std::optional<GssLoadError> GssWorkbookFiles::WriteSheet(const std::string& dir, const std::string& sheet,
                                                         const std::vector<std::string>& rows) {
    const std::string file = SheetFilePath(dir, sheet);
    const std::string tmp = file + ".tmp";
    {
        // The inner scope closes the stream before the rename, which some systems refuse for an
        // open file. Binary mode keeps the line feeds as they are.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        for (const auto& r : rows) out << r << '\n';
        // Flushing brings buffered write errors, such as a full disk, into the stream state before
        // it is tested.
        out.flush();
        if (!out) return GssLoadError{tmp, 0, "cannot be written"};
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) return GssLoadError{file, 0, "cannot be replaced: " + ec.message()};
    return std::nullopt;
}

std::optional<GssLoadError> GssWorkbookFiles::WriteSheets(
    const std::string& dir, const std::vector<std::pair<std::string, std::vector<std::string>>>& sheets) {
    std::vector<std::pair<std::string, std::string>> written;  // temporary file, final file
    // Removal errors are ignored, because the write or rename error is the one to report. Names
    // already renamed no longer exist, and removing them does nothing.
    auto removeTemporaries = [&] {
        std::error_code ec;
        for (const auto& w : written) fs::remove(w.first, ec);
    };
    for (const auto& [sheet, rows] : sheets) {
        const std::string file = SheetFilePath(dir, sheet);
        const std::string tmp = file + ".tmp";
        // Noted before the file is opened, so the clean-up also covers the file whose writing
        // fails.
        written.emplace_back(tmp, file);
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        for (const auto& r : rows) out << r << '\n';
        out.flush();
        if (!out) {
            removeTemporaries();
            return GssLoadError{tmp, 0, "cannot be written; no file was changed"};
        }
    }
    // Starts only after the loop above has written and closed each temporary file. Both names lie
    // in the same folder, so the rename moves no data.
    for (const auto& [tmp, file] : written) {
        std::error_code ec;
        fs::rename(tmp, file, ec);
        if (ec) {
            removeTemporaries();
            return GssLoadError{file, 0, "cannot be replaced: " + ec.message()};
        }
    }
    return std::nullopt;
}

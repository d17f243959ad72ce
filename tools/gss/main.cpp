// slumride-gss: the master-data tool for authors and developers.
//   slumride-gss lint [--dir DIR]
//   slumride-gss tables <workbook> [table] [--dir DIR]
//   slumride-gss fetch <workbook> [--url URL] [--dir DIR] [--export DIR]
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "masterdata/GssDataHelper.h"
#include "masterdata/GssLint.h"
#include "masterdata/GssObject.h"
#include "masterdata/GssText.h"
#include "masterdata/GssWorkbookFetch.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LanguageManager.h"
#include "story/StoryLint.h"

namespace {

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
};

// Index 0 is the program and index 1 the command, which main reads itself, so parsing starts at 2.
// `tables book --dir d` gives positional {"book"} and options {"dir": "d"}, the key without its
// dashes.
Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 2; i < argc; ++i) {
        std::string s = argv[i];
        // An option takes the next word as its value, whatever that word is. A last word has
        // nothing after it to take, so it goes with the positional ones.
        if (s.starts_with("--") && i + 1 < argc)
            a.options[s.substr(2)] = argv[++i];
        else
            a.positional.push_back(s);
    }
    return a;
}

// Only a missing key gives the default. An option given as an empty string comes back empty, which
// is how `--export ""` overrides the export folder.
std::string Option(const Args& a, const std::string& key, std::string def) {
    auto it = a.options.find(key);
    return it == a.options.end() ? def : it->second;
}

// Returns 2 so that a command can end with `return Usage()`. Status 1 is kept for work that ran
// and found or met an error.
int Usage() {
    std::fputs(
        "usage: slumride-gss lint [--dir DIR]\n"
        "       slumride-gss tables <workbook> [table] [--dir DIR]\n"
        "       slumride-gss fetch <workbook> [--url URL] [--dir DIR] [--export DIR]\n"
        "DIR defaults to the build's assets/masterdata; the export DIR to Externals/翻訳/シート別\n"
        "when the build offers languages (--export \"\" writes none).\n",
        stderr);
    return 2;
}

// Works on its own copy of the cell, so the loaded table keeps its line breaks. The replacement
// keeps each row on one line of output.
std::string Shown(std::string cell) {
    GssText::ReplaceAll(cell, "\n", "<br>");
    return cell;
}

// The exit status depends on errors alone: findings of a lower severity are printed and counted
// but still leave 0.
int Lint(const Args& a) {
    const auto findings = StoryLint::CheckDir(Option(a, "dir", GssWorkbookLoader::DefaultDir()));
    int errors = 0;
    for (const auto& f : findings) {
        std::printf("%s\n", f.Text().c_str());
        errors += f.severity == GssLintFinding::Severity::Error;
    }
    std::printf("%zu findings, %d errors\n", findings.size(), errors);
    return errors ? 1 : 0;
}

// Without a table name it lists each sheet's name, row count and titles. With one it skips the
// other sheets and prints the rows as well.
int Tables(const Args& a) {
    if (a.positional.empty()) return Usage();
    const std::string dir = Option(a, "dir", GssWorkbookLoader::DefaultDir());
    GssMasterData data;
    if (auto err = GssWorkbookLoader::Load(dir, {a.positional[0]}, data)) {
        std::fprintf(stderr, "%s\n", err->Text().c_str());
        return 1;
    }
    // Load was asked for one workbook, so entry 0 of both workbooks and reports belongs to it.
    // This is a reference into data, which has to outlive it.
    const GssObject& w = *data.workbooks[0];
    // Findings go to standard error, so standard output holds nothing but the tables. They don't
    // change the exit status.
    for (const auto& f : data.reports[0].findings) std::fprintf(stderr, "%s\n", f.message.c_str());
    for (const auto& [name, table] : w.SheetDic()) {
        if (a.positional.size() > 1 && name != a.positional[1]) continue;
        std::printf("%s (%d rows)\n  titles: %s\n", name.c_str(), table.RowCount(),
                    GssText::JoinTabs(table.TitleList()).c_str());
        if (a.positional.size() > 1)
            for (const auto& row : table.Rows()) {
                std::vector<std::string> shown;
                for (const auto& c : row) shown.push_back(Shown(c));
                std::printf("  %s\n", GssText::JoinTabs(shown).c_str());
            }
    }
    return 0;
}

int Fetch(const Args& a) {
    if (a.positional.empty()) return Usage();
    const std::string dir = Option(a, "dir", GssWorkbookLoader::DefaultDir());
    // Has to be set before the Fetch call below, which is given no address of its own.
    if (a.options.count("url")) GssDataHelper::SetEndpoint(a.options.at("url"));
    // The translators' files go where they always went, once the build offers languages at all.
    const std::string exportDir =
        Option(a, "export", LanguageManager::AppLangList().empty() ? "" : "Externals/翻訳/シート別");
    GssWorkbookFetch::Result result;
    if (auto err = GssWorkbookFetch::Fetch((std::filesystem::path(dir) / a.positional[0]).string(), exportDir,
                                           result)) {
        std::fprintf(stderr, "%s\n", err->Text().c_str());
        return 1;
    }
    // Findings, table names and totals are all printed before the status is decided, so a fetch
    // whose report has errors still shows its whole result and then exits 1.
    for (const auto& f : result.report.findings) std::fprintf(stderr, "%s\n", f.message.c_str());
    for (const auto& t : result.workbook->GetTableList()) std::printf("%s\n", t.c_str());
    std::printf("%zu sheets written, %zu tables, %zu translatable cells\n", result.sheetsWritten,
                result.workbook->GetTableList().size(), result.report.exports.size());
    return result.report.HasErrors() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before argv[1] is read as the command. A missing command and an unknown one both
    // end in Usage, with status 2.
    if (argc < 2) return Usage();
    const std::string cmd = argv[1];
    const Args a = Parse(argc, argv);
    if (cmd == "lint") return Lint(a);
    if (cmd == "tables") return Tables(a);
    if (cmd == "fetch") return Fetch(a);
    return Usage();
}

/*
 * Turns workbook folders into imported tables and one localization table, then makes them current.
 * Load reads the folders before it imports anything, so a file error ends it early. The import's
 * exported cells become the "ja" texts and fix which references exist; translations are then
 * matched against them, and last the gaps are listed. Faults in translations are collected as
 * findings and do not fail the load. LoadAndInstall installs only after a load without error, so a
 * failed one leaves the current data in place.
 */
#include "masterdata/GssWorkbookLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "app/AppConfig.h"
#include "masterdata/GssDataHelper.h"
#include "masterdata/GssText.h"
#include "masterdata/LanguageManager.h"
#include "masterdata/LocalizationData.h"
#include "platform/Assets.h"
#include "platform/JsonRead.h"

namespace fs = std::filesystem;

namespace {

// Where a reference was first exported: the index into `out.files` and the sheet part of its
// address.
struct Owner {
    std::size_t workbook;
    std::string sheet;
};

std::string SheetOf(const std::string& reference) {
    // Cuts at the last slash, because a sheet name may contain one itself: "A/B/C12" gives "A/B".
    // Without a slash the result is empty.
    const std::size_t p = reference.rfind('/');
    return p == std::string::npos ? std::string() : reference.substr(0, p);
}

}  // namespace

std::string GssWorkbookLoader::DefaultDir() {
    return engine::AssetPath("masterdata").string();
}

std::optional<GssLoadError> GssWorkbookLoader::ReadWorkbookList(const std::string& dir,
                                                                std::vector<std::string>& names) {
    names.clear();
    const std::string file = (fs::path(dir) / "workbooks.json").string();
    std::vector<std::string> lines;
    if (auto err = GssWorkbookFiles::ReadLines(file, lines)) return err;
    std::string text;
    // The lines are joined again one for one, so an offset in `text` still counts to the right
    // line of the file.
    for (const auto& l : lines) text += l + "\n";
    nlohmann::json j;
    std::size_t at = 0;
    if (std::string why; !engine::ReadJson(text, j, why, {}, &at)) {
        const int line = at == std::string::npos
                             ? 0
                             : 1 + static_cast<int>(std::count(
                                       text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        return GssLoadError{file, line, "does not parse: " + why};
    }
    // `contains` must come first: on a non-const object `j["workbooks"]` would insert a null for
    // an absent key.
    if (!j.is_object() || !j.contains("workbooks") || !j["workbooks"].is_array())
        return GssLoadError{file, 1, "must be {\"workbooks\": [names of workbook folders]}"};
    for (const auto& n : j["workbooks"]) {
        // An empty name would make the path point at `dir` itself instead of a workbook folder.
        if (!n.is_string() || n.get<std::string>().empty())
            return GssLoadError{file, 1, "every workbook must be a folder name"};
        names.push_back(n.get<std::string>());
    }
    return std::nullopt;
}

std::optional<GssLoadError> GssWorkbookLoader::Load(const std::string& dir, GssMasterData& out) {
    std::vector<std::string> names;
    if (auto err = ReadWorkbookList(dir, names)) return err;
    return Load(dir, names, out);
}

std::vector<std::string> GssWorkbookLoader::TranslationCodes() {
    std::vector<std::string> codes;
    for (LANGUAGE l : LanguageManager::AppLangList()) {
        const std::string c(LanguageManager::CodeOf(l));
        // Languages may share a code or have none; each code is kept once, in the order of the
        // language list.
        if (!c.empty() && c != "ja" && std::find(codes.begin(), codes.end(), c) == codes.end())
            codes.push_back(c);
    }
    return codes;
}

std::optional<GssLoadError> GssWorkbookLoader::Load(const std::string& dir,
                                                    const std::vector<std::string>& names,
                                                    GssMasterData& out) {
    // On an error `out` holds the workbooks read so far, without imports or localization.
    out = GssMasterData();
    for (const auto& name : names) {
        GssWorkbookFiles files;
        if (auto err = GssWorkbookFiles::Read((fs::path(dir) / name).string(), files)) return err;
        out.files.push_back(std::move(files));
    }

    auto loc = std::make_shared<LocalizationData>();
    std::unordered_map<std::string, Owner> owners;
    std::vector<std::string> references;
    for (std::size_t i = 0; i < out.files.size(); ++i) {
        auto& wb = out.files[i].workbook;
        out.reports.push_back(wb->SetGss(out.files[i].DownloadText()));
        for (const auto& e : out.reports.back().exports) {
            // The first workbook to export an address owns it; a later one with the same address
            // changes neither its text nor its owner. The order of `names` therefore decides.
            if (!owners.emplace(e.address, Owner{i, SheetOf(e.address)}).second) continue;
            references.push_back(e.address);
            loc->Add("ja", e.address, e.text);
        }
        out.workbooks.push_back(wb);
    }

    auto& findings = out.translationFindings;
    std::set<std::string> codes;
    // Starts with the build's languages and grows by each code that has a translation file. One
    // file in a further language is enough for its missing texts to be reported for every
    // reference.
    for (const auto& c : TranslationCodes()) codes.insert(c);
    for (const auto& files : out.files) {
        const std::string& wbName = files.workbook->AssetName();
        for (const auto& t : files.translations) {
            codes.insert(t.code);
            for (const auto& line : t.lines) {
                auto finding = [&](GssTranslationFinding::Kind kind, std::string msg) {
                    findings.push_back(
                        {kind, wbName, line.reference, t.code, t.file, line.line, std::move(msg)});
                };
                auto owner = owners.find(line.reference);
                // Tested before anything else, since the checks below need the owner's sheet and
                // workbook.
                if (owner == owners.end()) {
                    finding(GssTranslationFinding::Kind::Orphan,
                            "no workbook has a translatable cell " + line.reference);
                    continue;
                }
                // Relies on the Add at the end of the loop: a hit means an earlier line already
                // gave this text, and that one stays.
                if (loc->Find(line.reference, t.code)) {
                    finding(GssTranslationFinding::Kind::Duplicate,
                            "a second translation of " + line.reference);
                    continue;
                }
                if (owner->second.sheet != t.sheet)
                    finding(GssTranslationFinding::Kind::WrongSheet,
                            line.reference + " belongs in the file of sheet " + owner->second.sheet);
                // Compare with the cell as the import read it: line breaks and, for Japanese workbooks,
                // quotes.
                std::string source = line.source;
                GssText::ReplaceAll(source, "<br>", "\n");
                // The owner's TAG decides, not that of the workbook whose folder holds the
                // translation, because the owner's import produced the text being compared.
                if (out.files[owner->second.workbook].workbook->TAG == "jp") {
                    GssText::ReplaceAll(source, "「", "｢");
                    GssText::ReplaceAll(source, "」", "｣");
                }
                if (source != loc->Find(line.reference, "ja"))
                    finding(GssTranslationFinding::Kind::Stale,
                            "the Japanese text of " + line.reference +
                                " changed since this translation was made");
                // Misplaced and stale lines are reported but still used; only orphans and
                // duplicates are left out.
                loc->Add(t.code, line.reference, line.text);
            }
        }
    }
    // Must run after all translation files, as a text may come from any workbook's folder. Walking
    // `references` keeps the order of export, which the unordered `owners` would lose.
    for (const auto& ref : references)
        for (const auto& code : codes)
            if (!loc->Find(ref, code)) {
                const auto& owner = owners[ref];
                findings.push_back({GssTranslationFinding::Kind::Missing,
                                    out.files[owner.workbook].workbook->AssetName(), ref, code,
                                    (fs::path(out.files[owner.workbook].dir) / "lang" / code /
                                     (GssText::SheetFileStem(owner.sheet) + ".tsv"))
                                        .string(),
                                    0, ref + " has no text in " + code});
            }
    out.localization = std::move(loc);
    return std::nullopt;
}

void GssWorkbookLoader::Install(const GssMasterData& data) {
    // Builds a list of pointers to const, so lookups share the imported objects without being able
    // to change them through it.
    std::vector<std::shared_ptr<const GssObject>> list(data.workbooks.begin(), data.workbooks.end());
    GssDataHelper::SetWorkbooks(std::move(list));
    LocalizationData::SetInstance(data.localization);
}

std::optional<GssLoadError> GssWorkbookLoader::LoadAndInstall(const std::string& dir) {
    GssMasterData data;
    const auto& configured = AppConfig::Data().gssObject;
    // A list in the configuration replaces workbooks.json entirely; that file is then not even
    // read.
    auto err = configured.empty() ? Load(dir, data) : Load(dir, configured, data);
    if (err) return err;
    LanguageManager::Install();
    Install(data);
    return std::nullopt;
}

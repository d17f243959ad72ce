/*
 * Lays out each translatable text in the box its column title declares and reports texts that
 * overflow it or wrap badly. Check walks workbooks, tables, columns and rows, follows the key in a
 * cell to its text in the localization data, and measures that text in Japanese and in each
 * translation language. The set of keys already seen spans all workbooks, so a key is measured
 * once, against the first boxed column that reaches it. Without localization data there is nothing
 * to follow and the result is empty.
 */
#include "masterdata/GssFitLint.h"

#include <regex>
#include <set>

#include "masterdata/GssObject.h"
#include "masterdata/GssTable.h"
#include "masterdata/GssText.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LocalizationData.h"
#include "platform/render/Text.h"

namespace {

using Severity = GssLintFinding::Severity;

// The game fills "{…}" tags at run time; measured without them, as the generator's rough check does.
std::string WithoutTags(const std::string& text) {
    std::string out;
    // Depth is counted so that nested tags vanish whole: "a{b{c}d}e" becomes "ae". A '}' with no
    // open brace is kept as text, while an unclosed '{' drops everything after it.
    int depth = 0;
    for (char c : text) {
        if (c == '{')
            ++depth;
        else if (c == '}' && depth > 0)
            --depth;
        else if (depth == 0)
            out += c;
    }
    return out;
}

// Every code but "ja" is taken to separate words with spaces, and only those get the lone-word
// check.
bool Spaced(const std::string& code) {
    return code != "ja";
}

}  // namespace

std::optional<GssFitLint::Box> GssFitLint::BoxOfTitle(const std::string& title) {
    // Static, so the pattern is compiled once. It is searched for anywhere in the title, and
    // without the line part the box has one line.
    static const std::regex kBox(R"(\((\d+)文字(?:x(\d+)行)?\))");
    std::smatch m;
    if (!std::regex_search(title, m, kBox)) return std::nullopt;
    return Box{std::stoi(m[1].str()), m[2].matched ? std::stoi(m[2].str()) : 1};
}

std::vector<GssLintFinding> GssFitLint::Check(const GssMasterData& data) {
    std::vector<GssLintFinding> out;
    if (!data.localization) return out;
    engine::TextSystem& text = engine::TextSystem::Shared();
    const engine::TextStyle style;  // the labels' default font and em
    // The unit of box width: one full-width character measured in the label font.
    const float ideograph = text.PreferredSize("あ", style).x;
    std::set<std::string> seen;
    std::vector<std::string> codes{"ja"};
    for (const auto& c : GssWorkbookLoader::TranslationCodes()) codes.push_back(c);
    for (const auto& wb : data.workbooks) {
        for (const auto& name : wb->GetTableList()) {
            const GssTable* t = wb->GetTable(name);
            const auto& titles = t->TitleList();
            for (std::size_t c = 0; c < titles.size(); ++c) {
                std::optional<Box> box = BoxOfTitle(titles[c]);
                // A balloon grows with its text, so only its size matters, not where its lines break.
                const bool balloon = !box && titles[c] == "本文" && c > 0 && titles[c - 1] == "話者";
                if (balloon) box = kBalloon;
                if (!box) continue;
                // The extra half unit keeps a text that fills the box exactly from wrapping
                // through float rounding.
                const float width = ideograph * static_cast<float>(box->ideographs) + 0.5f;
                for (const auto& row : t->Rows()) {
                    // Rows can be shorter than the title row. The insert stands last so that only
                    // real keys enter the set.
                    if (c >= row.size() || !LocalizationData::IsKey(row[c]) || !seen.insert(row[c]).second)
                        continue;
                    // Behind the prefix a key reads sheet/cell. It is cut at the last slash,
                    // because the sheet name may contain one, and findings point to this place
                    // rather than to the table being walked.
                    const std::string address = row[c].substr(LocalizationData::kPrefix.size());
                    const std::size_t slash = address.rfind('/');
                    const std::string sheet = address.substr(0, slash);
                    const std::string cell = address.substr(slash + 1);
                    const std::string ja = data.localization->Find(address, "ja").value_or("");
                    for (const auto& code : codes) {
                        const auto shown = data.localization->Find(address, code);
                        // A language without this text, or with "-" in its place, is not measured.
                        if (!shown || *shown == "-") continue;
                        int lines = 0;
                        std::string lone;
                        // Each paragraph is laid out alone, so a last line can be judged per
                        // paragraph. An empty one still takes up a line, hence the minimum of 1
                        // below.
                        for (const auto& paragraph : GssText::Split(WithoutTags(*shown), '\n')) {
                            const auto layout = text.Layout(paragraph, style, {width, 0});
                            const int n = std::max<int>(1, static_cast<int>(layout->lines.size()));
                            lines += n;
                            // Only a paragraph that wrapped can leave a lone word, and the first
                            // one found is kept.
                            if (n < 2 || balloon || !Spaced(code) || !lone.empty()) continue;
                            const auto& last = layout->lines.back();
                            std::string word;
                            // Becomes true at a space after the first word. Leading spaces do not
                            // count, so a last line of "tree" is lone and one of "green tree" is
                            // not.
                            bool space = false;
                            for (int i = last.firstChar; i < last.endChar; ++i) {
                                const auto& ch = layout->chars[static_cast<std::size_t>(i)];
                                if (ch.codepoint == ' ')
                                    space = space || !word.empty();
                                else if (!space)
                                    word += layout->text.substr(ch.byteOffset, ch.byteLength);
                            }
                            if (!space && !word.empty()) lone = word;
                        }
                        const std::string where = "[" + code + "] \"" + *shown + "\"";
                        // Overflow comes first, so a text yields at most one finding per language.
                        if (lines > box->lines)
                            out.push_back({Severity::Error, wb->AssetName(), sheet, cell,
                                           "does not fit its box of " + std::to_string(box->ideographs) +
                                               "×" + std::to_string(box->lines) + ": " +
                                               std::to_string(lines) + " lines " + where,
                                           ja});
                        else if (!lone.empty())
                            out.push_back({Severity::Error, wb->AssetName(), sheet, cell,
                                           "a wrapped line ends with the lone word \"" + lone + "\" " + where,
                                           ja});
                    }
                }
            }
        }
    }
    return out;
}

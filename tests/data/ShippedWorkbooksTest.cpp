// The shipped master data, imported the way the game starts: every workbook of workbooks.json, every
// translation, and the references between sheets that the story rules follow at run time.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/BrinwickGss.h"
#include "data/GssDataHelper.h"
#include "data/GssTable.h"
#include "data/GssWorkbookLoader.h"
#include "data/LanguageManager.h"
#include "data/LocalizationData.h"

namespace {

using Row = std::vector<std::string>;

// Cuts s at each sep and keeps empty pieces, so column positions survive: a, tab, tab, b gives
// "a", "" and "b". Even an empty string gives one (empty) piece, so element 0 of the result can be
// read. sep must not be empty, or start would stop advancing.
std::vector<std::string> Split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + sep.size();
    }
    return out;
}

// Compares bytes. The size test has to come first, because the subtraction after it would wrap
// around for a string shorter than the ending.
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}
bool StartsWith(const std::string& s, const std::string& start) { return s.rfind(start, 0) == 0; }
// Cuts as many bytes as the ending has without comparing them, so match the string with EndsWith
// first.
std::string DropEnd(const std::string& s, const std::string& end) { return s.substr(0, s.size() - end.size()); }

// Turns a zero-based column index into spreadsheet letters: 4 gives E, 26 gives AA (remainder 0 is
// A, quotient 1 less 1 is A again), 27 gives AB. Two letters are the limit, so the index must not
// exceed 701, which is ZZ.
std::string ColumnLetters(size_t index) {
    std::string s(1, static_cast<char>('A' + index % 26));
    if (index / 26 > 0) s.insert(s.begin(), static_cast<char>('A' + index / 26 - 1));
    return s;
}

// The shop and place names the rules know.
const std::vector<std::string> kPlaces = {"花屋", "音楽屋", "なんでも屋", "本屋", "カフェ", "自転車屋", "ゴミ山", "門"};

// Keys that screens and talks look up in "UIテキスト" by name.
const std::vector<std::string> kUiKeys = {
    "アプリ終了_1", "アプリ終了_2", "アプリ終了_3", "アイテム獲得_シェア", "アイテム図鑑完成_シェア",
    "書きなおし_フレーバー", "書きなおし_説明", "書きなおす", "その後_フレーバー", "その後_説明1", "その後_説明2",
    "はじめる", "やりなおす", "未解放_フレーバー", "未解放_説明", "シナリオやり直し_共通説明",
};

// Loads the workbooks once for the whole suite; the tests read the shared data and the installed
// tables and change neither. A failed load is kept in loadError and installs nothing, which is why
// the tests assert on loadError before they look at a table.
struct ShippedWorkbooks : ::testing::Test {
    static GssMasterData data;
    static std::optional<GssLoadError> loadError;

    static void SetUpTestSuite() {
        LanguageManager::SetAppLangList(std::vector<std::string>{"日本語", "英語", "韓国語"});
        loadError = GssWorkbookLoader::Load(GssWorkbookLoader::DefaultDir(), data);
        if (!loadError) GssWorkbookLoader::Install(data);
    }
    static void TearDownTestSuite() {
        // Clears the global state the setup left, so that a suite running later in the same
        // process does not inherit these workbooks or the language list.
        GssDataHelper::SetWorkbooks({});
        LocalizationData::SetInstance(nullptr);
        LanguageManager::SetAppLangList(std::nullopt);
    }

    // "workbook, sheet cell" of the first cell of `sheet` holding `text` in column `column` (-1: any).
    static std::string Where(const std::string& sheet, const std::string& text, int column = -1) {
        for (const auto& files : data.files) {
            for (const auto& s : files.sheets) {
                if (s.sheet != sheet) continue;
                for (size_t r = 0; r < s.rows.size(); ++r) {
                    const auto cells = Split(s.rows[r], "\t");
                    for (size_t c = 0; c < cells.size(); ++c) {
                        if ((column < 0 || static_cast<int>(c) == column) &&
                            (cells[c] == text || cells[c].find(text) != std::string::npos)) {
                            // Both indexes count from zero while sheet rows count from one: c = 4
                            // and r = 11 read "E12".
                            return files.workbook->AssetName() + ", " + sheet + " " + ColumnLetters(c) +
                                   std::to_string(r + 1);
                        }
                    }
                }
                // The search ends at the first workbook that has the sheet, even if the text was
                // not found there; the location then names no cell.
                return files.workbook->AssetName() + ", " + sheet;
            }
        }
        return sheet;
    }

    // "workbook, sheet E12": the 仕様 cell of a listed scenario (lists keep ID in B and 仕様 in E).
    static std::string WhereSpec(const std::string& list, const std::string& id) {
        const std::string sheet = Split(list, "/")[0];
        for (const auto& files : data.files) {
            for (const auto& s : files.sheets) {
                if (s.sheet != sheet) continue;
                for (size_t r = 0; r < s.rows.size(); ++r) {
                    const auto cells = Split(s.rows[r], "\t");
                    // Asking for five cells makes sure there is an E to point at and covers the
                    // read of cells[1]. The id must match exactly, so a row for 1章-10 is no hit
                    // for 1章-1. Without a hit the search goes on to later workbooks.
                    if (cells.size() > 4 && cells[1] == id) {
                        return files.workbook->AssetName() + ", " + sheet + " E" + std::to_string(r + 1);
                    }
                }
            }
        }
        return sheet;
    }

    // Every table of the installed workbooks whose name starts with `prefix`.
    static std::vector<std::string> TablesStartingWith(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& wb : GssDataHelper::Workbooks()) {
            for (const auto& name : wb->GetTableList()) {
                if (StartsWith(name, prefix)) out.push_back(name);
            }
        }
        return out;
    }

    static std::set<std::string> Items() {
        std::set<std::string> items;
        // An unreadable column gives an empty set and no error, so a caller has to check the size
        // before it relies on a loop over the items.
        if (auto keys = Brinwick::Gss::GetColumn("商品データ", "購入/略称")) items.insert(keys->begin(), keys->end());
        return items;
    }

    // All listed scenarios: id -> (list table, category, 仕様).
    struct Listed {
        // list is the full table name: WhereSpec cuts it down to the sheet, and its prefix tells
        // the BtS lists from the others. spec holds one statement per line.
        std::string list, category, spec;
    };
    // The リスト_BtS tables are read after the リスト tables, and an id listed twice keeps the row read
    // last. Rows without an id are dropped, so looking up an empty id in the result fails.
    static std::map<std::string, Listed> Scenarios() {
        std::map<std::string, Listed> out;
        for (const auto& prefix : {"リスト/-/", "リスト_BtS/-/"}) {
            for (const auto& table : TablesStartingWith(prefix)) {
                const auto ids = Brinwick::Gss::GetColumn(table, "ID");
                const auto cats = Brinwick::Gss::GetColumn(table, "カテゴリ");
                const auto specs = Brinwick::Gss::GetColumn(table, "仕様");
                // The columns are read side by side by row index, so a table lacking one of them
                // is skipped as a whole, and the three must be equally long.
                if (!ids || !cats || !specs) continue;
                for (size_t i = 0; i < ids->size(); ++i) {
                    if (!(*ids)[i].empty()) out[(*ids)[i]] = {table, (*cats)[i], (*specs)[i]};
                }
            }
        }
        return out;
    }

    static std::string Joined(const std::vector<std::string>& findings) {
        std::ostringstream os;
        for (const auto& f : findings) os << "\n  " << f;
        return os.str();
    }
};

GssMasterData ShippedWorkbooks::data;
std::optional<GssLoadError> ShippedWorkbooks::loadError;

}  // namespace

TEST_F(ShippedWorkbooks, ImportWithoutErrorsOrTranslationGaps) {
    // The message after << is evaluated only if the assertion fails, so loadError is dereferenced
    // only when it holds a value.
    ASSERT_FALSE(loadError) << loadError->Text();
    ASSERT_FALSE(data.workbooks.empty()) << "workbooks.json lists no workbook";
    std::vector<std::string> findings;
    // reports runs parallel to workbooks: report i belongs to workbook i.
    for (size_t i = 0; i < data.reports.size(); ++i) {
        for (const auto& f : data.reports[i].findings) {
            findings.push_back(data.workbooks[i]->AssetName() + ", " + f.sheet + " " + f.cell + ": " + f.message);
        }
    }
    for (const auto& f : data.translationFindings) {
        findings.push_back(f.workbook + ", " + f.reference + " [" + f.code + "]: " + f.message);
    }
    EXPECT_TRUE(findings.empty()) << Joined(findings);
}

TEST_F(ShippedWorkbooks, EveryListedScenarioHasItsSheet) {
    ASSERT_FALSE(loadError) << loadError->Text();
    std::vector<std::string> findings;
    const auto scenarios = Scenarios();
    // With no scenarios read, the loop below would find nothing wrong and the test would pass.
    ASSERT_TRUE(scenarios.count("1章-1")) << "the first scenario is not listed";
    for (const auto& [id, s] : scenarios) {
        // Rows with no category or with 目標 need no sheet; the continue skips the check of their
        // unlocks as well.
        if (s.category.empty() || s.category == "目標") continue;
        const bool bts = StartsWith(s.list, "リスト_BtS/");
        // The ending scene reads its closing book from the picture-book sheet of the same id.
        const bool book = s.category == "絵本" || s.category == "エンディング";
        // The book case is tested first, so a 絵本 row of a BtS list is looked up under 絵本/ID/ too.
        // Otherwise a BtS row of category C and id N needs 店会話/C/N, and a row of the other lists
        // needs C/ID/N.
        const std::string sheet = book ? "絵本/ID/" + id
                                  : bts               ? "店会話/" + s.category + "/" + id
                                                      : s.category + "/ID/" + id;
        const GssTable* t = Brinwick::Gss::GetTable(sheet);
        if (!t) {
            findings.push_back(WhereSpec(s.list, id) + ": " + id + " has no sheet " + sheet);
        } else if (t->GetSheet().empty()) {
            findings.push_back(sheet + ": empty sheet");
        }
        // Ids a scenario unlocks or switches to must be listed too.
        for (const auto& line : Split(s.spec, "\n")) {
            if (!StartsWith(line, "解放：")) continue;
            // 解放：A/B names the two ids A and B. With nothing after the colon, Split gives one
            // empty id, which is reported as unlisted.
            for (const auto& next : Split(line.substr(std::string("解放：").size()), "/")) {
                if (!scenarios.count(next)) {
                    findings.push_back(WhereSpec(s.list, id) + ": " + id + " unlocks unlisted " + next);
                }
            }
        }
    }
    // Every main id of the order lists is listed in a chapter.
    for (const auto& order : {"リスト/メインシナリオ", "リスト_BtS/メインシナリオ"}) {
        if (auto ids = Brinwick::Gss::GetColumn(order, "ID")) {
            for (const auto& id : *ids) {
                if (!id.empty() && !scenarios.count(id)) findings.push_back(Where(order, id) + ": " + id + " is not listed");
            }
        }
    }
    // Special item talks name their conversation.
    if (auto keys = Brinwick::Gss::GetColumn("リスト/アイテム会話")) {
        for (const auto& key : *keys) {
            const auto cat = Brinwick::Gss::GetData("リスト/アイテム会話", key, "カテゴリ");
            const auto id = Brinwick::Gss::GetData("リスト/アイテム会話", key, "ID");
            // Category and id together form the sheet name. The tests run left to right, so an
            // absent cell is reported before it could be dereferenced.
            if (!cat || !id || !Brinwick::Gss::GetTable(*cat + "/ID/" + *id)) {
                findings.push_back(Where("リスト/アイテム会話", key) + ": no conversation for " + key);
            }
        }
    }
    EXPECT_TRUE(findings.empty()) << Joined(findings);
}

TEST_F(ShippedWorkbooks, EveryItemAConditionOrActionNamesExists) {
    ASSERT_FALSE(loadError) << loadError->Text();
    const auto items = Items();
    // An item list that failed to load would otherwise turn the references below into a long list
    // of false findings.
    ASSERT_GE(items.size(), 30u);
    std::vector<std::string> findings;
    auto needItem = [&](const std::string& item, const std::string& where, const std::string& what) {
        if (!items.count(item)) findings.push_back(where + ": " + what + " names unknown item " + item);
    };
    // Scenario conditions and triggers.
    for (const auto& [id, s] : Scenarios()) {
        for (const auto& line : Split(s.spec, "\n")) {
            const std::string where = WhereSpec(s.list, id);
            if (StartsWith(line, "条件：")) {
                for (const auto& part : Split(line.substr(std::string("条件：").size()), "/")) {
                    // These parts end like the item conditions below but name no item, so they
                    // must be skipped before the loop: 50D所持 would be cut to 50D and reported as
                    // an unknown item.
                    if (EndsWith(part, "D所持") || part == "コリベ記憶なし") continue;
                    for (const auto& suffix : {"所持", "なし", "売却"}) {
                        if (EndsWith(part, suffix)) {
                            needItem(DropEnd(part, suffix), where, id + "'s condition");
                            break;
                        }
                    }
                }
            } else if (StartsWith(line, "契機：")) {
                const std::string trigger = line.substr(std::string("契機：").size());
                for (const auto& suffix : {"購入", "売却"}) {
                    // A bare 購入 or 売却 is a trigger without an item; cutting the ending off would
                    // leave an empty name to look up.
                    if (EndsWith(trigger, suffix) && trigger != suffix) needItem(DropEnd(trigger, suffix), where, id + "'s trigger");
                }
                if (StartsWith(trigger, "購入不可_")) needItem(trigger.substr(std::string("購入不可_").size()), where, id);
            }
        }
    }
    // Conversation rows: row conditions and item actions in the fourth cell.
    for (const auto& wb : GssDataHelper::Workbooks()) {
        for (const auto& name : wb->GetTableList()) {
            const GssTable* t = wb->GetTable(name);
            const auto titles = t->TitleList();
            // Conversation tables are recognised by their titles, at least four with 話者 as the
            // second, and not by their names.
            if (titles.size() < 4 || titles[1] != "話者") continue;
            for (const auto& row : t->GetSheet()) {
                if (row.size() < 4) continue;
                for (const auto& line : Split(row[3], "\n")) {
                    const std::string where = wb->AssetName() + ", " + name;
                    if (StartsWith(line, "条件：")) {
                        std::string rest = line.substr(std::string("条件：").size());
                        // A所持＆B獲得|Cなし is checked as A, B and C. How the parts combine does not
                        // matter here, since an item has to exist whichever alternative applies.
                        for (const auto& alt : Split(rest, "|")) {
                            for (const auto& part : Split(alt, "＆")) {
                                // 未獲得 must stand before 獲得, which it ends with: in the other order
                                // X未獲得 would match 獲得 first and the test would look for an item
                                // X未.
                                for (const auto& suffix : {"未獲得", "獲得", "所持", "なし"}) {
                                    if (EndsWith(part, suffix)) {
                                        needItem(DropEnd(part, suffix), where, "a row condition");
                                        break;
                                    }
                                }
                            }
                        }
                    } else if (StartsWith(line, "アイテム：")) {
                        const std::string word = line.substr(std::string("アイテム：").size());
                        needItem(EndsWith(word, "獲得") ? DropEnd(word, "獲得") : DropEnd(word, "なし"), where, "an action");
                    } else if (StartsWith(line, "獲得ダイアログ：")) {
                        needItem(line.substr(std::string("獲得ダイアログ：").size()), where, "an action");
                    }
                }
            }
        }
    }
    // Item special talks key on an item and a moment.
    if (auto keys = Brinwick::Gss::GetColumn("リスト/アイテム会話")) {
        for (const auto& key : *keys) {
            // A key is an item name directly followed by its moment, so it is valid if cutting 購入
            // or 売却 off leaves a known item.
            const bool ok = (EndsWith(key, "購入") && items.count(DropEnd(key, "購入"))) ||
                            (EndsWith(key, "売却") && items.count(DropEnd(key, "売却")));
            if (!ok) findings.push_back(Where("リスト/アイテム会話", key) + ": " + key + " is no item and moment");
        }
    }
    EXPECT_TRUE(findings.empty()) << Joined(findings);
}

TEST_F(ShippedWorkbooks, ItemsHavePricesSellersAndKnownRateClasses) {
    ASSERT_FALSE(loadError) << loadError->Text();
    std::vector<std::string> findings;
    const auto rates = Brinwick::Gss::GetColumn("数値データ/売却レート", "Key");
    // Has to stop the test here, because the next line dereferences the column.
    ASSERT_TRUE(rates);
    const std::set<std::string> classes(rates->begin(), rates->end());
    for (const auto& item : Items()) {
        const std::string where = Where("商品データ", item, 0);
        const auto price = Brinwick::Gss::GetData("商品データ", item, "購入/価格");
        // Accepts 非売品 or plain digits: 120 passes, while 1,200 and -5 fail. The empty test is
        // needed because find_first_not_of finds nothing to object to in an empty string.
        if (!price || (*price != "非売品" && (price->empty() || price->find_first_not_of("0123456789") != std::string::npos))) {
            findings.push_back(where + ": price of " + item + " is no number");
        }
        const auto seller = Brinwick::Gss::GetData("商品データ", item, "購入/入手場所");
        if (!seller || (*seller != "特殊" && std::find(kPlaces.begin(), kPlaces.end(), *seller) == kPlaces.end())) {
            findings.push_back(where + ": " + item + " has no known seller");
        }
        for (const auto& shop : kPlaces) {
            const auto cls = Brinwick::Gss::GetData("商品データ", item, "売却/" + shop);
            // A dash is accepted without being a rate class; other values must appear in the Key
            // column read above. A missing cell is a finding too.
            if (!cls || (*cls != "-" && !classes.count(*cls))) {
                findings.push_back(where + ": " + item + " has no known rate class for " + shop);
            }
        }
        const auto name = Brinwick::Gss::GetData("商品データ", item, "購入/正式名称");
        // The cell is used as a reference that LocalizationData resolves, so an item fails if the
        // reference is missing or if it leads to no Japanese text.
        if (!name || LocalizationData::Get(*name, "ja").empty()) findings.push_back(where + ": " + item + " has no name");
    }
    for (const auto& place : kPlaces) {
        if (!Brinwick::Gss::GetData("数値データ/距離", place, "Value", "Key")) {
            findings.push_back(Where("数値データ", "距離") + ": no distance for " + place);
        }
    }
    EXPECT_TRUE(findings.empty()) << Joined(findings);
}

TEST_F(ShippedWorkbooks, InterfaceTextsExistInEveryLanguage) {
    ASSERT_FALSE(loadError) << loadError->Text();
    std::vector<std::string> findings;
    for (const auto& key : kUiKeys) {
        const auto ref = Brinwick::Gss::GetData("UIテキスト", key, "テキスト", "Key");
        // A missing key counts as one finding, and the continue keeps the empty ref from being
        // dereferenced in the language loop.
        if (!ref) {
            findings.push_back("UIテキスト: no key " + key);
            continue;
        }
        for (const auto& code : {"ja", "en", "ko"}) {
            if (LocalizationData::Get(*ref, code, false).empty()) {
                findings.push_back(Where("UIテキスト", key, 0) + ": " + key + " has no text in " + code);
            }
        }
    }
    EXPECT_TRUE(findings.empty()) << Joined(findings);
}

/*
 * Cross-checks the story, item and text tables and reports names, ids, sheets and texts that do
 * not fit together. The Checker constructor collects the item names and the listed scenarios; Run
 * then goes through the checks, which add their findings through Report. Lookups use the globally
 * installed tables, while Locate and LocateAttributes search the raw rows of the passed data to
 * give a finding its workbook and cell. Both must therefore come from the same load, which
 * CheckDir arranges by installing the data before it calls Check.
 */
#include "story/StoryLint.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "masterdata/BrinwickGss.h"
#include "masterdata/GssDataHelper.h"
#include "masterdata/GssFitLint.h"
#include "masterdata/GssTable.h"
#include "masterdata/GssText.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LocalizationData.h"
#include "state/AppearanceCondition.h"
#include "state/ItemData.h"

namespace {

using Severity = GssLintFinding::Severity;

// Keeps empty pieces and gives at least one: "a//b" becomes "a", "" and "b", and an empty text
// becomes one empty piece, so taking element 0 is valid. The separator must not be empty, or the
// loop would not advance.
std::vector<std::string> Split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + sep.size();
    }
    return out;
}

bool EndsWith(const std::string& s, std::string_view end) {
    return s.ends_with(end);
}
bool StartsWith(const std::string& s, std::string_view start) {
    return s.starts_with(start);
}
// Cuts by length alone and does not look at whether the ending is there.
std::string DropEnd(const std::string& s, std::string_view end) {
    return s.substr(0, s.size() - end.size());
}
// Throws if the text is shorter than the prefix, so the prefix has to be tested beforehand.
std::string After(const std::string& s, std::string_view start) {
    return s.substr(start.size());
}

// The shop and place names the rules know.
const std::vector<std::string> kPlaces = {"花屋",   "音楽屋",   "なんでも屋", "本屋",
                                          "カフェ", "自転車屋", "ゴミ山",     "門"};
// The route codes that an appearance condition may name.
const std::set<std::string> kRoutes = {"FL", "MS", "AL", "BK", "CF", "KL"};
const std::set<std::string> kChapters = {"一章",      "二章",      "三章A",     "三章B", "三章C",
                                         "エンドA章", "エンドB章", "エンドC章", "BtS章"};

// Keys that screens and talks look up in "UIテキスト" by name.
const std::vector<std::string> kUiKeys = {
    "アプリ終了_1",
    "アプリ終了_2",
    "アプリ終了_3",
    "アイテム獲得_シェア",
    "アイテム図鑑完成_シェア",
    "書きなおし_フレーバー",
    "書きなおし_説明",
    "書きなおす",
    "その後_フレーバー",
    "その後_説明1",
    "その後_説明2",
    "はじめる",
    "やりなおす",
    "未解放_フレーバー",
    "未解放_説明",
    "シナリオやり直し_共通説明",
};

// Holds the state of one run. It keeps a reference to the data, which must outlive it, and Run
// moves the findings out, so a Checker serves for one run.
class Checker {
  public:
    explicit Checker(const GssMasterData& data) : _data(data) {
        if (auto keys = Brinwick::Gss::GetColumn("商品データ", "購入/略称"))
            for (const auto& k : *keys)
                if (!k.empty()) _items.push_back(k);
        // The BtS lists come second, so an id present in both keeps its BtS entry.
        for (const auto& prefix : {"リスト/-/", "リスト_BtS/-/"}) {
            for (const auto& table : TablesStartingWith(prefix)) {
                const auto ids = Brinwick::Gss::GetColumn(table, "ID");
                const auto cats = Brinwick::Gss::GetColumn(table, "カテゴリ");
                const auto attrs = Brinwick::Gss::GetColumn(table, "仕様");
                // A table without all three columns is not a scenario list for these checks and is
                // passed over.
                if (!ids || !cats || !attrs) continue;
                for (std::size_t i = 0; i < ids->size(); ++i)
                    if (!(*ids)[i].empty()) _scenarios[(*ids)[i]] = {table, (*cats)[i], (*attrs)[i]};
            }
        }
        // A flat copy of the map's keys, because Nearest takes a vector; the ids come out sorted.
        for (const auto& [id, s] : _scenarios) _scenarioIds.push_back(id);
    }

    std::vector<GssLintFinding> Run() {
        ListedScenarios();
        BicycleShopScenesLeave();
        NamedItems();
        ItemRecords();
        AppearanceConditions();
        Translations();
        InterfaceTexts();
        return std::move(_out);
    }

  private:
    // A scenario as its list has it: the table's name, the category, and the whole 仕様 cell with
    // one attribute per line.
    struct Listed {
        std::string list, category, attributes;
    };
    // A place in the files for a finding. Fields stay empty where the search had no success, and
    // the finding is reported all the same.
    struct Where {
        std::string workbook, sheet, cell, text;
    };

    const GssMasterData& _data;
    std::vector<std::string> _items;
    std::map<std::string, Listed> _scenarios;
    std::vector<std::string> _scenarioIds;
    std::vector<GssLintFinding> _out;

    bool IsItem(const std::string& name) const {
        return std::find(_items.begin(), _items.end(), name) != _items.end();
    }

    static std::vector<std::string> TablesStartingWith(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& wb : GssDataHelper::Workbooks())
            for (const auto& name : wb->GetTableList())
                if (StartsWith(name, prefix)) out.push_back(name);
        return out;
    }

    // The first cell of `sheet` that is `text` (else the first that holds it) in column `column` (-1: any),
    // as the files have it.
    Where Locate(const std::string& sheet, const std::string& text, int column = -1) const {
        for (const auto& files : _data.files) {
            for (const auto& s : files.sheets) {
                if (s.sheet != sheet) continue;
                // The exact pass covers the whole sheet before the loose one begins, so looking
                // for "FL-1" is not caught by a "FL-10" higher up.
                for (const bool exact : {true, false})
                    for (std::size_t r = 0; r < s.rows.size(); ++r) {
                        const auto cells = GssText::SplitTabs(s.rows[r]);
                        for (std::size_t c = 0; c < cells.size(); ++c)
                            if ((column < 0 || static_cast<int>(c) == column) &&
                                (exact ? cells[c] == text : cells[c].find(text) != std::string::npos))
                                return {files.workbook->AssetName(), sheet,
                                        ExcelColumn(static_cast<int>(c)) + std::to_string(r + 1), cells[c]};
                    }
                // The sheet exists but the text does not occur: the workbook is still named and
                // the cell stays empty. Later files are not searched.
                return {files.workbook->AssetName(), sheet, {}, {}};
            }
        }
        return {{}, sheet, {}, {}};
    }

    // The 仕様 cell of a listed scenario (lists keep ID in B and 仕様 in E of each block).
    Where LocateAttributes(const std::string& id) const {
        const auto it = _scenarios.find(id);
        // A table name begins with its sheet, so "リスト/-/条件" is looked for in the sheet "リスト". An
        // unlisted id gives an empty sheet name.
        const std::string sheet = it == _scenarios.end() ? std::string() : Split(it->second.list, "/")[0];
        for (const auto& files : _data.files)
            for (const auto& s : files.sheets) {
                if (s.sheet != sheet) continue;
                for (std::size_t r = 0; r < s.rows.size(); ++r) {
                    const auto cells = GssText::SplitTabs(s.rows[r]);
                    // Starts at index 1 because column A never holds an ID. Three cells further is
                    // the 仕様 cell: an ID in B, index 1, leads to E, index 4. Adding on the left of
                    // the comparison also avoids an unsigned underflow in short rows.
                    for (std::size_t c = 1; c + 3 < cells.size(); ++c)
                        if (cells[c] == id)
                            return {files.workbook->AssetName(), sheet,
                                    ExcelColumn(static_cast<int>(c + 3)) + std::to_string(r + 1),
                                    cells[c + 3]};
                }
            }
        return {{}, sheet, {}, {}};
    }

    void Report(const Where& w, std::string message) {
        GssLintFinding f{Severity::Error, w.workbook, w.sheet, w.cell, std::move(message), w.text};
        // The tables write line breaks as tags; the finding shows them as real ones.
        GssText::ReplaceAll(f.japanese, "<br>", "\n");
        _out.push_back(std::move(f));
    }

    // An unknown name gets the closest known one as a hint; Nearest gives an empty string when
    // none is close enough, and the hint is then dropped.
    void NeedItem(const std::string& item, const Where& w, const std::string& what) {
        if (IsItem(item)) return;
        std::string message = what + " names unknown item " + item;
        if (auto near = StoryLint::Nearest(item, _items); !near.empty())
            message += " (did you mean " + near + "?)";
        Report(w, std::move(message));
    }

    void NeedScenario(const std::string& id, const Where& w, const std::string& what) {
        if (_scenarios.count(id)) return;
        std::string message = what + " names unlisted scenario " + id;
        if (auto near = StoryLint::Nearest(id, _scenarioIds); !near.empty())
            message += " (did you mean " + near + "?)";
        Report(w, std::move(message));
    }

    void ListedScenarios() {
        for (const auto& [id, s] : _scenarios) {
            // Goals and entries without a category have no conversation sheet to look for.
            if (s.category.empty() || s.category == "目標") continue;
            const bool bts = StartsWith(s.list, "リスト_BtS/");
            // The ending scene reads its closing book from the picture-book sheet of the same id.
            const bool book = s.category == "絵本" || s.category == "エンディング";
            // Builds the sheet name in one of three forms. For an id X in the category 花屋 it is
            // "店会話/花屋/X" in a BtS list and "花屋/ID/X" otherwise; a book or an ending uses "絵本/ID/X"
            // in either list.
            const std::string sheet = book  ? "絵本/ID/" + id
                                      : bts ? "店会話/" + s.category + "/" + id
                                            : s.category + "/ID/" + id;
            const GssTable* t = Brinwick::Gss::GetTable(sheet);
            if (!t)
                Report(LocateAttributes(id), id + " has no sheet " + sheet);
            else if (t->GetSheet().empty())
                Report(LocateAttributes(id), sheet + " is empty");
            // Each id that a scenario unlocks must itself be listed, since an unlisted id has no
            // category and would not become readable.
            for (const auto& line : Split(s.attributes, "\n"))
                if (StartsWith(line, "解放："))
                    for (const auto& next : Split(After(line, "解放："), "/"))
                        NeedScenario(next, LocateAttributes(id), id + "'s 解放");
        }
        // The main order is kept in tables of its own, so its ids are checked against the lists
        // separately.
        for (const auto& order : {"リスト/メインシナリオ", "リスト_BtS/メインシナリオ"})
            if (auto ids = Brinwick::Gss::GetColumn(order, "ID"))
                for (const auto& id : *ids)
                    if (!id.empty()) NeedScenario(id, Locate(order, id), "the main order");
        if (auto keys = Brinwick::Gss::GetColumn("リスト/アイテム会話")) {
            for (const auto& key : *keys) {
                const auto cat = Brinwick::Gss::GetData("リスト/アイテム会話", key, "カテゴリ");
                const auto id = Brinwick::Gss::GetData("リスト/アイテム会話", key, "ID");
                // The order of the tests matters: category and ID are dereferenced only once both
                // are known to exist.
                if (!cat || !id || !Brinwick::Gss::GetTable(*cat + "/ID/" + *id))
                    Report(Locate("リスト/アイテム会話", key), "no conversation for " + key);
            }
        }
    }

    // The bicycle shop has no shop menu, so no talk button and no free talk: a scene there that does
    // not send the bicycle back on the road would leave the player with nothing to tap.
    void BicycleShopScenesLeave() {
        for (const auto& [id, s] : _scenarios) {
            if (s.category != "自転車屋") continue;
            bool leaves = false;
            for (const auto& line : Split(s.attributes, "\n"))
                if (StartsWith(line, "後："))
                    for (const auto& piece : Split(After(line, "後："), "/"))
                        leaves = leaves || piece == "退店";
            if (!leaves) Report(LocateAttributes(id), id + " at the bicycle shop does not end with 後：退店");
        }
    }

    void NamedItems() {
        for (const auto& [id, s] : _scenarios) {
            for (const auto& line : Split(s.attributes, "\n")) {
                if (StartsWith(line, "条件：")) {
                    for (const auto& part : Split(After(line, "条件："), "/")) {
                        // These two end like item conditions and must be taken out first: "100D所持"
                        // would otherwise be looked up as an item called "100D", and "コリベ記憶なし" as
                        // "コリベ記憶".
                        if (EndsWith(part, "D所持") || part == "コリベ記憶なし") continue;
                        for (const auto* suffix : {"所持", "なし", "売却"})
                            if (EndsWith(part, suffix)) {
                                NeedItem(DropEnd(part, suffix), LocateAttributes(id), id + "'s condition");
                                break;
                            }
                    }
                } else if (StartsWith(line, "契機：")) {
                    const std::string trigger = After(line, "契機：");
                    // A trigger that is only the bare word means any item, so it names none to
                    // look up.
                    for (const auto* suffix : {"購入", "売却"})
                        if (EndsWith(trigger, suffix) && trigger != suffix)
                            NeedItem(DropEnd(trigger, suffix), LocateAttributes(id), id + "'s trigger");
                    // Here the item follows the word instead of standing before it, so the prefix
                    // is cut.
                    if (StartsWith(trigger, "購入不可_"))
                        NeedItem(After(trigger, "購入不可_"), LocateAttributes(id), id + "'s trigger");
                }
            }
        }
        // Conversation rows: row conditions and item actions in the fourth cell.
        for (const auto& wb : GssDataHelper::Workbooks()) {
            for (const auto& name : wb->GetTableList()) {
                const GssTable* t = wb->GetTable(name);
                const auto titles = t->TitleList();
                // Conversation tables are recognised by the title of their second column; other
                // tables may use the fourth cell for something else.
                if (titles.size() < 4 || titles[1] != "話者") continue;
                const std::string sheet = Split(name, "/")[0];
                for (const auto& row : t->GetSheet()) {
                    if (row.size() < 4) continue;
                    for (const auto& line : Split(row[3], "\n")) {
                        // A lambda, so that the search through the raw rows runs only for lines
                        // that name an item.
                        auto where = [&] { return Locate(sheet, line); };
                        if (StartsWith(line, "条件：")) {
                            // "|" separates alternatives and "＆" the parts within one. 未獲得 is
                            // tried before 獲得, which is also its ending; the other way round
                            // "X未獲得" would give the item "X未".
                            for (const auto& alt : Split(After(line, "条件："), "|"))
                                for (const auto& part : Split(alt, "＆"))
                                    for (const auto* suffix : {"未獲得", "獲得", "所持", "なし"})
                                        if (EndsWith(part, suffix)) {
                                            NeedItem(DropEnd(part, suffix), where(), "a row condition");
                                            break;
                                        }
                        } else if (StartsWith(line, "アイテム：")) {
                            const std::string word = After(line, "アイテム：");
                            NeedItem(EndsWith(word, "獲得") ? DropEnd(word, "獲得") : DropEnd(word, "なし"),
                                     where(), "an action");
                        } else if (StartsWith(line, "獲得ダイアログ：")) {
                            NeedItem(After(line, "獲得ダイアログ："), where(), "an action");
                        }
                    }
                }
            }
        }
        if (auto keys = Brinwick::Gss::GetColumn("リスト/アイテム会話"))
            for (const auto& key : *keys) {
                // The key is an item name directly followed by the moment, so both halves are
                // needed: a known item with another ending is reported, and so is an unknown item
                // with a right one.
                const bool ok = (EndsWith(key, "購入") && IsItem(DropEnd(key, "購入"))) ||
                                (EndsWith(key, "売却") && IsItem(DropEnd(key, "売却")));
                if (!ok)
                    Report(Locate("リスト/アイテム会話", key), key + " is no item and moment (購入 or 売却)");
            }
    }

    void ItemRecords() {
        const auto rates = Brinwick::Gss::GetColumn("数値データ/売却レート", "Key");
        // Without the rate table this set is empty, so besides the missing table each class other
        // than "-" is reported too.
        const std::set<std::string> classes =
            rates ? std::set<std::string>(rates->begin(), rates->end()) : std::set<std::string>{};
        if (!rates)
            Report(Locate("数値データ", "売却レート"), "no table 数値データ/売却レート of rate classes");
        const int priceColumn = Brinwick::Gss::GetColumnIndex("商品データ", "購入/価格");
        const int sellerColumn = Brinwick::Gss::GetColumnIndex("商品データ", "購入/入手場所");
        for (const auto& item : _items) {
            // Finds the item's row through its name in the first column, then points to another
            // column of that row: "A12" with column 3 becomes "D12". The text is cleared because
            // it was the item's name, not the content of the new cell. A column of -1 stays on the
            // name.
            auto at = [&](int column) {
                Where w = Locate("商品データ", item, 0);
                if (column >= 0 && !w.cell.empty()) {
                    const std::string row = w.cell.substr(w.cell.find_first_of("0123456789"));
                    w.cell = ExcelColumn(column) + row;
                    w.text.clear();
                }
                return w;
            };
            // Accepts digits only, or the word for not for sale. An empty price, "-5" and "12a"
            // are all reported.
            const auto price = Brinwick::Gss::GetData("商品データ", item, "購入/価格");
            if (!price || (*price != "非売品" &&
                           (price->empty() || price->find_first_not_of("0123456789") != std::string::npos)))
                Report(at(priceColumn), "the price of " + item + " is \"" + price.value_or("") +
                                            "\", not a whole number of Deru (or 非売品)");
            const auto seller = Brinwick::Gss::GetData("商品データ", item, "購入/入手場所");
            // 特殊 is allowed as a seller although it is no place; it joins the candidates for the
            // hint below for the same reason.
            if (!seller ||
                (*seller != "特殊" && std::find(kPlaces.begin(), kPlaces.end(), *seller) == kPlaces.end())) {
                std::vector<std::string> known = kPlaces;
                known.push_back("特殊");
                std::string message = item + " has no known seller (\"" + seller.value_or("") + "\")";
                if (auto near = StoryLint::Nearest(seller.value_or(""), known); !near.empty())
                    message += " (did you mean " + near + "?)";
                Report(at(sellerColumn), std::move(message));
            }
            // Every place needs its own rate column for the item. "-" needs no rate class; any
            // other value must be a key of the rate table.
            for (const auto& shop : kPlaces) {
                const auto cls = Brinwick::Gss::GetData("商品データ", item, "売却/" + shop);
                if (!cls || (*cls != "-" && !classes.count(*cls)))
                    Report(at(Brinwick::Gss::GetColumnIndex("商品データ", "売却/" + shop)),
                           item + " has no known rate class for " + shop + " (\"" + cls.value_or("") + "\")");
            }
            // The cell holds a reference to a text, so it is resolved in Japanese: a reference
            // that leads to an empty text counts as no name.
            const auto name = Brinwick::Gss::GetData("商品データ", item, "購入/正式名称");
            if (!name || LocalizationData::Get(*name, "ja", false).empty())
                Report(at(-1), item + " has no name");
        }
        for (const auto& place : kPlaces)
            if (!Brinwick::Gss::GetData("数値データ/距離", place, "Value", "Key"))
                Report(Locate("数値データ", "距離"), "no distance for " + place);
    }

    // A condition without 読 is always read as a route and a level: chapter names written that way
    // would put the item on offer from the first day. Every condition must read as a form the shops know.
    void AppearanceConditions() {
        // An empty text has no wrong character, so it has to be refused separately.
        auto number = [](const std::string& s) {
            return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
        };
        for (const auto& item : _items) {
            const std::string text = Brinwick::Gss::GetData("商品データ", item, "購入/登場条件").value_or("");
            Where w = Locate("商品データ", item, 0);
            // Locate gave the item's name as text; the finding should quote the condition instead.
            // The cell reference stays that of the name.
            w.text = text;
            const std::string what = item + "'s appearance condition";
            const auto cond = AppearanceCondition::Parse(text);
            using Kind = AppearanceCondition::Kind;
            switch (cond.kind) {
                case Kind::Empty:
                    // An empty condition is accepted for items of the scrap heap, for those with a
                    // negative base price and for special ones. Any other item belongs to a shop
                    // and would never appear there.
                    if (ItemData::Seller(item) != 店舗::ゴミ山 && ItemData::BasePrice(item) >= 0 &&
                        ItemData::Value(item, "購入/入手場所").value_or("") != "特殊")
                        Report(w,
                               item + " is a shop's item that is never on offer (no appearance condition)");
                    break;
                case Kind::Random:
                    break;
                case Kind::BtS:
                    for (const auto& id : cond.btsIds) NeedScenario(id, w, what);
                    break;
                case Kind::RouteLevel: {
                    // A level is one number or two joined by a dash: "2" and "2-1" pass, "1-2-3"
                    // and "1-x" do not. Split gives at least one piece, so parts[0] exists.
                    const auto parts = Split(cond.levelText, "-");
                    if (!kRoutes.count(cond.route) || parts.size() > 2 || !number(parts[0]) ||
                        (parts.size() == 2 && !number(parts[1])))
                        Report(w, what + " reads as route " + cond.route + ", level " + cond.levelText +
                                      " (a chapter or scenario condition needs 読)");
                    break;
                }
                case Kind::Terms:
                    // A chapter term carries a chapter name, any other term a scenario id. A read
                    // term may name a chapter besides its id, and then both are checked.
                    for (const auto& term : cond.terms) {
                        using T = AppearanceCondition::Term::Kind;
                        if (term.kind == T::Chapter && !kChapters.count(term.text))
                            Report(w, what + ": " + term.text + " is no chapter");
                        if (term.kind != T::Chapter) NeedScenario(term.id, w, what);
                        if (term.kind == T::Read && !term.chapter.empty() && !kChapters.count(term.chapter))
                            Report(w, what + ": " + term.chapter + " is no chapter");
                    }
                    break;
            }
        }
    }

    // What a player reads: every reference, resolved the way the game resolves it, gives a text in every
    // language ("-", a line the game drops, alike in all), with the tags the game replaces.
    void Translations() {
        // Without localization data no reference could be resolved, and each one would be
        // reported.
        if (!_data.localization) return;
        // Collects the tags as a set, so their order and number do not count, as languages may
        // place them differently. An opening brace without a closing one is ignored.
        auto tags = [](const std::string& text) {
            std::set<std::string> out;
            for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
                const std::size_t end = text.find('}', at);
                if (end != std::string::npos) out.insert(text.substr(at, end - at + 1));
            }
            return out;
        };
        // A set, so a text used in many cells is checked and reported once.
        std::set<std::string> references;
        for (const auto& wb : GssDataHelper::Workbooks())
            for (const auto& name : wb->GetTableList())
                for (const auto& row : wb->GetTable(name)->GetSheet())
                    for (const auto& cell : row)
                        if (LocalizationData::IsKey(cell)) references.insert(cell);
        for (const auto& ref : references) {
            const std::string address = ref.substr(LocalizationData::kPrefix.size());
            // Splits at the last slash, since a sheet name may contain slashes itself: "A/B/C3" is
            // cell C3 of sheet "A/B".
            const std::size_t slash = address.rfind('/');
            const std::string sheet = slash == std::string::npos ? std::string() : address.substr(0, slash);
            const std::string cell = slash == std::string::npos ? address : address.substr(slash + 1);
            const std::string ja = LocalizationData::Get(ref, "ja", false);
            const Where w{WorkbookOf(sheet), sheet, cell, ja};
            // Japanese is in the loop too, so that a missing original is found. A "-" must appear
            // in all three languages or in none; tags are compared only when that test has passed.
            for (const auto* code : {"ja", "en", "ko"}) {
                const std::string text = LocalizationData::Get(ref, code, false);
                if (text.empty() || (text == "-") != (ja == "-"))
                    Report(w, address + " reads \"" + text + "\" in " + code);
                else if (std::string_view(code) != "ja" && tags(text) != tags(ja))
                    Report(w, address + " [" + code + "]: the {tags} differ from the Japanese");
            }
        }
    }

    std::string WorkbookOf(const std::string& sheet) const {
        for (const auto& files : _data.files)
            for (const auto& s : files.sheets)
                if (s.sheet == sheet) return files.workbook->AssetName();
        return {};
    }

    void InterfaceTexts() {
        auto need = [&](const std::string& sheet, const std::string& key) {
            const auto ref = Brinwick::Gss::GetData(sheet, key, "テキスト", "Key");
            if (!ref) {
                Report(Locate(sheet, ""), "no key " + key + " (a screen asks for it)");
                // Without the key there is no reference to resolve in the three languages, so one
                // finding is enough.
                return;
            }
            for (const auto* code : {"ja", "en", "ko"})
                if (LocalizationData::Get(*ref, code, false).empty())
                    Report(Locate(sheet, key, 0), key + " has no text in " + code);
        };
        for (const auto& key : kUiKeys) need("UIテキスト", key);
        // The heroine's book shows four chapter titles; the ending page two title lines per book.
        for (int page = 1; page <= 4; ++page) need("絵本タイトル", "章タイトル_" + std::to_string(page));
        // The books are found by their sheets, so a new book sheet with id X asks for the title
        // keys "X-1" and "X-2" without a change here.
        for (const auto& table : TablesStartingWith("絵本/ID/")) {
            const std::string id = After(table, "絵本/ID/");
            need("絵本タイトル", id + "-1");
            need("絵本タイトル", id + "-2");
        }
    }
};

// Levenshtein distance over code points.
std::size_t Distance(const std::u32string& a, const std::u32string& b) {
    // One row of the usual table is enough, because a cell needs only its left, upper and
    // upper-left neighbours. For 花屋 against 本屋 the row goes from 0 1 2 to 1 1 2 to 2 2 1, so the
    // distance is 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, because it is the upper-left neighbour of the next
            // column.
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// Decodes UTF-8 so that a Japanese character counts as one edit and not as three bytes.
std::u32string CodePoints(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The first byte tells the length of the sequence. The mask below keeps its data bits,
        // 0x0F for three bytes, and each further byte adds six: E8 8A B1 becomes U+82B1.
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        // The second test stops at the end of the text, so a sequence cut short does not read past
        // it.
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

}  // namespace

std::string StoryLint::Nearest(std::string_view name, const std::vector<std::string>& known) {
    const std::u32string n = CodePoints(name);
    std::string best;
    // The comparison below is strict, so the largest distance accepted is half the name's length
    // and at least 1: two edits for five characters, one for two.
    std::size_t bestDistance = std::max<std::size_t>(1, n.size() / 2) + 1;
    for (const auto& k : known) {
        const std::size_t d = Distance(n, CodePoints(k));
        // Distance 0 is the name itself and no suggestion. Among equally near names the first in
        // the list stays.
        if (d > 0 && d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

// The tables must already be installed, since the checks look them up globally and use the passed
// data only for places and localization.
std::vector<GssLintFinding> StoryLint::Check(const GssMasterData& data) {
    return Checker(data).Run();
}

std::vector<GssLintFinding> StoryLint::CheckDir(const std::string& dir) {
    GssMasterData data;
    // A true result means that loading failed, so the story checks are skipped.
    if (GssWorkbookLoader::Load(dir, data)) return GssLint::CheckDir(dir);  // names the unreadable file
    std::vector<GssLintFinding> out = GssLint::Check(data);
    for (auto& f : GssFitLint::Check(data)) out.push_back(std::move(f));
    // Must come before Check, whose lookups would otherwise not see this directory's tables.
    GssWorkbookLoader::Install(data);
    for (auto& f : Check(data)) out.push_back(std::move(f));
    // Comes last so that the findings of all three checks are passed to it.
    GssLint::AddSources((std::filesystem::path(dir) / "SOURCES.tsv").string(), out);
    return out;
}

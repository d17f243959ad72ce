/*
 * Turns a scenario id into a full record: the id's text selects a list sheet, the row there gives
 * category, title and attributes, and the sheet's id order gives the successor. The constructor
 * sets the table title before any lookup, because the sheet name is built from it. The accessors
 * then answer from the id and the attribute list, while the state line is read on first demand and
 * cached. The static functions work from an id alone and read no list row.
 */
#include "story/Scenario.h"

#include "state/Chapters.h"
#include "state/GameState.h"
#include "state/RecordSheets.h"
#include "state/RecordText.h"
#include "state/ShopData.h"

using RecordText::Contains;
using RecordText::EndsWith;

namespace {

// Without a "-" the whole id is returned, since find then gives npos.
std::string_view FirstPart(std::string_view id) { return id.substr(0, id.find('-')); }

}  // namespace

Scenario::Scenario(std::string scenarioId) : id(std::move(scenarioId)) {
    routeID = RouteOf(id);
    tableTitle = TableTitleOf(id);
    if (!id.empty()) {  // an empty id would find the continuation rows of a list sheet
        const std::string sheet = listSheet();
        category = RecordSheets::Data(sheet, id, "カテゴリ", "ID").value_or("");
        title = RecordSheets::Data(sheet, id, "タイトル", "ID").value_or("");
        const std::string attrs = RecordSheets::Data(sheet, id, "仕様", "ID").value_or("");
        for (const auto& line : RecordText::Split(attrs, "\n")) {
            // Splits at the first full-width colon, so later ones stay in the value; lines without
            // one are ignored. The colon takes several bytes in UTF-8, hence the skip by its size.
            const std::size_t colon = line.find("：");
            if (colon == std::string::npos) continue;
            SetAttr(line.substr(0, colon), line.substr(colon + std::string_view("：").size()));
        }
    }
    const auto& list = chapterIDList();
    std::size_t index = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == id) {
            index = i;
            break;
        }
    }
    // An id absent from the list is followed by the list's first entry.
    const std::size_t next = index == list.size() ? 0 : index + 1;
    // Set after the cell's lines, so it replaces a "次シナリオ" written there. In a list A, B, C, B is
    // followed by C, and C by the table title plus "-END"; an empty list also gives "-END".
    SetAttr("次シナリオ", next < list.size() ? list[next] : tableTitle + "-END");
    // Only fills a gap: a trigger given in the cell is kept.
    if (!attr("契機")) {
        const std::string cond = condition().value_or("");
        if (Contains(cond, "売却") || Contains(cond, "売上") || Contains(cond, "所持")) SetAttr("契機", "条件達成時");
    }
}

void Scenario::SetAttr(std::string_view key, std::string value) {
    for (auto& [k, v] : attrs) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    attrs.emplace_back(std::string(key), std::move(value));
}

bool Scenario::IsMainId(std::string_view scenarioId) { return Contains(scenarioId, "章"); }

std::string Scenario::RouteOf(std::string_view scenarioId) {
    return IsMainId(scenarioId) ? std::string("Main") : std::string(FirstPart(scenarioId));
}

// For a main id the digits 1 to 3 become kanji, so "1章-5" gives "一章". Other ids look their first
// part up as a shop id, and "条件" stands in when no shop has it.
std::string Scenario::TableTitleOf(std::string_view scenarioId) {
    const std::string_view first = FirstPart(scenarioId);
    if (IsMainId(scenarioId)) {
        std::string title(first);
        title = RecordText::ReplaceAll(std::move(title), "1", "一");
        title = RecordText::ReplaceAll(std::move(title), "2", "二");
        return RecordText::ReplaceAll(std::move(title), "3", "三");
    }
    return ShopData::ID2Shop(first).value_or("条件");
}

bool Scenario::isMain() const { return IsMainId(id); }

std::string Scenario::sheetSuffix() const {
    return Contains(id, "BtS章") || Contains(id, "-IF-") ? std::string("_BtS") : std::string();
}

std::string Scenario::listSheet() const { return "リスト" + sheetSuffix() + "/-/" + tableTitle; }

std::string Scenario::skitSheet() const {
    // Once その後 holds, the conversation comes from the "店会話" sheets, except for category "絵本".
    if (GameState::その後() && category != "絵本") return "店会話/" + category + "/" + id;
    return category + "/ID/" + id;
}

// The outer optional records that the question was asked, the inner one whether there is a state.
// A missing sheet is therefore looked up only once, and the answer stays even if その後 changes
// afterwards.
const std::optional<std::string>& Scenario::initialState() const {
    if (!_initialState) {
        _initialState.emplace();
        if (!id.empty()) {
            // An empty state cell is no state, not an empty state word.
            if (auto states = RecordSheets::Column(skitSheet(), "仕様"); states && !states->empty() &&
                                                                          !states->front().empty())
                *_initialState = states->front();
        }
    }
    return *_initialState;
}

const std::vector<std::string>& Scenario::ChapterIDList(const std::string& title, const std::string& list) {
    // These three chapters share one joined list, so the last scenario of one is followed by the
    // first of the next, and positions count through all three.
    if (title == "一章" || title == "二章" || title == "三章A")
        return RecordSheets::JoinedIdList({"リスト/-/一章", "リスト/-/二章", "リスト/-/三章A"});
    return RecordSheets::IdList(list);
}

const std::vector<std::string>& Scenario::chapterIDList() const { return ChapterIDList(tableTitle, listSheet()); }

int Scenario::indexInChapter() const { return IndexInChapterOf(id); }

int Scenario::IndexInChapterOf(std::string_view id) {
    const std::string title = TableTitleOf(id);
    // The same test as in sheetSuffix, repeated because there is no Scenario object here; both
    // must change together or the two would read different lists.
    const bool bts = Contains(id, "BtS章") || Contains(id, "-IF-");
    const auto& list = ChapterIDList(title, "リスト" + std::string(bts ? "_BtS" : "") + "/-/" + title);
    int index = -1;
    // "-END" ids are placed one past the last entry; an id not found keeps -1.
    if (EndsWith(id, "-END")) {
        index = static_cast<int>(list.size());
    } else {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == id) {
                index = static_cast<int>(i);
                break;
            }
        }
    }
    if (IsMainId(id)) {
        auto chapter = 章FromName(title);
        // Each chapter takes a block of 100: position 4 in a chapter of value 2 gives 204. A title
        // that names no chapter shifts the index by -100.
        index += 100 * (chapter ? static_cast<int>(*chapter) : -1);
    }
    return index;
}

// Reads the part after the last "-", so "X-1-12" gives 12; text that is no number gives 0.
int Scenario::idNumber() const {
    const std::size_t dash = id.rfind('-');
    return RecordText::ParseInt(dash == std::string::npos ? std::string_view(id) : std::string_view(id).substr(dash + 1))
        .value_or(0);
}

// Normal-end ids carry numbers too ("X-NE-3" gives 3), so they are excluded by name.
bool Scenario::inMiddle() const { return idNumber() >= 2 && !Contains(id, "-NE-"); }
bool Scenario::isNormalEnd() const { return Contains(id, "-NE-"); }
bool Scenario::isEnding() const { return attr("ENDING").has_value(); }
std::optional<std::string> Scenario::trigger() const { return attr("契機"); }
std::optional<std::string> Scenario::condition() const { return attr("条件"); }
std::optional<std::string> Scenario::nextScenario() const { return attr("次シナリオ"); }

// "売上5000デル" gives 5000. Zero means there is no sales condition or no readable amount.
int Scenario::salesCondition() const {
    const std::string cond = condition().value_or("");
    if (!RecordText::StartsWith(cond, "売上")) return 0;
    const std::string amount = RecordText::ReplaceAll(RecordText::ReplaceAll(cond, "売上", ""), "デル", "");
    return RecordText::ParseInt(amount).value_or(0);
}

std::optional<std::string> Scenario::attr(std::string_view key) const {
    for (const auto& [k, v] : attrs)
        if (k == key) return v;
    return std::nullopt;
}

std::string Scenario::attr(std::string_view key, std::string_view defaultValue) const {
    auto v = attr(key);
    // An attribute that is present but empty wins over the default.
    return v ? *v : std::string(defaultValue);
}

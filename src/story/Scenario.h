#pragma once
// One scenario of the story, built on demand from its id and the list sheets; never stored.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Scenario {
public:
    explicit Scenario(std::string id);

    std::string id;
    std::string routeID;     // "Main" for ids containing "章", else the first "-" part
    std::string tableTitle;  // the chapter name, the shop name of the route, or "条件"
    std::string category;
    std::string title;
    // Attributes from the "仕様" cell, in first-seen order (a later line overwrites the value).
    std::vector<std::pair<std::string, std::string>> attrs;

    // The first "仕様" cell of the conversation sheet (its state line), or none without that sheet;
    // read on first ask, since most scenarios built for a question are never asked for it.
    const std::optional<std::string>& initialState() const;

    bool isMain() const;
    std::string sheetSuffix() const;
    std::string listSheet() const;
    std::string skitSheet() const;
    const std::vector<std::string>& chapterIDList() const;
    int indexInChapter() const;
    int idNumber() const;
    bool inMiddle() const;
    bool isNormalEnd() const;
    bool isEnding() const;
    std::optional<std::string> trigger() const;
    std::optional<std::string> condition() const;
    std::optional<std::string> nextScenario() const;
    int salesCondition() const;
    std::optional<std::string> attr(std::string_view key) const;
    std::string attr(std::string_view key, std::string_view defaultValue) const;

    // The parts of an id that need no master data.
    static std::string RouteOf(std::string_view id);
    static std::string TableTitleOf(std::string_view id);
    static bool IsMainId(std::string_view id);
    // indexInChapter of an id, without reading its list row.
    static int IndexInChapterOf(std::string_view id);

private:
    void SetAttr(std::string_view key, std::string value);
    static const std::vector<std::string>& ChapterIDList(const std::string& tableTitle, const std::string& listSheet);

    mutable std::optional<std::optional<std::string>> _initialState;
};

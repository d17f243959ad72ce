/*
 * Offers the story state as static members, so there is a single shared position for the whole
 * program. The usual path is to ask for a scenario with SetNextScenario or SetEhon, play the sheet
 * they name, then call EndReading, which does nothing when reading is empty. ReadingId, PostAction
 * and IsEnding describe the scenario in reading, so they are of use only before EndReading.
 */
#pragma once
// The player's position in the story: which scenarios can be read now, which one plays at a moment,
// the scenario condition language, and the consequences of finishing a scenario (routes advance,
// unlocks, chapter changes, endings, new loops). State lives in the save store; `reading`,
// `ehonPart` and `additionalScenario` are transient.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/Chapters.h"
#include "story/Scenario.h"

class ScenarioData {
public:
    static constexpr std::string_view nextIdsKey = "SC:IDs";
    // NextIDs hands this to the store as the default list.
    static constexpr std::string_view startID = "1章-1";

    // Transient state (cleared by Reset).
    static std::optional<Scenario> reading;
    // The id part of a picture-book sheet. While it is set, SetEhon names that sheet and picks no
    // scenario.
    static std::optional<std::string> ehonPart;
    // The id of a second scenario, which EndReading finishes right after the current one.
    static std::optional<std::string> additionalScenario;

    static std::vector<std::string> NextIDs();
    static bool IsStarting();
    static bool ExistsInNextIDs(std::string_view id);
    static std::vector<std::string> MissionList();
    static std::string GetNextID(std::string_view route);
    static std::string NextMainID();
    static Scenario GetNextScenario(std::string_view route);
    static Scenario MainScenario();
    static 章 chapter();
    static std::optional<std::string> StoryState();
    static bool HasReadScenario(std::string_view id);

    static std::vector<Scenario> ReadableScenarios();
    static bool hasUnreadScenario();
    static std::string NextScene();
    // An absent timing counts as a visit; an absent category means the current shop, or the road.
    static std::optional<Scenario> NextScenario(std::optional<std::string_view> timing,
                                                std::optional<std::string_view> category = std::nullopt);
    static bool HasNextScenario(std::optional<std::string_view> timing,
                                std::optional<std::string_view> category = std::nullopt);
    static std::optional<std::string> SetNextScenario(std::optional<std::string_view> timing,
                                                      std::optional<std::string_view> item = std::nullopt);
    static std::optional<std::string> SetEhon();
    static std::optional<std::string> SceneState();
    static std::optional<std::string> ShopState(std::string_view shop);
    static bool CanUnlock(std::string_view id);
    static bool matchConditions(const Scenario& scenario);
    static bool matchCondition(std::string_view part, const Scenario& scenario);
    static bool matchChapter(std::optional<std::string_view> text);

    static std::optional<std::string> ReadingId();
    static std::optional<std::string> PostAction();
    static bool IsEnding();

    // Flags for scenarios of the condition table only; HasReadScenario judges the others by their
    // position in the route.
    class HasRead {
    public:
        static constexpr std::string_view Key = "SC:HasRead";
        static bool Get(std::string_view id);
        static void Set(std::string_view id, bool value);
    };

    // The stored order matters as well as the membership: PostEndA compares positions in it.
    class HasReadEnding {
    public:
        static constexpr std::string_view Key = "SC:HasReadEnding";
        static bool Get(std::string_view name);
        static void Set(std::string_view name, bool value);
        static int Count();
        static bool PostEndA();
    };

    // Puts the id in place without looking at its condition or handling a chapter change;
    // UnlockNextID does both around this call.
    static void SetNextID(std::string_view id);
    static void UnlockNextID(std::string_view ids);
    static void GoToNextID(std::string_view route);
    static void EndReading();
    static void EndReading(std::string_view id);
    static void GoToEnd(std::string_view shop);
    static void GameEnd(std::string_view endTitle);
    // Takes 1, 2 and 3 for the chapters, 4 for the third chapter's C part and -1 for BtS.
    static void Restart(int chapter);
    static void OnChapterChanged();
    static void Reset();

private:
    // Walks the readable scenarios in order; stops when `visit` answers true.
    static void ForEachReadable(const std::function<bool(const Scenario&)>& visit);
};

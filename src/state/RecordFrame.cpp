/*
 * Forwards analytics, game events, language and scene queries to the application, so the records
 * need not call those parts directly.
 */
#include "state/RecordFrame.h"

#include "app/Analytics.h"
#include "app/BrinwickEvent.h"
#include "app/BrinwickSettings.h"
#include "platform/Object.h"
#include "platform/Scene.h"
#include "state/SaveData.h"

#include <vector>

namespace RecordFrame {

void SendAnalyticsEvent(std::string_view event1, std::optional<std::string_view> event2,
                        std::optional<std::string_view> event3) {
    // Missing events become empty cells, so the save data starts at the fourth cell in each row.
    std::vector<std::string> row{std::string(event1), std::string(event2.value_or("")),
                                 std::string(event3.value_or(""))};
    for (auto& cell : SaveData::ToList("\t")) row.push_back(std::move(cell));
    Analytics::SendRow(row);
    if (event2 && event3) Analytics::SendEvent(event1, *event2, *event3);
}

void RaiseGameEvent(std::string_view kind, std::string_view text) {
    Brinwick::Event::OnGameEvent.Raise(std::string(kind), std::string(text));
}

std::string LanguageName() {
    return BrinwickSettings::言語();
}

std::string ActiveSceneName() {
    auto* scene = engine::SceneManager::GetActiveScene();
    // Without an active scene the name is empty, so callers need no null check.
    return scene ? scene->name() : std::string();
}

}  // namespace RecordFrame

#pragma once
// What the records and texts need of the application frame, in one place: the analytics events, the
// game-event hook, the current language and the active scene.
#include <optional>
#include <string>
#include <string_view>

namespace RecordFrame {

// The row [event1, event2, event3, save data cells...] goes to the analytics spreadsheet; with both
// event2 and event3 also the analytics-service event event1 with parameter event2 = event3.
void SendAnalyticsEvent(std::string_view event1, std::optional<std::string_view> event2 = std::nullopt,
                        std::optional<std::string_view> event3 = std::nullopt);
void RaiseGameEvent(std::string_view kind, std::string_view text);
// The current language setting as its member name ("日本語", "英語", "韓国語", "ロシア語").
std::string LanguageName();
std::string ActiveSceneName();

}  // namespace RecordFrame

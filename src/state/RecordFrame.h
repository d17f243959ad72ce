#pragma once
// What the records and texts need of the application frame, in one place: the analytics events, the
// game-event hook, the current language and the active scene.
#include <string>
#include <string_view>

namespace RecordFrame {

void SendAnalyticsEvent(std::string_view event1, std::string_view event2, std::string_view event3);
void RaiseGameEvent(std::string_view kind, std::string_view text);
// The current language setting as its member name ("日本語", "英語", "韓国語", "ロシア語").
std::string LanguageName();
std::string ActiveSceneName();

}  // namespace RecordFrame

#include "state/RecordFrame.h"

#include "app/BrinwickEvent.h"
#include "app/BrinwickSettings.h"
#include "data/SlumUtil.h"
#include "platform/Object.h"
#include "platform/Scene.h"

namespace RecordFrame {

void SendAnalyticsEvent(std::string_view event1, std::string_view event2, std::string_view event3) {
    SlumUtil::SendAnalyticsEvent(event1, event2, event3);
}

void RaiseGameEvent(std::string_view kind, std::string_view text) {
    Brinwick::Event::OnGameEvent.Raise(std::string(kind), std::string(text));
}

std::string LanguageName() { return BrinwickSettings::言語(); }

std::string ActiveSceneName() {
    auto* scene = engine::SceneManager::GetActiveScene();
    return scene ? scene->name() : std::string();
}

}  // namespace RecordFrame

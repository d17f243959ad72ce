#pragma once
// The global event hub: static notification lists that any part may subscribe to or raise.
#include <string>

#include "platform/NotificationList.h"

namespace engine {
class GameObject;
}

namespace Brinwick {

class Event {
public:
    // (operation, object or null, info): taps ("Tap", the tapped object, "True"/"False" = control enabled)
    // and the "時間進行" import line ("Status", null, the whole line).
    static inline engine::NotificationList<const std::string&, engine::GameObject*, const std::string&> OnUserAction;
    // (kind, text): every typed save ("STATUS", "<key set>=<value>"), skit starts ("EVENT", ...).
    static inline engine::NotificationList<const std::string&, const std::string&> OnGameEvent;
    // After a save-store removal and after an import.
    static inline engine::NotificationList<> OnResetData;
    // After a music or sound-effect setting is written (also when unchanged).
    static inline engine::NotificationList<> OnChangedAudio;
    // After the language setting changes.
    static inline engine::NotificationList<> OnChangedLanguage;
};

}  // namespace Brinwick

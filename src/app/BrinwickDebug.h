#pragma once
// Hooks of the developer menu. The shipped game has no such menu: the hooks do nothing and nothing
// raises OnTapSkipButton, which the picture book still listens to while a page waits.
#include "platform/NotificationList.h"

namespace Brinwick {

class Debug {
public:
    static inline engine::NotificationList<> OnTapSkipButton;

    static void CloseMenu(bool fix);
    static void ResetCamera();
    static void ResetData();
    static void RebuildMenu();
};

}  // namespace Brinwick

#pragma once
// The money of the game, Deru, with a notice to its watchers (the header) after every change.
#include <functional>

#include "platform/NotificationList.h"

class PlayerData {
public:
    static int Deru();  // absent reads 0 (and is created)
    static void SetDeru(int value);

    static engine::HandlerId AddListener(std::function<void()> action);
    static void RemoveListener(engine::HandlerId id);

private:
    static inline engine::NotificationList<> _onDeruChanged;
};

#pragma once
// The user interface's event system on the application root. It holds the drag threshold the root
// sets at start-up; pointer events themselves come with the view framework.
#include <string_view>

#include "platform/Object.h"

class UIEventSystem : public engine::ComponentT<UIEventSystem> {
public:
    // Pixels a pointer must move before a press becomes a drag.
    int pixelDragThreshold = 10;
    std::string_view TypeName() const override { return "EventSystem"; }
};

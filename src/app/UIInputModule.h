#pragma once
// The standard pointer and touch input module beside the event system; it turns device input into
// pointer events once the view framework delivers them.
#include <string_view>

#include "platform/Object.h"

class UIInputModule : public engine::ComponentT<UIInputModule> {
public:
    std::string_view TypeName() const override { return "StandaloneInputModule"; }
};

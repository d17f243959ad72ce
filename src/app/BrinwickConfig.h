#pragma once
// The framework's view of the configuration.
#include "app/AppConfig.h"

namespace Brinwick {

class Config {
public:
    static bool IsRelease() { return AppConfig::IsRelease(); }
};

}  // namespace Brinwick

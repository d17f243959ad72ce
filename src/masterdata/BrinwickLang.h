#pragma once
// The framework's face of the languages: the build's list, name conversion, codes and culture.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/LANGUAGE.h"

namespace Brinwick {

class Lang {
  public:
    static std::vector<std::string> List();
    static std::optional<LANGUAGE> EnumConvert(std::string_view langStr);
    static std::string CultureInfo();
    static std::string ToCode(std::optional<LANGUAGE> lang = std::nullopt);
};

}  // namespace Brinwick

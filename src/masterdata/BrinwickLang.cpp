/*
 * Forwards each call unchanged to LanguageManager, so callers of Lang depend on this thin layer
 * and no language rule is decided here.
 */
#include "masterdata/BrinwickLang.h"

#include "masterdata/LanguageManager.h"

namespace Brinwick {

std::vector<std::string> Lang::List() {
    return LanguageManager::AppLangNames();
}
std::optional<LANGUAGE> Lang::EnumConvert(std::string_view langStr) {
    return LanguageManager::Convert(langStr);
}
std::string Lang::CultureInfo() {
    return LanguageManager::GetCultureInfo();
}
std::string Lang::ToCode(std::optional<LANGUAGE> lang) {
    return LanguageManager::ToCode(lang);
}

}  // namespace Brinwick

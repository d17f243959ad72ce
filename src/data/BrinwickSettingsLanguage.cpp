// The settings' derived language values live with the localization that converts them.
#include "app/BrinwickSettings.h"
#include "data/BrinwickLang.h"
#include "data/LANGUAGE.h"

LANGUAGE BrinwickSettings::言語Enum() {
    // An unknown name reads as the default language, as an enumeration's zero value would.
    return Brinwick::Lang::EnumConvert(言語()).value_or(LANGUAGE::日本語);
}

std::string BrinwickSettings::言語Code() { return Brinwick::Lang::ToCode(言語Enum()); }

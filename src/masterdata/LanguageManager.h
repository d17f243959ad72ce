#pragma once
// The build's languages, their codes and the starting language from the device's locale.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/LANGUAGE.h"

class LanguageManager {
  public:
    // The build's language list (member names, display order): the configuration's buildInfo.LANG_LIST
    // unless one is set here (tests, tools; none = back to the configuration). Names that are no language
    // are left out with a logged error.
    static void SetAppLangList(std::optional<std::vector<std::string>> names);
    static std::vector<LANGUAGE> AppLangList();
    static std::vector<std::string> AppLangNames();

    static std::optional<LANGUAGE> Convert(std::string_view langStr);
    // "ja" in a single-language build; otherwise the code of `lang`, or of the settings' language.
    static std::string ToCode(std::optional<LANGUAGE> lang = std::nullopt);
    // The code of a language whatever the build offers; empty for ロシア語.
    static std::string_view CodeOf(LANGUAGE lang);
    static bool HasCode(std::string_view code);
    // The specific culture of the current code ("ja-JP"); empty when the code is empty.
    static std::string GetCultureInfo();
    // The starting language's member name: empty in a single-language build, else the device's language
    // when the build offers it, else the first of the list.
    static std::string Init();

    // Makes Init the settings' starting-language chooser; start-up calls it before the settings are read.
    static void Install();
    // Where the settings' language (a member name) comes from: BrinwickSettings::言語 unless set here.
    static void SetSettingsLanguage(std::function<std::string()> source);

    // The device's language as a two-letter code: the override when set, else the setting
    // SLUMRIDE_DEVICE_LANGUAGE ("ko", "ja_JP"), else the locale of the session (LC_ALL, LC_MESSAGES, LANG,
    // the first that is set). Empty when unknown ("C", "POSIX").
    static constexpr const char* kDeviceLanguageSetting = "SLUMRIDE_DEVICE_LANGUAGE";
    static std::string DeviceLanguage();
    static void SetDeviceLanguageOverride(std::optional<std::string> code);
    // The language part of a locale name: "ja_JP.UTF-8" → "ja".
    static std::string LocaleLanguage(std::string_view locale);
};

/*
 * Turns the build's language names into enum values, maps them to short codes and culture names,
 * and picks a starting language from the device's locale. Calls that need the list fetch it anew
 * through List(), so a newly set list takes effect at once. ToCode falls back from the given
 * language to the settings' name, then to the first of the list, and GetCultureInfo builds on its
 * result. The list, the settings source and the device override live in one shared state object.
 */
#include "masterdata/LanguageManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/BrinwickSettings.h"
#include "platform/Log.h"

namespace {

struct State {
    // None means the configuration's list; an empty list counts as set and reads as a build
    // without a choice of language.
    std::optional<std::vector<LANGUAGE>> list;
    std::function<std::string()> settings;
    std::optional<std::string> deviceOverride;
};

// Built on first use, so a call during static initialization elsewhere still finds it constructed.
State& S() {
    static State s;
    return s;
}

std::vector<LANGUAGE> Parse(const std::vector<std::string>& names) {
    std::vector<LANGUAGE> list;
    for (const auto& n : names) {
        if (auto l = LANGUAGEFromName(n))
            list.push_back(*l);
        else
            engine::LogError("LanguageManager: " + n + " is not a language");
    }
    return list;
}

// The build's list: the one set for tests and tools, else the configuration's.
std::vector<LANGUAGE> List() {
    if (S().list) return *S().list;
    return Parse(BrinwickSettings::LANG_LIST());
}

}  // namespace

void LanguageManager::SetAppLangList(std::optional<std::vector<std::string>> names) {
    if (names)
        S().list = Parse(*names);
    else
        S().list.reset();
}

std::vector<LANGUAGE> LanguageManager::AppLangList() {
    return List();
}

void LanguageManager::Install() {
    BrinwickSettings::SetLanguageInitializer(&LanguageManager::Init);
}

std::vector<std::string> LanguageManager::AppLangNames() {
    std::vector<std::string> out;
    for (LANGUAGE l : List()) out.emplace_back(ToName(l));
    return out;
}

std::optional<LANGUAGE> LanguageManager::Convert(std::string_view langStr) {
    return LANGUAGEFromName(langStr);
}

std::string_view LanguageManager::CodeOf(LANGUAGE lang) {
    switch (lang) {
        case LANGUAGE::日本語:
            return "ja";
        case LANGUAGE::英語:
            return "en";
        case LANGUAGE::韓国語:
            return "ko";
        case LANGUAGE::ロシア語:
            return "";
    }
    return "";
}

std::string LanguageManager::ToCode(std::optional<LANGUAGE> lang) {
    const auto list = List();
    // With fewer than two languages there is nothing to choose, so the code is "ja" even if lang
    // names another one.
    if (list.size() < 2) return "ja";
    if (!lang) {
        const std::string name = S().settings ? S().settings() : BrinwickSettings::言語();
        lang = Convert(name);
        // A stored name that is no language reads as the build's first language.
        if (!lang) lang = list.front();
    }
    return std::string(CodeOf(*lang));
}

bool LanguageManager::HasCode(std::string_view code) {
    const auto list = List();
    return std::any_of(list.begin(), list.end(), [&](LANGUAGE l) { return CodeOf(l) == code; });
}

std::string LanguageManager::GetCultureInfo() {
    const std::string code = ToCode();
    if (code == "ja") return "ja-JP";
    if (code == "en") return "en-US";
    if (code == "ko") return "ko-KR";
    return code;
}

std::string LanguageManager::Init() {
    const auto list = List();
    if (list.size() < 2) return {};
    const std::string device = DeviceLanguage();
    // English stands in for a device language not matched below, an unknown one included. With
    // Japanese and Korean listed in that order, a device set to "fr" wants English, does not find
    // it and ends at Japanese.
    LANGUAGE wanted = LANGUAGE::英語;
    if (device == "ja")
        wanted = LANGUAGE::日本語;
    else if (device == "ko")
        wanted = LANGUAGE::韓国語;
    else if (device == "ru")
        wanted = LANGUAGE::ロシア語;
    if (std::find(list.begin(), list.end(), wanted) == list.end()) wanted = list.front();
    return std::string(ToName(wanted));
}

void LanguageManager::SetSettingsLanguage(std::function<std::string()> source) {
    S().settings = std::move(source);
}

void LanguageManager::SetDeviceLanguageOverride(std::optional<std::string> code) {
    S().deviceOverride = std::move(code);
}

std::string LanguageManager::LocaleLanguage(std::string_view locale) {
    std::string out;
    for (char c : locale) {
        // Cuts at the first separator: "KO-kr" gives "ko".
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (out == "c" || out == "posix") return {};
    return out;
}

std::string LanguageManager::DeviceLanguage() {
    if (S().deviceOverride) return LocaleLanguage(*S().deviceOverride);
    for (const char* var : {kDeviceLanguageSetting, "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // The first non-empty variable decides even when it yields no language: LC_ALL=C with
        // LANG=ja_JP gives an empty code.
        if (v && *v) return LocaleLanguage(v);
    }
    return {};
}

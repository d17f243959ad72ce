/*
 * Reads and writes the user settings straight through the preferences store, keeping no copy of
 * their values here. The key names come from AppConfig::Data() on each access. Setters store first
 * and raise their event afterwards, so a listener that reads the setting back gets the new value.
 */
#include "app/BrinwickSettings.h"

#include "app/AppConfig.h"
#include "app/BrinwickEvent.h"
#include "app/LANGUAGE.h"
#include "platform/Preferences.h"

namespace {
std::function<std::string()>& LanguageInit() {
    static std::function<std::string()> init;
    return init;
}

bool ReadSwitch(const std::string& key) {
    return engine::Prefs().GetInt(key, 1) == 1;
}

void WriteSwitch(const std::string& key, bool on) {
    engine::Prefs().SetInt(key, on ? 1 : 0);
    Brinwick::Event::OnChangedAudio.Raise();
}
}  // namespace

const std::string& BrinwickSettings::KeyBGM() {
    return AppConfig::Data().settings.audio.SettingKeyBGM;
}
const std::string& BrinwickSettings::KeySE() {
    return AppConfig::Data().settings.audio.SettingKeySE;
}
const std::string& BrinwickSettings::KeyLanguage() {
    return AppConfig::Data().settings.settingKeyLang;
}

bool BrinwickSettings::BGM() {
    return ReadSwitch(KeyBGM());
}
void BrinwickSettings::SetBGM(bool on) {
    WriteSwitch(KeyBGM(), on);
}
bool BrinwickSettings::SE() {
    return ReadSwitch(KeySE());
}
void BrinwickSettings::SetSE(bool on) {
    WriteSwitch(KeySE(), on);
}

std::string BrinwickSettings::言語() {
    auto& prefs = engine::Prefs();
    std::string stored = prefs.GetString(KeyLanguage());
    if (!stored.empty()) return stored;
    // With no initializer the stored text is empty, which counts as nothing stored, so a later
    // read asks again. This first write raises no OnChangedLanguage.
    std::string start = LanguageInit() ? LanguageInit()() : std::string();
    prefs.SetString(KeyLanguage(), start);
    return start;
}

void BrinwickSettings::Set言語(std::string_view language) {
    auto& prefs = engine::Prefs();
    // Compares with the raw stored text rather than calling 言語(), so setting a language never
    // triggers the starting-language choice.
    if (prefs.GetString(KeyLanguage()) == language) return;
    prefs.SetString(KeyLanguage(), language);
    Brinwick::Event::OnChangedLanguage.Raise();
}

const std::vector<std::string>& BrinwickSettings::LANG_LIST() {
    return AppConfig::Data().buildInfo.LANG_LIST;
}

// Affects only reads that find no stored language, so it has to be set before the first of them.
void BrinwickSettings::SetLanguageInitializer(std::function<std::string()> init) {
    LanguageInit() = std::move(init);
}

LANGUAGE BrinwickSettings::言語Enum() {
    // An unknown name reads as the default language, as an enumeration's zero value would.
    return LANGUAGEFromName(言語()).value_or(LANGUAGE::日本語);
}

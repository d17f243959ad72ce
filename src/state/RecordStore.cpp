/*
 * Gives the state classes typed reads and writes by key and hands them to SaveData, so they need
 * not know its templates. The raw and preference-string functions go straight to the platform
 * preferences instead.
 */
#include "state/RecordStore.h"

#include "platform/Preferences.h"
#include "state/SaveData.h"

namespace RecordStore {

int LoadInt(std::string_view key, int defaultValue) { return SaveData::LoadDefault<int>(key, defaultValue); }
void SaveInt(std::string_view key, int value) { SaveData::Save<int>(key, value); }
float LoadFloat(std::string_view key, float defaultValue) { return SaveData::LoadDefault<float>(key, defaultValue); }
void SaveFloat(std::string_view key, float value) { SaveData::Save<float>(key, value); }

// The explicit std::string makes SaveData work on an owned copy instead of the caller's view.
std::string LoadString(std::string_view key, std::string_view defaultValue) {
    return SaveData::LoadDefault<std::string>(key, std::string(defaultValue));
}
void SaveString(std::string_view key, std::string_view value) { SaveData::Save<std::string>(key, std::string(value)); }

std::vector<std::string> LoadList(std::string_view key, const std::vector<std::string>& defaultValue) {
    return SaveData::LoadDefault<SaveData::StringList>(key, defaultValue);
}
void SaveList(std::string_view key, const std::vector<std::string>& value) { SaveData::Save<SaveData::StringList>(key, value); }

// Flags are kept per member under one key, and a member without an entry reads false.
bool Flag(std::string_view key, std::string_view member) { return SaveData::Load<bool>(key, member, false); }
void SetFlag(std::string_view key, std::string_view member, bool on) { SaveData::Save<bool>(key, member, on); }
std::vector<std::string> FlagMembers(std::string_view key) { return SaveData::PlayerPrefsArray(key, ","); }

// An absent member reads 0, so callers cannot tell it from a stored 0.
int MapInt(std::string_view key, std::string_view member) { return SaveData::Load<int>(key, member, 0); }
void SetMapInt(std::string_view key, std::string_view member, int value) { SaveData::Save<int>(key, member, value); }

// Takes the key as it is stored and returns the text without typed conversion by SaveData.
std::string RawText(std::string_view storedKey) { return engine::Prefs().GetString(storedKey); }
bool Has(std::string_view storedKey) { return SaveData::Has(storedKey); }
void Remove(std::string_view key) { SaveData::Remove(key); }
void Replace(std::string_view key, std::string_view oldValue, std::string_view newValue) {
    SaveData::Replace(key, oldValue, newValue);
}
void ResetMainGame() { SaveData::ResetMainGame(); }

std::string PrefsString(std::string_view key) { return engine::Prefs().GetString(key); }
// Written without SaveData, so read such a value back with PrefsString() and not with
// LoadString().
void SetPrefsString(std::string_view key, std::string_view value) { engine::Prefs().SetString(key, value); }

}  // namespace RecordStore

#pragma once
// The typed reads and writes the records make on the save store, in one place. Each record owns its
// keys; this layer only pins the store's rules they rely on: an absent entry reads as the default and
// is created with it, flag sets keep member order, map members read 0 when absent.
#include <string>
#include <string_view>
#include <vector>

namespace RecordStore {

int LoadInt(std::string_view key, int defaultValue);
void SaveInt(std::string_view key, int value);  // the store caps at 9,999,999
float LoadFloat(std::string_view key, float defaultValue);
void SaveFloat(std::string_view key, float value);
// A text entry; absent reads as the default and is created with it.
std::string LoadString(std::string_view key, std::string_view defaultValue = {});
void SaveString(std::string_view key, std::string_view value);
// A list entry; absent reads as the default and is created with it.
std::vector<std::string> LoadList(std::string_view key, const std::vector<std::string>& defaultValue = {});
void SaveList(std::string_view key, const std::vector<std::string>& value);

// Flag sets: one member on or off; members in the order they were first set.
bool Flag(std::string_view key, std::string_view member);
void SetFlag(std::string_view key, std::string_view member, bool on);
std::vector<std::string> FlagMembers(std::string_view key);

// Maps of ints: an absent member reads 0.
int MapInt(std::string_view key, std::string_view member);
void SetMapInt(std::string_view key, std::string_view member, int value);

// The stored text under a stored key, as it stands in the preferences; empty when absent. Never creates.
std::string RawText(std::string_view storedKey);
bool Has(std::string_view storedKey);
void Remove(std::string_view key);
void Replace(std::string_view key, std::string_view oldValue, std::string_view newValue);
void ResetMainGame();

// Entries kept directly in the preferences store, outside the save store's index.
std::string PrefsString(std::string_view key);
void SetPrefsString(std::string_view key, std::string_view value);

}  // namespace RecordStore

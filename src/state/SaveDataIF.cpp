/*
 * Passes the framework's export, import and judging calls on to the static SaveData operations and
 * returns their results unchanged, so a failed import reaches the caller as its ImportResult; it
 * holds no state.
 */
#include "state/SaveDataIF.h"

#include "state/SaveData.h"

Brinwick::ImportResult SaveDataIF::FromStringArray(std::string_view userData, std::string_view splitter) {
    return SaveData::FromStringArray(userData, splitter);
}
std::string SaveDataIF::ToString(std::string_view splitter) { return SaveData::ToString(splitter); }
Brinwick::ImportResult SaveDataIF::FromDictionary(const Brinwick::SaveDictionary& savedata) {
    return SaveData::FromDictionary(savedata);
}
Brinwick::SaveDictionary SaveDataIF::ToDictionary() { return SaveData::ToDictionary(); }
void SaveDataIF::Judge(std::string_view statusSet) { SaveData::Judge(statusSet); }

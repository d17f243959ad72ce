/*
 * Stores texts in one column per language, where a reference's number from the key list is its row
 * in each column. Add numbers references and fills rows, Find reads one back, and the static Get
 * resolves a prefixed string through the shared instance.
 */
#include "masterdata/LocalizationData.h"

#include "masterdata/LanguageManager.h"
#include "platform/Log.h"

namespace {
std::shared_ptr<const LocalizationData>& Current() {
    static std::shared_ptr<const LocalizationData> current;
    return current;
}
}  // namespace

void LocalizationData::Add(std::string_view code, std::string_view reference, std::string text) {
    const std::string ref(reference);
    const int* found = _keyList.Find(ref);
    // The next free number is the current count, so numbers stay dense. If the third reference
    // arrives first in "en", it gets 2 and the "en" table grows to three rows, the first two
    // marked absent.
    const int index = found ? *found : static_cast<int>(_keyList.Count());
    if (!found) _keyList.TryAdd(ref, index);
    const std::string c(code);
    LocalizationTable* table = _langTable.Find(c);
    if (!table) {
        _langTable.TryAdd(c, LocalizationTable{});
        // Looked up again because TryAdd moves the new table into the dictionary's own storage.
        table = _langTable.Find(c);
    }
    // data and present grow together; Find checks the length of data alone before reading both.
    if (static_cast<int>(table->data.size()) <= index) {
        table->data.resize(index + 1);
        table->present.resize(index + 1, 0);
    }
    if (table->present[index]) return;
    table->data[index] = std::move(text);
    table->present[index] = 1;
}

bool LocalizationData::HasReference(std::string_view reference) const {
    return _keyList.ContainsKey(std::string(reference));
}

std::optional<std::string> LocalizationData::Find(std::string_view reference, std::string_view code) const {
    const int* index = _keyList.Find(std::string(reference));
    const LocalizationTable* table = _langTable.Find(std::string(code));
    // A table may be shorter than the key list when later references have no text in this
    // language.
    if (!index || !table || *index >= static_cast<int>(table->data.size()) || !table->present[*index])
        return std::nullopt;
    return table->data[*index];
}

void LocalizationData::SetInstance(std::shared_ptr<const LocalizationData> data) {
    Current() = std::move(data);
}

const LocalizationData* LocalizationData::Instance() {
    return Current().get();
}

std::string LocalizationData::Get(std::string_view org, std::string_view code, bool showError) {
    const LocalizationData* data = Instance();
    if (!data || !IsKey(org)) return std::string(org);
    const std::string_view reference = org.substr(kPrefix.size());
    const std::string lang = code.empty() ? LanguageManager::ToCode() : std::string(code);
    if (auto text = data->Find(reference, lang)) return *text;
    if (showError)
        engine::LogError("LocalizationData: The item key:" + std::string(reference) + " code:" + lang +
                         " was not present in the dictionary.");
    return {};
}

#pragma once
// The texts of every translatable cell per language, found by the cell's reference ("UIテキスト/C12").
// Japanese is a language table like the others ("ja"). Built from the workbooks and translation files.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "masterdata/JsonDictionary.h"

class LocalizationData {
  public:
    struct LocalizationTable {
        std::vector<std::string> data;
        // Whether data[i] holds a text: a reference without one reads as missing, not as an empty text.
        std::vector<char> present;
    };

    static constexpr std::string_view kPrefix = "[refs]";

    // Adds a reference (if new) and its text in one language; a text already there is kept.
    void Add(std::string_view code, std::string_view reference, std::string text);
    std::optional<std::string> Find(std::string_view reference, std::string_view code) const;
    bool HasReference(std::string_view reference) const;

    const JsonDictionary<std::string, int>& KeyList() const { return _keyList; }
    const JsonDictionary<std::string, LocalizationTable>& LangTable() const { return _langTable; }

    // The instance texts are resolved through; none until the master data is installed.
    static void SetInstance(std::shared_ptr<const LocalizationData> data);
    static const LocalizationData* Instance();

    static bool IsKey(std::string_view check) { return check.starts_with(kPrefix); }
    // The text of a reference in `code` (empty = the current language). A plain text, or any text while no
    // data is installed, comes back as it is; a reference without text gives "" (logged with showError).
    static std::string Get(std::string_view org, std::string_view code = {}, bool showError = true);

  private:
    JsonDictionary<std::string, int> _keyList;
    JsonDictionary<std::string, LocalizationTable> _langTable;
};

// The workbook import, as the spreadsheet endpoint or the sheet files give it: the first line of the
// input is the import settings (JSON), the rest the download text.
#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "masterdata/GssObject.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzEngine();
    const std::string_view text = FuzzText(data, size);
    const std::size_t eol = text.find('\n');
    GssObject workbook("Fuzz");
    const auto settings = nlohmann::json::parse(text.substr(0, eol), nullptr, false);
    if (settings.is_object()) {
        // The ranges a settings file may hold once read (bounded there).
        auto number = [&](const char* key, int& to, int lo, int hi) {
            if (settings.contains(key) && settings[key].is_number_integer())
                to = std::clamp(settings[key].get<int>(), lo, hi);
        };
        if (settings.contains("SHEET_LIST") && settings["SHEET_LIST"].is_string())
            workbook.SHEET_LIST = settings["SHEET_LIST"].get<std::string>();
        number("TITLE_LINES", workbook.TITLE_LINES, 0, 64);
        number("SPLIT_COLUMN", workbook.SPLIT_COLUMN, -1, 64);
        number("SPLIT_ROWS", workbook.SPLIT_ROWS, 0, 64);
        number("SPLIT_COL_SKIP_LINES", workbook.SPLIT_COL_SKIP_LINES, 0, 64);
        number("SKIP_LINES", workbook.SKIP_LINES, 0, 64);
        if (settings.contains("TO_TRANSLATE") && settings["TO_TRANSLATE"].is_array())
            for (const auto& t : settings["TO_TRANSLATE"])
                if (t.is_string()) workbook.TO_TRANSLATE.push_back(t.get<std::string>());
    } else {
        workbook.SHEET_LIST = "S";
    }
    (void)workbook.SetGss(eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1));
    return 0;
}

// The save store's map form, as a cloud document brings it: a JSON object of numbers and texts.
#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "state/SaveData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzEngine();
    const auto json = nlohmann::json::parse(FuzzText(data, size), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return 0;
    Brinwick::SaveDictionary dictionary;
    for (const auto& [key, value] : json.items()) {
        if (value.is_number_integer()) dictionary.emplace_back(key, value.get<std::int64_t>());
        else if (value.is_number()) dictionary.emplace_back(key, value.get<double>());
        else if (value.is_string()) dictionary.emplace_back(key, value.get<std::string>());
    }
    (void)SaveData::FromDictionary(dictionary);
    (void)SaveData::ToDictionary();
    return 0;
}

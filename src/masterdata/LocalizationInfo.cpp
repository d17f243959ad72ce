/*
 * Reads per-language font settings from JSON and applies the current language's entry to a label.
 * Load fetches the asset text and hands it to FromJson, which checks each entry and stops at the
 * first malformed one. GetInfo then selects an entry by code, and Set, GetRattling and GetFont
 * work from that entry, with GetValue choosing between an absolute value and a scale.
 */
#include "masterdata/LocalizationInfo.h"

#include <array>
#include <nlohmann/json.hpp>

#include "masterdata/LanguageManager.h"
#include "platform/Assets.h"
#include "platform/JsonRead.h"

namespace {

// The position is the TYPE number, since TYPEFromName casts the index; a new type must be added at
// the same place in both.
constexpr std::array<std::string_view, 8> kTypeNames = {
    "MaxFontSize", "MaxFontSizeScale", "CharSpacing", "CharSpacingScale",
    "LineSpacing", "LineSpacingScale", "Rattling",    "RattlingScale",
};

}  // namespace

std::optional<LocalizationInfo::TYPE> LocalizationInfo::TYPEFromName(std::string_view name) {
    for (std::size_t i = 0; i < kTypeNames.size(); ++i)
        if (kTypeNames[i] == name) return static_cast<TYPE>(i);
    return std::nullopt;
}

const LocalizationInfo::Info* LocalizationInfo::GetInfo(std::string_view code) const {
    const std::string current = code.empty() ? LanguageManager::ToCode() : std::string(code);
    for (const auto& i : _info)
        if (i.code == current) return &i;
    return nullptr;
}

float LocalizationInfo::GetValue(const Info& langInfo, float baseSize, TYPE valueType, TYPE scaleType) {
    if (!langInfo.values) return baseSize;
    // List order matters, not which kind is more specific. With a base of 40, the values
    // MaxFontSizeScale 0.5 then MaxFontSize 30 give 20; in the reverse order they give 30.
    for (const auto& v : *langInfo.values) {
        if (v.type == valueType) return v.value;
        if (v.type == scaleType) return v.value * baseSize;
    }
    return baseSize;
}

void LocalizationInfo::Set(Label& text, const Original& org) const {
    const Info* info = GetInfo();
    if (!info) return;
    // An entry without a material changes the font but leaves the label's material as it is.
    text.font = info->font;
    if (info->fontMaterial) text.fontMaterial = *info->fontMaterial;
    if (!info->values) return;
    // Values are computed from org, not from the label, so applying the entry twice does not scale
    // twice. Both sizes use the same pair of types: a scale of 0.5 turns a maximum of 40 and a
    // size of 24 into 20 and 12, while an absolute 30 sets both to 30.
    text.fontSizeMax = GetValue(*info, org.fontSizeMax, TYPE::MaxFontSize, TYPE::MaxFontSizeScale);
    text.fontSize = GetValue(*info, org.fontSize, TYPE::MaxFontSize, TYPE::MaxFontSizeScale);
    text.characterSpacing = GetValue(*info, org.characterSpacing, TYPE::CharSpacing, TYPE::CharSpacingScale);
    text.lineSpacing = GetValue(*info, org.lineSpacing, TYPE::LineSpacing, TYPE::LineSpacingScale);
}

float LocalizationInfo::GetRattling(float baseSize) const {
    const Info* info = GetInfo();
    if (!info) return baseSize;
    return GetValue(*info, baseSize, TYPE::Rattling, TYPE::RattlingScale);
}

std::string LocalizationInfo::GetFont(std::string_view code) const {
    const Info* info = GetInfo(code);
    return info ? info->font : std::string();
}

std::optional<LocalizationInfo> LocalizationInfo::FromJson(std::string_view text, std::string* error) {
    using nlohmann::json;
    auto fail = [&](std::string why) -> std::optional<LocalizationInfo> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    json j;
    if (std::string why; !engine::ReadJson(text, j, why)) return fail("does not parse: " + why);
    // The key is tested before it is indexed, because operator[] on a non-const json object would
    // insert a missing one.
    if (!j.is_object() || !j.contains("_info") || !j["_info"].is_array())
        return fail("_info: must be a list");
    LocalizationInfo out;
    for (std::size_t i = 0; i < j["_info"].size(); ++i) {
        const json& e = j["_info"][i];
        const std::string at = "_info[" + std::to_string(i) + "]";
        // value() yields a null json for a missing key, so one is_string test covers both a
        // missing and a mistyped field. It throws on anything but an object, hence the is_object
        // test first.
        if (!e.is_object() || !e.value("code", json()).is_string() || !e.value("font", json()).is_string())
            return fail(at + ": needs the strings code and font");
        Info info{e["code"].get<std::string>(), e["font"].get<std::string>(), std::nullopt, std::nullopt};
        if (e.contains("fontMaterial") && !e["fontMaterial"].is_null()) {
            if (!e["fontMaterial"].is_string()) return fail(at + ".fontMaterial: must be a string");
            info.fontMaterial = e["fontMaterial"].get<std::string>();
        }
        if (e.contains("values") && !e["values"].is_null()) {
            if (!e["values"].is_array()) return fail(at + ".values: must be a list");
            // An empty list is kept as a present list, distinct from a missing or null one: Set
            // then writes the original sizes and spacings to the label instead of returning early.
            info.values.emplace();
            for (std::size_t k = 0; k < e["values"].size(); ++k) {
                const json& v = e["values"][k];
                const std::string vat = at + ".values[" + std::to_string(k) + "]";
                if (!v.is_object() || !v.contains("type") || !v.contains("value") || !v["value"].is_number())
                    return fail(vat + ": needs a type and a number value");
                std::optional<TYPE> type;
                // A name goes through the table and an integer is range-checked before the cast;
                // "CharSpacing" and 2 give the same type. Anything else leaves type unset and
                // fails the whole load.
                if (v["type"].is_string())
                    type = TYPEFromName(v["type"].get<std::string>());
                else if (v["type"].is_number_integer() && v["type"].get<int>() >= 0 &&
                         v["type"].get<int>() < 8)
                    type = static_cast<TYPE>(v["type"].get<int>());
                if (!type) return fail(vat + ".type: not a LocalizationInfo.TYPE");
                info.values->push_back({*type, v["value"].get<float>()});
            }
        }
        out._info.push_back(std::move(info));
    }
    return out;
}

std::optional<LocalizationInfo> LocalizationInfo::Load(std::string_view relative, std::string* error) {
    std::string why;
    auto text = engine::ReadAssetText(relative, &why);
    if (text) {
        if (auto info = FromJson(*text, &why)) return info;
        // FromJson knows only the position inside the text, so the path is put in front here; a
        // read error already carries it.
        why = engine::AssetPath(relative).string() + ": " + why;
    }
    if (error) *error = why;
    return std::nullopt;
}

#pragma once
// Per-language font settings of text labels: a font (and material) per language code and optional
// sizes and spacings, absolute or as a scale of the label's own value. A stored asset (JSON).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LocalizationInfo {
  public:
    enum class TYPE : int {
        MaxFontSize = 0,
        MaxFontSizeScale = 1,
        CharSpacing = 2,
        CharSpacingScale = 3,
        LineSpacing = 4,
        LineSpacingScale = 5,
        Rattling = 6,
        RattlingScale = 7,
    };
    struct FloatSet {
        TYPE type = TYPE::MaxFontSize;
        float value = 0;
    };
    struct Info {
        std::string code;
        std::string font;                         // font asset name
        std::optional<std::string> fontMaterial;  // material asset name
        std::optional<std::vector<FloatSet>> values;
    };
    // The label properties the settings touch.
    struct Label {
        std::string font;
        std::string fontMaterial;
        float fontSize = 0;
        float fontSizeMax = 0;
        float characterSpacing = 0;
        float lineSpacing = 0;
    };
    // The label's own values, as authored, that scales apply to.
    struct Original {
        float fontSize = 0;
        float fontSizeMax = 0;
        float characterSpacing = 0;
        float lineSpacing = 0;
        bool autoSize = false;
    };

    std::vector<Info> _info;

    // The first entry of `code` (empty: the current language's code); null when none.
    const Info* GetInfo(std::string_view code = {}) const;
    // The first value of either type decides: the absolute one as it is, the scale times baseSize;
    // neither (or no values) gives baseSize.
    static float GetValue(const Info& langInfo, float baseSize, TYPE valueType, TYPE scaleType);
    // Applies the current language's entry to a label; without an entry nothing changes.
    void Set(Label& text, const Original& org) const;
    float GetRattling(float baseSize) const;
    // The entry's font; empty when there is no entry.
    std::string GetFont(std::string_view code) const;

    // The stored form: {"_info": [{"code", "font", "fontMaterial"?, "values"?: [{"type", "value"}]}]};
    // a type is its name or its number. None with the reason in *error when malformed.
    static std::optional<LocalizationInfo> FromJson(std::string_view json, std::string* error = nullptr);
    // An asset file ("fonts/Title.json" under the asset root); the error names the file.
    static std::optional<LocalizationInfo> Load(std::string_view relative, std::string* error = nullptr);
    static std::optional<TYPE> TYPEFromName(std::string_view name);
};

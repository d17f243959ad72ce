#pragma once
// Which installed font files stand behind the font names that labels use ("Azedo SDF",
// "しねきゃぷしょん", ...). Each name gets a primary face and a fallback chain tried glyph by glyph:
// the CJK face, DejaVu Sans, and Noto Color Emoji last (emoji are tried first for emoji code points).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct FontFace {
    std::string path;
    int index = 0;       // face inside a collection (.ttc)
    std::string family;  // as the font file names itself
    bool color = false;  // a bitmap colour font (emoji)
    bool operator==(const FontFace&) const = default;
};

struct FontFamily {
    std::string name;
    std::vector<int> faces;  // into FontTable::Faces(); primary first
};

class FontTable {
public:
    // Finds the game's fonts through fontconfig, then known paths under /usr/share/fonts. Names whose
    // fonts are missing fall back to the default family; the log says so.
    static FontTable Discover();

    // Builds a table by hand (tests, tools).
    int AddFace(FontFace face);
    void AddFamily(std::string name, std::vector<int> faces);
    void SetEmojiFace(int face) { _emoji = face; }

    const std::vector<FontFace>& Faces() const { return _faces; }
    const std::vector<FontFamily>& Families() const { return _families; }
    // Exact name, then case-insensitive, then without a trailing " SDF"; none when unknown.
    std::optional<int> FindFamily(std::string_view name) const;
    // FindFamily, or the default family (index 0) for unknown and empty names.
    int FamilyOrDefault(std::string_view name) const { return FindFamily(name).value_or(0); }
    int EmojiFace() const { return _emoji; }  // -1 when not installed
    bool Empty() const { return _faces.empty(); }

private:
    std::vector<FontFace> _faces;
    std::vector<FontFamily> _families;
    int _emoji = -1;
};

}  // namespace engine

/*
 * Works out which installed font files serve the label font names and builds the table of faces
 * and families. Discover() looks up each wanted face through Find(), first with fontconfig and
 * then at a known path, and chains the resulting indices for each name. Faces are referred to by
 * index, so AddFace() only appends, and AddFamily() replaces a known name in place. FindFamily()
 * later turns a label's font name into a family index. Family 0 is the fallback for unknown names,
 * which is why "Default" must stay first in Entries().
 */
#include "platform/render/FontTable.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "platform/Log.h"

namespace engine {
namespace {

// A face we want: the family and style fontconfig knows it by, and where Debian puts it.
struct Want {
    const char* family;
    const char* style;
    const char* knownPath;
    // Used only together with knownPath; a face found by fontconfig brings its own index.
    int knownIndex;
    bool color = false;
};

constexpr const char* kCjkSans = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kCjkSansBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
constexpr const char* kCjkSerif = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

const Want kJp{"Noto Sans CJK JP", "Regular", kCjkSans, 0};
const Want kJpBold{"Noto Sans CJK JP", "Bold", kCjkSansBold, 0};
const Want kJpSerif{"Noto Serif CJK JP", "Regular", kCjkSerif, 0};
// Same collection file as kJpBold but another index, so the two remain separate faces in the
// table.
const Want kKrBold{"Noto Sans CJK KR", "Bold", kCjkSansBold, 1};
const Want kSans{"DejaVu Sans", "Book", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0};
const Want kSansBold{"DejaVu Sans", "Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0};
const Want kSerifBold{"DejaVu Serif", "Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", 0};
const Want kEmoji{"Noto Color Emoji", "Regular", "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 0, true};

struct Entry {
    const char* name;
    std::vector<const Want*> primary;  // first one found wins
};

// The label font names of the game and the Debian fonts that play them. Primary choices keep each
// name's character: a bold display face, a serif caption face, a rounded hand, a Korean display.
const std::vector<Entry>& Entries() {
    // The entries point at the constants above, and Discover() uses those addresses as cache keys,
    // so each face should be named through its one constant and not through a copy.
    static const std::vector<Entry> e = {
        {"Default", {&kJp, &kSans}},
        {"Azedo SDF", {&kSansBold, &kJpBold, &kJp}},
        {"しねきゃぷしょん", {&kJpSerif, &kJp}},
        {"やさしさゴシック手書き", {&kJp}},
        {"HennyPenny", {&kSerifBold, &kSansBold, &kJp}},
        {"Itim", {&kSans, &kJp}},
        {"Yanolja", {&kKrBold, &kJpBold, &kJp}},
    };
    return e;
}

std::string Lower(std::string_view s) {
    std::string r(s);
    // tolower() is undefined for negative values, and the bytes of UTF-8 names such as the
    // Japanese ones are negative where char is signed.
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// A font can carry several family names, for example one per language, so each is compared until
// fontconfig has no more.
bool FamilyMatches(FcPattern* p, const char* want) {
    FcChar8* fam = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
        if (Lower(reinterpret_cast<const char*>(fam)) == Lower(want)) return true;
    return false;
}

std::optional<FontFace> FindWithFontconfig(const Want& w) {
    if (!FcInit()) return std::nullopt;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(w.family));
    FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8*>(w.style));
    // Fontconfig expects both substitutions to be applied to the pattern before it is matched.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!match) return std::nullopt;
    std::optional<FontFace> out;
    FcChar8* file = nullptr;
    int index = 0;
    // fontconfig always answers something; only the family we asked for will do.
    if (FamilyMatches(match, w.family) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // The file string belongs to the match, so it is copied into the FontFace before the
        // pattern is destroyed.
        out = FontFace{reinterpret_cast<const char*>(file), index, w.family, w.color};
    }
    FcPatternDestroy(match);
    return out;
}

std::optional<FontFace> Find(const Want& w) {
    if (auto f = FindWithFontconfig(w)) return f;
    std::error_code ec;
    // With the error code, a path that can't be checked counts as absent and does not throw.
    if (std::filesystem::exists(w.knownPath, ec)) return FontFace{w.knownPath, w.knownIndex, w.family, w.color};
    return std::nullopt;
}

// Anything at all under the system font folders, so that text still shows on a bare machine.
std::optional<FontFace> AnyFont() {
    std::error_code ec;
    // DejaVu's folder comes first, so that its faces win over whatever else the wider search would
    // meet.
    for (const char* dir : {kDejaVu, "/usr/share/fonts"}) {
        if (!std::filesystem::is_directory(dir, ec)) continue;
        // An error while walking ends the search of that folder without an exception. The first
        // font file met is taken, in whatever order the folder lists them.
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            auto ext = Lower(it->path().extension().string());
            if (ext == ".ttf" || ext == ".otf" || ext == ".ttc")
                return FontFace{it->path().string(), 0, it->path().stem().string(), false};
        }
    }
    return std::nullopt;
}

}  // namespace

// Adding an equal face returns the index it already has. Path, index, family and colour flag must
// all agree for that.
int FontTable::AddFace(FontFace face) {
    auto it = std::find(_faces.begin(), _faces.end(), face);
    if (it != _faces.end()) return int(it - _faces.begin());
    _faces.push_back(std::move(face));
    return int(_faces.size()) - 1;
}

void FontTable::AddFamily(std::string name, std::vector<int> faces) {
    for (auto& f : _families)
        if (f.name == name) {
            // Replacing the faces in place keeps the family's index valid for anyone who holds it.
            f.faces = std::move(faces);
            return;
        }
    _families.push_back({std::move(name), std::move(faces)});
}

std::optional<int> FontTable::FindFamily(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    // Each pass covers the whole table before a looser one starts, so an exact match late in the
    // list beats a loose one near its start.
    for (std::size_t i = 0; i < _families.size(); ++i)
        if (_families[i].name == name) return int(i);
    std::string want = Lower(name);
    auto strip = [](std::string s) {
        // Both sides are stripped, so "Azedo" finds "Azedo SDF" and "Itim SDF" finds "Itim". The
        // size check keeps a name that is only " SDF" from becoming empty.
        if (s.size() > 4 && s.compare(s.size() - 4, 4, " sdf") == 0) s.resize(s.size() - 4);
        return s;
    };
    for (std::size_t i = 0; i < _families.size(); ++i)
        if (Lower(_families[i].name) == want) return int(i);
    for (std::size_t i = 0; i < _families.size(); ++i)
        if (strip(Lower(_families[i].name)) == strip(want)) return int(i);
    return std::nullopt;
}

FontTable FontTable::Discover() {
    FontTable t;
    std::map<const Want*, int> found;
    auto face = [&](const Want* w) -> int {
        auto it = found.find(w);
        if (it != found.end()) return it->second;
        int id = -1;
        if (auto f = Find(*w)) id = t.AddFace(*f);
        // A missing face is remembered as -1, so it is searched for only once however many names
        // want it.
        found[w] = id;
        return id;
    };
    const int jp = face(&kJp), sans = face(&kSans), emoji = face(&kEmoji);
    if (emoji < 0) LogWarning("FontTable: Noto Color Emoji is not installed; emoji show as missing glyphs");
    int any = -1;
    // The general search runs only when both shared fallback faces are missing; otherwise any
    // stays -1 and add() ignores it.
    if (jp < 0 && sans < 0) {
        LogError("FontTable: neither Noto Sans CJK nor DejaVu Sans is installed (scripts/setup.sh installs them)");
        if (auto f = AnyFont()) any = t.AddFace(*f);
    }
    t._emoji = emoji;
    for (const Entry& e : Entries()) {
        std::vector<int> chain;
        auto add = [&](int id) {
            // Skips missing faces and repeats. With the CJK face at 0, DejaVu Sans at 1 and emoji
            // at 2, "Itim" starts with 1, then gets 0, skips the second 1 and ends as 1, 0, 2.
            if (id >= 0 && std::find(chain.begin(), chain.end(), id) == chain.end()) chain.push_back(id);
        };
        for (const Want* w : e.primary) {
            int id = face(w);
            if (id >= 0) {
                add(id);
                break;
            }
        }
        // This must be checked before the shared fallbacks join the chain, since it would rarely
        // be empty afterwards. "Default" is left out because its own choices are the two faces
        // already reported above.
        if (chain.empty() && e.primary.size() && std::string_view(e.name) != "Default")
            LogWarning(std::string("FontTable: no installed font for \"") + e.name + "\"; using the default");
        add(jp);
        add(sans);
        add(any);
        add(emoji);
        // A name without a single face is not added, so FindFamily() reports it as unknown.
        if (!chain.empty()) t.AddFamily(e.name, std::move(chain));
    }
    return t;
}

}  // namespace engine

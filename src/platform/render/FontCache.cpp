/*
 * Opens SDL_ttf fonts from files mapped into memory and answers which face draws a code point, how
 * large the glyph is and what its bitmap looks like. Font() is the hub: it maps a face's file on
 * first use and keeps one handle per face and size, and Has(), Metrics(), Glyph() and Render() all
 * go through it. A caller gets a face from FaceFor() and passes it on to the others. Failed
 * lookups are cached like successful ones, so they are not repeated.
 */
#include "platform/render/FontCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/render/TextChars.h"

namespace engine::text {
namespace {

// Bitmap colour fonts have one strike; Noto Color Emoji's is 109 pixels per em.
constexpr int kColorStrike = 109;

}  // namespace

// A font file mapped into memory once, shared by every size opened from it.
struct FontCache::Mapped {
    const void* data = nullptr;
    std::size_t size = 0;
    std::vector<std::uint8_t> copy;  // when mapping fails
    bool failed = false;
    ~Mapped() {
        if (data && copy.empty()) munmap(const_cast<void*>(data), size);
    }
};

FontCache::FontCache(const FontTable& table) : _table(table) {
    _files.resize(table.Faces().size());
    // SDL_ttf counts its initializations: every cache holds one until it closes its fonts.
    if (TTF_Init() != 0) LogError(std::string("FontCache: SDL_ttf: ") + TTF_GetError());
    else _ttfInit = true;
}

FontCache::~FontCache() {
    // Open fonts read their glyphs from the mapped files, so they must close before _files is
    // cleared and unmapped. TTF_Quit() comes last because closing a font still needs the library.
    // Null entries are opens that failed.
    for (auto& [k, f] : _fonts)
        if (f) TTF_CloseFont(f);
    _fonts.clear();
    _files.clear();
    if (_ttfInit) TTF_Quit();
}

// An unknown family, or one without faces, gets the first face of family 0; the result is -1 when
// that has none either.
int FontCache::PrimaryFace(int family) const {
    const auto& fams = _table.Families();
    if (family < 0 || family >= int(fams.size()) || fams[family].faces.empty()) return fams.empty() || fams[0].faces.empty() ? -1 : fams[0].faces[0];
    return fams[family].faces[0];
}

bool FontCache::IsColorFace(int face) const {
    return face >= 0 && face < int(_table.Faces().size()) && _table.Faces()[face].color;
}

_TTF_Font* FontCache::Font(int face, int px) {
    if (face < 0 || face >= int(_files.size()) || !_ttfInit) return nullptr;
    const bool color = IsColorFace(face);
    // Every requested size of a colour face shares one handle: 24 and 48 both become 109 here.
    // Callers therefore scale what they read by px / 109.
    if (color) px = kColorStrike;
    // The face sits in the upper 32 bits: face 2 at 32 pixels gives 0x200000020. The unsigned cast
    // keeps a negative px from spilling into the face half.
    const std::uint64_t key = (std::uint64_t(face) << 32) | std::uint32_t(px);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    TTF_Font* font = nullptr;
    auto& file = _files[face];
    // The entry stays even when reading fails, so a face's file is tried only once.
    if (!file) {
        file = std::make_unique<Mapped>();
        const std::string& path = _table.Faces()[face].path;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                file->data = p;
                file->size = std::size_t(st.st_size);
            }
        }
        // A mapping stays valid after its descriptor is closed.
        if (fd >= 0) ::close(fd);
        if (!file->data) {
            LogError("FontCache: cannot read font file " + path);
            file->failed = true;
        }
    }
    if (!file->failed) {
        SDL_RWops* rw = SDL_RWFromConstMem(file->data, int(file->size));
        // The 1 hands rw over to SDL_ttf, which frees it with the font. The mapped bytes stay
        // ours.
        font = rw ? TTF_OpenFontIndexRW(rw, 1, px, _table.Faces()[face].index) : nullptr;
        if (!font) LogError("FontCache: cannot open " + _table.Faces()[face].path + ": " + TTF_GetError());
        else if (!color) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    // A null font is stored too, so a failed open is logged once per face and size.
    _fonts.emplace(key, font);
    return font;
}

bool FontCache::Has(int face, std::uint32_t cp) {
    const std::uint64_t key = (std::uint64_t(face) << 32) | cp;
    if (auto it = _has.find(key); it != _has.end()) return it->second;
    // Which glyphs a face holds does not depend on the size, so one fixed size answers for all.
    TTF_Font* f = Font(face, 32);
    bool has = f && TTF_GlyphIsProvided32(f, cp) != 0;
    _has.emplace(key, has);
    return has;
}

int FontCache::FaceFor(int family, std::uint32_t cp) {
    const auto& fams = _table.Families();
    // Done before the key is built, so that bad family numbers share the cache entries of family
    // 0.
    if (family < 0 || family >= int(fams.size())) family = 0;
    if (fams.empty()) return -1;
    const std::uint64_t key = (std::uint64_t(family) << 32) | cp;
    if (auto it = _faceFor.find(key); it != _faceFor.end()) return it->second;
    int found = -1;
    const int emoji = _table.EmojiFace();
    if (emoji >= 0 && IsEmoji(cp) && Has(emoji, cp)) found = emoji;
    for (int f : fams[family].faces) {
        if (found >= 0) break;
        // The colour face also has digits and '#'; plain text must not pick those up.
        if (f != emoji && Has(f, cp)) found = f;
    }
    // A code point that only the colour face has, but that IsEmoji() rejects, also ends here.
    if (found < 0) found = fams[family].faces.empty() ? -1 : fams[family].faces[0];
    _faceFor.emplace(key, found);
    return found;
}

FaceMetrics FontCache::Metrics(int face, int px) {
    TTF_Font* f = Font(face, px);
    // Without a font the line still measures px in height: 20 pixels give 16 up and 4 down.
    if (!f) return {px * 0.8f, px * 0.2f};
    const float k = IsColorFace(face) ? float(px) / kColorStrike : 1.0f;
    // SDL_ttf reports the descent as a negative number, while FaceMetrics wants it positive.
    return {TTF_FontAscent(f) * k, -TTF_FontDescent(f) * k};
}

GlyphMetrics FontCache::Glyph(int face, int px, std::uint32_t cp) {
    TTF_Font* f = Font(face, px);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    // An unusable glyph has no ink but still advances half the size, so the text after it does not
    // pile up.
    if (!f || TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) return {0, 0, 0, 0, px * 0.5f};
    const float k = IsColorFace(face) ? float(px) / kColorStrike : 1.0f;
    return {minx * k, maxx * k, miny * k, maxy * k, adv * k};
}

Image FontCache::Render(int face, int px, std::uint32_t cp) {
    TTF_Font* f = Font(face, px);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (!f || TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) != 0 || maxx <= minx || maxy <= miny)
        return Image();
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    if (!s) return Image();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return Image();
    // SDL_ttf draws a glyph with its pen origin at max(0, -minx) and the ascent line at the top.
    const int ox = std::max(0, -minx) + minx, oy = TTF_FontAscent(f) - maxy;
    // With minx -2 the pen is at column 2 and ox is 0; with minx 3 ox is 3. An ascent of 30 and a
    // maxy of 22 give oy 8.
    const int w = maxx - minx, h = maxy - miny;
    Image cell(w + 2, h + 2);
    for (int y = 0; y < h; ++y) {
        const int sy = oy + y;
        // The ink box may reach past the rendered surface; what lies outside stays clear.
        if (sy < 0 || sy >= rgba->h) continue;
        const auto* src = static_cast<const std::uint8_t*>(rgba->pixels) + sy * rgba->pitch;
        std::uint8_t* dst = cell.Row(y + 1) + 4;
        for (int x = 0; x < w; ++x) {
            const int sx = ox + x;
            if (sx >= 0 && sx < rgba->w) std::copy_n(src + sx * 4, 4, dst + x * 4);
        }
    }
    SDL_FreeSurface(rgba);
    if (IsColorFace(face)) {
        const float k = float(px) / kColorStrike;
        // A 136×128 strike glyph at 32 pixels becomes 40×38. The floor of 1 keeps tiny glyphs from
        // vanishing.
        const int tw = std::max(1, int(std::lround(w * k))), th = std::max(1, int(std::lround(h * k)));
        // The border is cut off before scaling and added again afterwards, so it stays exactly one
        // pixel wide.
        Image inner = cell.SubImage({1, 1, w, h}).Resized(tw, th);
        Image out(tw + 2, th + 2);
        out.Blit(inner, 1, 1);
        return out;
    }
    return cell;
}

}  // namespace engine::text

#pragma once
// Open fonts (SDL_ttf over memory-mapped files) at pixel sizes, glyph choice along a family's
// fallback chain, glyph metrics and glyph bitmaps. Main thread only. Internal to the text system.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/FontTable.h"
#include "platform/render/Image.h"

struct _TTF_Font;

namespace engine::text {

// Design units at the requested size (bitmap emoji are scaled from their strike).
struct GlyphMetrics {
    float minx = 0, maxx = 0, miny = 0, maxy = 0;  // ink box, y up from the baseline
    float advance = 0;
};

struct FaceMetrics {
    float ascent = 0, descent = 0;  // both positive
};

class FontCache {
public:
    explicit FontCache(const FontTable& table);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The face of `family` that draws `cp`: emoji from the colour face first, then along the chain;
    // the family's first face when none has it (it draws its missing-glyph box).
    int FaceFor(int family, std::uint32_t cp);
    int PrimaryFace(int family) const;
    bool IsColorFace(int face) const;

    FaceMetrics Metrics(int face, int px);
    GlyphMetrics Glyph(int face, int px, std::uint32_t cp);
    // The glyph's ink box with one clear pixel all round, white with alpha (colour for emoji), at
    // the requested size. Empty when the font can't draw it.
    Image Render(int face, int px, std::uint32_t cp);

private:
    struct Mapped;
    _TTF_Font* Font(int face, int px);
    bool Has(int face, std::uint32_t cp);

    const FontTable& _table;
    std::vector<std::unique_ptr<Mapped>> _files;  // per face, opened on first use
    std::unordered_map<std::uint64_t, _TTF_Font*> _fonts;
    std::unordered_map<std::uint64_t, bool> _has;
    std::unordered_map<std::uint64_t, int> _faceFor;
    bool _ttfInit = false;
};

}  // namespace engine::text

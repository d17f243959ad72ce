#pragma once
// Labels' text: laid out with the real fonts (the same on the headless device as on screen), cached
// until the text, style or box change, and drawn from a shared glyph atlas. Coordinates are design
// units with y down; a layout is relative to the top left of its box. Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/render/FontTable.h"
#include "platform/render/Image.h"
#include "platform/render/RichText.h"

namespace engine {

class RenderDevice;

enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextStyle {
    std::string font;  // a label font name ("Azedo SDF", "しねきゃぷしょん", ...); empty or unknown: default
    float size = 36;   // the em, in design units
    Color color = Color::White();
    TextAlign align = TextAlign::Left;  // <align=…> overrides it per line
    TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
    float lineSpacing = 0;       // extra space between lines, in em (may be negative)
    float characterSpacing = 0;  // extra advance after every character, in em
    bool wrap = true;            // break lines at the box width
    bool richText = true;        // read the tags (see RichText.h)
    bool operator==(const TextStyle&) const = default;
};

struct TextLayout {
    struct Glyph {
        Rect rect;        // the bitmap's place, padding included
        Color color;      // from the style and the tags
        int glyph = -1;   // the text system's glyph
        int charIndex = 0;
        bool emoji = false;
    };
    // Every character of the plain text (spaces and line breaks too; joiners and variation
    // selectors belong to the character before them).
    struct Char {
        int byteOffset = 0;  // into `text`
        int byteLength = 0;
        int line = 0;
        Rect box;            // pen position and advance, line top and height
        std::uint32_t codepoint = 0;
    };
    struct Line {
        float top = 0, baseline = 0, height = 0;
        float left = 0, width = 0;  // after alignment; trailing spaces not counted
        int firstChar = 0, endChar = 0;
    };
    struct Mark {
        int firstChar = 0, endChar = 0;
        Color color;
        Rect rect;
    };

    std::string text;  // the plain text, tags removed, <br> as '\n'
    std::vector<Glyph> glyphs;
    std::vector<Char> chars;
    std::vector<Line> lines;
    std::vector<Mark> marks;
    Vec2 box;     // laid out in (x <= 0: no width)
    Vec2 size;    // widest line × total height: the preferred size
    Rect bounds;  // where the text sits in the box after alignment
    bool wordsCut = false;  // a word of a spaced script was cut for want of width

    int CharCount() const { return int(chars.size()); }
    // The caret position (0..CharCount()) nearest to `p`, for taps in a text field.
    int CaretIndexAt(Vec2 p) const;
    // A thin rectangle before character `index` (after the last one for CharCount()).
    Rect CaretRect(int index) const;
};

struct TextDrawOptions {
    Color tint = Color::White();          // multiplies everything (the label's alpha fades it)
    int visibleCharacters = -1;           // letter-by-letter appearing: only the first N; -1 all
    std::span<const Color> charColors;    // per character (by charIndex), multiplied; may be shorter
    std::span<const Vec2> charOffsets;    // per character, added to its position (jitter)
    bool marksBehind = false;             // <mark> quads go over the text unless asked otherwise
};

class TextSystem {
public:
    explicit TextSystem(FontTable fonts);
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    // The process's text system; fonts are discovered on first use.
    static TextSystem& Shared();

    const FontTable& Fonts() const;

    // Cached: the same text, style and box give back the same layout. box.x <= 0 (or style.wrap
    // false): lines break only at line breaks. box.y only places the text vertically.
    std::shared_ptr<const TextLayout> Layout(std::string_view text, const TextStyle& style, Vec2 box = {});
    // Width without wrapping (or at `width` when > 0) and the height that takes.
    Vec2 PreferredSize(std::string_view text, const TextStyle& style, float width = 0);

    // The largest whole size in [minSize, maxSize] at which the text fits `box` (wrapping at its
    // width when the style wraps) without cutting a word; minSize when nothing fits. For labels
    // that shrink to fit.
    float FitSize(std::string_view text, const TextStyle& style, Vec2 box, float minSize, float maxSize);

    // Draws a layout placed by `transform` (layout coordinates to the device's coordinates). Glyphs
    // are rasterized for the pixels they cover (window scale × transform scale, in eighths).
    void Draw(RenderDevice& device, const TextLayout& layout, const Affine2& transform,
              const TextDrawOptions& options = {});
    void DrawAt(RenderDevice& device, const TextLayout& layout, Vec2 topLeft, Color tint = Color::White());

    // A colour emoji (first code point of `emoji`) as a picture about `pixels` high, for generated
    // art. Empty when the emoji face is missing or lacks it.
    Image RenderEmoji(std::string_view emoji, int pixels);
    // One glyph of `font` at `size`, white with alpha, padded by a clear pixel (tests, art).
    Image RenderGlyph(std::uint32_t codepoint, float size, std::string_view font = {});

    struct Stats {
        int layouts = 0;    // computed
        int cacheHits = 0;
        int glyphs = 0;     // distinct glyphs known
        int rasterized = 0; // of those, drawn into the atlas
        int atlasPages = 0;
    };
    Stats GetStats() const;
    void ClearLayoutCache();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine

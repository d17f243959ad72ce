/*
 * Lays out styled text into positioned glyphs, characters, lines and marks, and draws the result
 * as quads from a glyph atlas. Layout looks up an LRU cache and calls Impl::Compute on a miss;
 * PreferredSize and FitSize go through Layout too and so share that cache. A layout stores glyph
 * ids, which are indices into the glyph list in Impl, so it must be drawn by the system that made
 * it. Draw swaps those ids for ones at the pixel size needed, fills the atlas, and only then emits
 * quads. The caret functions at the end work from the finished layout alone.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/render/FontCache.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Text.h"
#include "platform/render/TextChars.h"

namespace engine {
namespace {

// Counted in layouts, not bytes; past this the least recently used one is dropped.
constexpr std::size_t kLayoutCacheSize = 4096;

// One character of one face at one whole pixel size. A slot page below zero means it has no place
// in the atlas yet, and rasterized is set only once its pixels are written there.
struct GlyphInfo {
    int face = -1;
    int px = 0;
    std::uint32_t cp = 0;
    text::GlyphMetrics m;
    bool emoji = false;
    bool rasterized = false;
    text::GlyphAtlas::Slot slot;
};

// One character on its way through layout.
struct Item {
    std::uint32_t cp;
    int style;
    int glyph;  // -1: nothing drawn (spaces, breaks)
    float advance;
    // Kept apart from the advance, so that the spacing after the last visible character can be
    // left out of a line's width.
    float cspace;
    int charIndex;
};

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void AppendRaw(std::string& key, const void* p, std::size_t n) { key.append(static_cast<const char*>(p), n); }

}  // namespace

// Glyph entries are appended and not removed, which keeps the ids held by layouts valid;
// references into the vector do not survive a GlyphId call that adds one. The table is declared
// before the font cache because members are built in that order and the cache is constructed from
// the table.
struct TextSystem::Impl {
    explicit Impl(FontTable t) : table(std::move(t)), fonts(table) {}

    FontTable table;
    text::FontCache fonts;
    text::GlyphAtlas atlas;
    std::vector<GlyphInfo> glyphs;
    std::unordered_map<std::uint64_t, int> glyphIds;
    std::unordered_map<std::uint64_t, text::FaceMetrics> faceMetrics;

    using Entry = std::pair<std::string, std::shared_ptr<const TextLayout>>;
    std::list<Entry> lru;
    // The keys are views of the strings inside the list's nodes. List nodes do not move, so a view
    // holds until its entry is removed; an entry must therefore leave this map before it leaves
    // the list.
    std::unordered_map<std::string_view, std::list<Entry>::iterator> cache;
    Stats stats;

    int GlyphId(int face, int px, std::uint32_t cp) {
        // Face, size and code point share 64 bits: face 2 at 36 px with 'A' gives
        // 0x0002002400000041. The size has 16 bits, which holds because callers clamp it to
        // 1..1000.
        const std::uint64_t key = (std::uint64_t(std::uint16_t(face)) << 48) | (std::uint64_t(px) << 32) | cp;
        if (auto it = glyphIds.find(key); it != glyphIds.end()) return it->second;
        GlyphInfo g;
        g.face = face;
        g.px = px;
        g.cp = cp;
        g.m = fonts.Glyph(face, px, cp);
        g.emoji = fonts.IsColorFace(face);
        glyphs.push_back(g);
        const int id = int(glyphs.size()) - 1;
        glyphIds.emplace(key, id);
        return id;
    }

    text::FaceMetrics Metrics(int face, int px) {
        const std::uint64_t key = (std::uint64_t(std::uint32_t(face)) << 32) | std::uint32_t(px);
        if (auto it = faceMetrics.find(key); it != faceMetrics.end()) return it->second;
        auto m = fonts.Metrics(face, px);
        faceMetrics.emplace(key, m);
        return m;
    }

    std::shared_ptr<const TextLayout> Compute(std::string_view source, const TextStyle& style, Vec2 box);
    // Makes sure the glyph has its place in the atlas (and its pixels when `pixels`).
    void Prepare(GlyphInfo& g, bool pixels) {
        if (g.slot.page < 0) {
            // The extra 2 leaves a clear pixel on each side of the ink, matching the padded
            // rectangles that Compute and Draw build.
            const int w = int(std::ceil(g.m.maxx - g.m.minx)) + 2, h = int(std::ceil(g.m.maxy - g.m.miny)) + 2;
            g.slot = atlas.Allocate(w, h);
        }
        // Kept separate from allocation: a glyph first placed for a headless device still gets its
        // pixels when a real one draws it.
        if (pixels && !g.rasterized && g.slot.page >= 0) {
            Image bmp = fonts.Render(g.face, g.px, g.cp);
            atlas.Write(g.slot, bmp);
            g.rasterized = true;
            ++stats.rasterized;
        }
    }
};

TextSystem::TextSystem(FontTable fonts) : _impl(std::make_unique<Impl>(std::move(fonts))) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
TextSystem::~TextSystem() = default;

TextSystem& TextSystem::Shared() {
    static TextSystem shared(FontTable::Discover());
    return shared;
}

const FontTable& TextSystem::Fonts() const { return _impl->table; }

std::shared_ptr<const TextLayout> TextSystem::Layout(std::string_view text, const TextStyle& style, Vec2 box) {
    // Without wrapping, a negative width means the same as none, so both share one cache entry.
    if (!style.wrap) box.x = std::max(box.x, 0.0f);
    std::string key;
    key.reserve(text.size() + style.font.size() + 64);
    key.append(text);
    key.push_back('\0');
    key.append(style.font);
    key.push_back('\0');
    // Each style field that Compute reads has to be in the key, or two different styles would
    // share a layout; a new field in TextStyle must be added here or to the flags. The floats are
    // compared by their bytes.
    const float nums[] = {style.size, style.color.r, style.color.g, style.color.b, style.color.a,
                          style.lineSpacing, style.characterSpacing, box.x, box.y};
    AppendRaw(key, nums, sizeof nums);
    const char flags[] = {char(style.align), char(style.verticalAlign), char(style.wrap), char(style.richText)};
    AppendRaw(key, flags, sizeof flags);

    Impl& im = *_impl;
    if (auto it = im.cache.find(key); it != im.cache.end()) {
        // Moves the entry to the front without copying it, and the iterator stored in the map
        // stays valid.
        im.lru.splice(im.lru.begin(), im.lru, it->second);
        ++im.stats.cacheHits;
        return it->second->second;
    }
    auto layout = im.Compute(text, style, box);
    ++im.stats.layouts;
    im.lru.emplace_front(std::move(key), layout);
    // The view must be taken from the string in the list node, since the local key has been moved
    // from.
    im.cache.emplace(im.lru.front().first, im.lru.begin());
    // One insertion can exceed the limit by one at most, so a single removal is enough. The map
    // entry goes first, while the string it views still exists.
    if (im.lru.size() > kLayoutCacheSize) {
        im.cache.erase(im.lru.back().first);
        im.lru.pop_back();
    }
    return layout;
}

Vec2 TextSystem::PreferredSize(std::string_view text, const TextStyle& style, float width) {
    return Layout(text, style, {std::max(width, 0.0f), 0})->size;
}

// Binary search over whole sizes, on the assumption that once a size does not fit, no larger one
// does. The bounds round inward, so 12.2 to 20.9 searches 13 to 20, and a maximum below the
// minimum leaves just the minimum. The probes are laid out with no height, so their cache entries
// serve boxes of different heights.
float TextSystem::FitSize(std::string_view text, const TextStyle& style, Vec2 box, float minSize, float maxSize) {
    int lo = std::max(1, int(std::ceil(minSize))), hi = std::max(lo, int(std::floor(maxSize)));
    TextStyle s = style;
    auto fits = [&](int size) {
        s.size = float(size);
        auto l = Layout(text, s, {box.x, 0});
        // A size that has to cut a word in two does not fit: a smaller one may keep it whole.
        return l->size.y <= box.y + 0.01f && (box.x <= 0 || l->size.x <= box.x + 0.01f) && !l->wordsCut;
    };
    if (!fits(lo)) return float(lo);
    while (lo < hi) {
        // Rounding up is what ends the loop: with lo 13 and hi 14, mid is 14, so either lo rises
        // or hi falls. Rounding down would give 13 forever.
        const int mid = (lo + hi + 1) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid - 1;
    }
    return float(lo);
}

// Works in passes: parse the tags, turn characters into items with advances, choose line ranges,
// measure the lines, then place everything. Placement needs its own pass because, without a box
// width, alignment depends on the widest line. One item is pushed per entry of L.chars, so an
// index means the same character in both.
std::shared_ptr<const TextLayout> TextSystem::Impl::Compute(std::string_view source, const TextStyle& style, Vec2 box) {
    auto out = std::make_shared<TextLayout>();
    TextLayout& L = *out;
    L.box = box;

    text::RunStyle base;
    base.family = table.FamilyOrDefault(style.font);
    base.size = std::clamp(style.size, 1.0f, 1000.0f);
    base.color = style.color;
    base.cspace = style.characterSpacing * base.size;
    base.align = style.align;
    text::RichText rich = text::ParseRichText(source, base, style.richText,
                                              [this](std::string_view n) { return table.FindFamily(n); });
    L.text = std::move(rich.plain);

    // Characters and their glyphs.
    std::vector<Item> items;
    items.reserve(rich.chars.size());
    L.chars.reserve(rich.chars.size());
    for (const text::StyledChar& c : rich.chars) {
        if (text::IsZeroWidth(c.codepoint) && !L.chars.empty()) {
            // Folds the mark into the character before it: a 4-byte thumb followed by a 4-byte
            // skin tone becomes one character of 8 bytes, so the caret cannot land between them.
            L.chars.back().byteLength = c.byteOffset + c.byteLength - L.chars.back().byteOffset;
            continue;
        }
        const text::RunStyle& rs = rich.styles[c.style];
        const int px = std::clamp(int(std::lround(rs.size)), 1, 1000);
        Item it{c.codepoint, c.style, -1, 0, rs.cspace, int(L.chars.size())};
        // A zero-width character gets here only at the very start of the text, with nothing to
        // join; it keeps an entry but takes no room.
        if (c.codepoint == '\n' || text::IsZeroWidth(c.codepoint)) {
            it.cspace = 0;
        } else if (c.codepoint == '\t') {
            int face = fonts.FaceFor(rs.family, ' ');
            // A tab is a fixed four spaces wide and does not align to stops.
            it.advance = glyphs[GlyphId(face, px, ' ')].m.advance * 4;
        } else {
            const int face = fonts.FaceFor(rs.family, c.codepoint);
            const int id = GlyphId(face, px, c.codepoint);
            it.advance = glyphs[id].m.advance;
            // The no-break space needs its own test because IsSpace leaves it out. Glyphs without
            // ink also stay at -1, so they use no atlas space.
            if (!text::IsSpace(c.codepoint) && c.codepoint != 0xA0 && glyphs[id].m.maxx > glyphs[id].m.minx) it.glyph = id;
        }
        TextLayout::Char ch;
        ch.byteOffset = c.byteOffset;
        ch.byteLength = c.byteLength;
        ch.codepoint = c.codepoint;
        L.chars.push_back(ch);
        items.push_back(it);
    }

    // Lines: greedy, breaking at the last opportunity before the width runs out.
    const bool wrap = style.wrap && box.x > 0;
    // The slack of 0.01 keeps text from wrapping through float rounding when its box is exactly
    // its measured width.
    const float maxWidth = wrap ? box.x + 0.01f : std::numeric_limits<float>::infinity();
    // For "ab\ncd" the first range is {0, 2, 3}: the break at 2 is not measured but still belongs
    // to the line. A wrapped line has next equal to end.
    struct Range {
        int begin, end;  // items; end excludes a consumed line break
        int next;
    };
    std::vector<Range> ranges;
    {
        const int n = int(items.size());
        int lineStart = 0, lastBreak = -1;
        bool wrapped = false;  // the last line ended by wrapping, not by a line break
        float x = 0;
        for (int i = 0; i < n; ++i) {
            const Item& it = items[i];
            if (it.cp == '\n') {
                ranges.push_back({lineStart, i, i + 1});
                wrapped = false;
                lineStart = i + 1;
                lastBreak = -1;
                x = 0;
                continue;
            }
            // Noted before the width test, so that a break right before the overflowing character
            // can be used.
            if (i > lineStart && text::CanBreakBetween(items[i - 1].cp, it.cp)) lastBreak = i;
            // Spaces do not trigger a wrap; they hang past the edge. Requiring i > lineStart puts
            // at least one character on each wrapped line, so the loop advances even in a box
            // narrower than a glyph. With advances of 10 and a width of 45, "ab cd" overflows at
            // 'd' (40 + 10) and breaks at the 'c' noted earlier.
            if (wrap && i > lineStart && !text::IsSpace(it.cp) && x + it.advance > maxWidth) {
                int breakAt = lastBreak > lineStart ? lastBreak : i;
                // With advances of 10 and a width of 45, "word!" overflows at '!'. That may not
                // start a line, so the cut steps back to 'd' and gives "wor" and "d!", which also
                // sets wordsCut.
                if (lastBreak <= lineStart) {
                    // No opportunity on the line: cut the word, still keeping closing marks off the
                    // start; when the line is too short for that, they hang past its end.
                    while (breakAt > lineStart + 1 && text::IsNoLineStart(items[breakAt].cp)) --breakAt;
                    if (text::IsNoLineStart(items[breakAt].cp)) {
                        breakAt = i;
                        while (breakAt < n && text::IsNoLineStart(items[breakAt].cp)) ++breakAt;
                    }
                }
                // A cut between two letters of a script that spaces its words splits a word.
                if (lastBreak <= lineStart && breakAt > lineStart && breakAt < n &&
                    !text::IsCjk(items[breakAt - 1].cp) && !text::IsCjk(items[breakAt].cp))
                    L.wordsCut = true;
                ranges.push_back({lineStart, breakAt, breakAt});
                wrapped = true;
                lineStart = breakAt;
                lastBreak = -1;
                x = 0;
                i = breakAt - 1;  // lay the rest out again from the new line's start
                continue;
            }
            x += it.advance + it.cspace;
        }
        // A final line break, or empty text, leaves an empty last line that needs its own range,
        // so there is at least one line. After a wrap whose hanging marks used up the text there
        // is nothing left, and no empty line is added.
        if (lineStart < n || !wrapped) ranges.push_back({lineStart, n, n});
    }

    // Place lines and characters.
    float y = 0, widest = 0;
    // Styles are indexed even when there are no characters, so the parsed text must hold at least
    // one style.
    const int lastStyle = items.empty() ? 0 : items.back().style;
    for (std::size_t li = 0; li < ranges.size(); ++li) {
        const Range& r = ranges[li];
        TextLayout::Line line;
        line.firstChar = r.begin;
        line.endChar = r.next;
        float asc = 0, desc = 0;
        auto takeMetrics = [&](int styleIndex) {
            const text::RunStyle& rs = rich.styles[styleIndex];
            // Measures the family's primary face, not the face that supplied the glyph, so a
            // fallback character does not change the line's height.
            auto m = Metrics(fonts.PrimaryFace(rs.family), std::clamp(int(std::lround(rs.size)), 1, 1000));
            asc = std::max(asc, m.ascent);
            desc = std::max(desc, m.descent);
        };
        for (int i = r.begin; i < r.end; ++i) takeMetrics(items[i].style);
        // An empty line takes its height from the style of its own line break, or from the last
        // character's style when it ends the text.
        if (r.begin == r.end) takeMetrics(r.next > r.end ? items[r.end].style : lastStyle);
        line.top = y;
        line.baseline = y + asc;
        line.height = asc + desc;
        // Width up to the last non-space character.
        float x = 0, width = 0;
        for (int i = r.begin; i < r.end; ++i) {
            x += items[i].advance;
            if (!text::IsSpace(items[i].cp)) width = x;
            x += items[i].cspace;
        }
        line.width = width;
        widest = std::max(widest, width);
        L.lines.push_back(line);
        y += line.height;
        // Spacing goes between lines only and is scaled by the base size, not by sizes set in
        // tags: 0.2 em at 36 adds 7.2, so three lines of 40 total 134.4.
        if (li + 1 < ranges.size()) y += style.lineSpacing * base.size;
    }
    const float total = y;
    // Without a box width, lines are centred or right-aligned against the widest one.
    const float alignWidth = box.x > 0 ? box.x : widest;
    float offsetY = 0;
    // Goes negative when the text is taller than its box, so the overflow is shared: a total of
    // 140 in a box of 100 starts at -20.
    if (box.y > 0 && style.verticalAlign == TextVerticalAlign::Middle) offsetY = (box.y - total) / 2;
    if (box.y > 0 && style.verticalAlign == TextVerticalAlign::Bottom) offsetY = box.y - total;
    L.size = {widest, total};

    float minLeft = std::numeric_limits<float>::infinity();
    for (std::size_t li = 0; li < ranges.size(); ++li) {
        const Range& r = ranges[li];
        TextLayout::Line& line = L.lines[li];
        // The first character decides for the whole line; an empty line follows its line break, or
        // failing that the last style.
        const TextAlign align = r.begin < r.end ? rich.styles[items[r.begin].style].align
                                : r.next > r.end ? rich.styles[items[r.end].style].align
                                                 : (items.empty() ? style.align : rich.styles[lastStyle].align);
        line.left = align == TextAlign::Left ? 0 : align == TextAlign::Center ? (alignWidth - line.width) / 2
                                                                              : alignWidth - line.width;
        line.top += offsetY;
        line.baseline += offsetY;
        minLeft = std::min(minLeft, line.left);
        float x = line.left;
        // Runs to next, not end, so the line break gets a box too, with no width, at the end of
        // its line. The caret functions use it.
        for (int i = r.begin; i < r.next; ++i) {
            const Item& it = items[i];
            TextLayout::Char& ch = L.chars[it.charIndex];
            ch.line = int(li);
            ch.box = {x, line.top, it.advance, line.height};
            if (it.glyph >= 0) {
                const GlyphInfo& g = glyphs[it.glyph];
                const text::RunStyle& rs = rich.styles[it.style];
                TextLayout::Glyph q;
                // Metrics count upward from the baseline while y runs down, hence the subtraction:
                // with the baseline at 40 and maxy 25, the padded top is 14. Draw undoes this same
                // one-unit padding, so the two must change together.
                q.rect = {x + g.m.minx - 1, line.baseline - rs.voffset - g.m.maxy - 1, g.m.maxx - g.m.minx + 2,
                          g.m.maxy - g.m.miny + 2};
                q.color = rs.color;
                q.glyph = it.glyph;
                q.charIndex = it.charIndex;
                q.emoji = g.emoji;
                L.glyphs.push_back(q);
            }
            x += it.advance + it.cspace;
        }
        // Highlighter marks: one rectangle per run of the same colour on the line.
        for (int i = r.begin; i < r.end;) {
            const auto& mark = rich.styles[items[i].style].mark;
            if (!mark) {
                ++i;
                continue;
            }
            int j = i;
            float top = std::numeric_limits<float>::infinity(), bottom = -top;
            while (j < r.end && rich.styles[items[j].style].mark == mark) {
                const text::RunStyle& rs = rich.styles[items[j].style];
                auto m = Metrics(fonts.PrimaryFace(rs.family), std::clamp(int(std::lround(rs.size)), 1, 1000));
                // A run may mix sizes and raised text, so the rectangle covers the highest ascent
                // and the lowest descent in it.
                top = std::min(top, line.baseline - rs.voffset - m.ascent);
                bottom = std::max(bottom, line.baseline - rs.voffset + m.descent);
                ++j;
            }
            const Rect& a = L.chars[items[i].charIndex].box;
            const Rect& b = L.chars[items[j - 1].charIndex].box;
            L.marks.push_back({items[i].charIndex, items[j - 1].charIndex + 1, *mark,
                               {a.x, top, b.x + b.width - a.x, bottom - top}});
            i = j;
        }
    }
    if (L.lines.empty() || !std::isfinite(minLeft)) minLeft = 0;
    L.bounds = {minLeft, offsetY, widest, total};
    return out;
}

void TextSystem::DrawAt(RenderDevice& device, const TextLayout& layout, Vec2 topLeft, Color tint) {
    Affine2 t;
    t.tx = topLeft.x;
    t.ty = topLeft.y;
    Draw(device, layout, t, {.tint = tint});
}

void TextSystem::Draw(RenderDevice& device, const TextLayout& layout, const Affine2& transform,
                      const TextDrawOptions& o) {
    Impl& im = *_impl;
    const bool pixels = !device.IsHeadless();
    // Counts entries of chars, so spaces and line breaks use up visible characters as well.
    const int visible = o.visibleCharacters < 0 ? layout.CharCount() : std::min(o.visibleCharacters, layout.CharCount());
    if (visible == 0 || o.tint.a <= 0) return;
    // Glyphs are rasterized at the size they cover in pixels, so text stays sharp in a window of any
    // size; the layout keeps its design-size metrics. The transform's scale comes in eighths, so
    // that a label zooming in does not make a bitmap for every frame.
    float rasterScale = 1;
    // A bound render target is taken at one pixel per unit, with no window scale or offset.
    const float viewScale = device.RenderTarget() ? 1.0f : device.ScreenViewport().scale;
    const Vec2 viewOrigin = device.RenderTarget() ? Vec2{} : Vec2{float(device.ScreenViewport().pixels.x),
                                                                  float(device.ScreenViewport().pixels.y)};
    if (pixels && viewScale > 0) {
        const float det = std::abs(transform.a * transform.d - transform.b * transform.c);
        // The root of the determinant is the transform's mean scale. At 1.3 it rounds to 10
        // eighths, or 1.25; with a window scale of 1.5 that makes 1.875, and a 36 px glyph is
        // rasterized at 68 px.
        rasterScale = std::clamp(viewScale * std::max(std::round(std::sqrt(det) * 8), 1.0f) / 8, 0.125f, 8.0f);
    }
    // Unrotated text has its bitmaps put on whole pixels: no filtering blur.
    const bool snap = pixels && viewScale > 0 && transform.b == 0 && transform.c == 0 && transform.a > 0 && transform.d > 0;
    auto RasterGlyph = [&](int glyph, float scale) {
        const GlyphInfo& g = im.glyphs[glyph];
        const int px = std::clamp(int(std::lround(g.px * scale)), 1, 1000);
        // May append to the glyph list, so references into that list must be taken after this
        // call, as the drawing loop does.
        return px == g.px ? glyph : im.GlyphId(g.face, px, g.cp);
    };
    // The atlas is filled for the visible glyphs before the first quad. The loop below fetches a
    // page's texture only when the page changes, so a glyph written in between could be missing
    // from it.
    for (const auto& q : layout.glyphs)
        if (q.charIndex < visible && q.glyph >= 0 && q.glyph < int(im.glyphs.size())) {
            const int id = rasterScale == 1.0f ? q.glyph : RasterGlyph(q.glyph, rasterScale);
            im.Prepare(im.glyphs[id], pixels);
        }

    auto drawMarks = [&] {
        for (const auto& m : layout.marks) {
            if (m.firstChar >= visible) continue;
            Rect r = m.rect;
            // Only part of the mark is showing: its right edge moves back to the last visible
            // character.
            if (m.endChar > visible) {
                const Rect& last = layout.chars[visible - 1].box;
                r.width = last.x + last.width - r.x;
            }
            device.DrawQuad(nullptr, transform, r, {}, Mul(m.color, o.tint));
        }
    };
    if (o.marksBehind) drawMarks();
    int page = -1;
    const Texture* tex = nullptr;
    for (const auto& q : layout.glyphs) {
        if (q.charIndex >= visible || q.glyph < 0 || q.glyph >= int(im.glyphs.size())) continue;
        const int id = rasterScale == 1.0f ? q.glyph : RasterGlyph(q.glyph, rasterScale);
        const GlyphInfo& g = im.glyphs[id];
        if (g.slot.page < 0) continue;
        if (g.slot.page != page) {
            page = g.slot.page;
            tex = im.atlas.PageTexture(device, page);
        }
        if (!tex) continue;
        // Emoji bitmaps carry their own colours, so the text colour gives them only its alpha.
        // Per-character colours and the tint still apply.
        Color c = q.emoji ? Color{1, 1, 1, q.color.a} : q.color;
        if (q.charIndex < int(o.charColors.size())) c = Mul(c, o.charColors[q.charIndex]);
        c = Mul(c, o.tint);
        if (c.a <= 0) continue;
        Rect r = q.rect;
        if (id != q.glyph) {
            // The same pen position and baseline; the finer (or coarser) bitmap's own ink box.
            const GlyphInfo& base = im.glyphs[q.glyph];
            // Recovers the pen and baseline from the padded rectangle, then scales the new
            // bitmap's box back to layout units. At a raster scale of 2, ink 40 px wide plus
            // padding is 42 px, or 21 units.
            const float penX = q.rect.x + 1 - base.m.minx, baseY = q.rect.y + 1 + base.m.maxy, k = 1 / rasterScale;
            r = {penX + (g.m.minx - 1) * k, baseY - (g.m.maxy + 1) * k, (g.m.maxx - g.m.minx + 2) * k,
                 (g.m.maxy - g.m.miny + 2) * k};
        }
        // Added before snapping, so moved characters land on whole pixels too.
        if (q.charIndex < int(o.charOffsets.size())) {
            r.x += o.charOffsets[q.charIndex].x;
            r.y += o.charOffsets[q.charIndex].y;
        }
        if (snap) {
            // Finds where the corner falls in window pixels and shifts the quad by the rounding
            // error, converted back to layout units: at a view scale of 2 and no zoom, 10.6 goes
            // to 11 and moves the quad by 0.2.
            const Vec2 p = transform.Apply({r.x, r.y});
            const float px = viewOrigin.x + p.x * viewScale, py = viewOrigin.y + p.y * viewScale;
            r.x += (std::round(px) - px) / (viewScale * transform.a);
            r.y += (std::round(py) - py) / (viewScale * transform.d);
        }
        device.DrawQuad(tex, transform, r, tex->UvOf(g.slot.rect), c);
    }
    if (!o.marksBehind) drawMarks();
}

Image TextSystem::RenderEmoji(std::string_view emoji, int pixels) {
    Impl& im = *_impl;
    const int face = im.table.EmojiFace();
    if (face < 0 || emoji.empty() || pixels <= 0) return Image();
    std::size_t i = 0;
    const std::uint32_t cp = text::DecodeUtf8(emoji, i);
    // Gives up when font lookup would draw this character from some other face.
    if (im.fonts.FaceFor(0, cp) != face) return Image();
    Image padded = im.fonts.Render(face, pixels, cp);
    // Two pixels or less is padding alone, with no picture inside to crop.
    if (padded.Width() <= 2) return Image();
    return padded.SubImage({1, 1, padded.Width() - 2, padded.Height() - 2});
}

// Renders directly from the fonts, so neither the atlas nor the statistics change.
Image TextSystem::RenderGlyph(std::uint32_t codepoint, float size, std::string_view font) {
    Impl& im = *_impl;
    const int face = im.fonts.FaceFor(im.table.FamilyOrDefault(font), codepoint);
    return im.fonts.Render(face, std::clamp(int(std::lround(size)), 1, 1000), codepoint);
}

TextSystem::Stats TextSystem::GetStats() const {
    Stats s = _impl->stats;
    // The same character at two pixel sizes counts twice, and blank ones such as spaces count too.
    s.glyphs = int(_impl->glyphs.size());
    s.atlasPages = _impl->atlas.Pages();
    return s;
}

// The map goes first because its keys view strings owned by the list. Layouts still held by
// callers stay alive, and glyphs and atlas pages are kept.
void TextSystem::ClearLayoutCache() {
    _impl->cache.clear();
    _impl->lru.clear();
}

int TextLayout::CaretIndexAt(Vec2 p) const {
    if (chars.empty() || lines.empty()) return 0;
    // The line under the point (clamped to the first and last), then the nearest boundary on it.
    int li = 0;
    // Takes the last line whose top is at or above the point, so a point above the text gives the
    // first line and one below gives the last.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (p.y >= lines[i].top) li = int(i);
    const Line& line = lines[li];
    int best = line.firstChar;
    float bestDist = std::numeric_limits<float>::infinity();
    int end = line.endChar;
    // A line ending in a break or wrapped: the caret may not go past its last character.
    const bool lastLine = li + 1 == int(lines.size());
    for (int i = line.firstChar; i <= end; ++i) {
        // In "ab\ncd" a tap far to the right of the first line gives 2, before the break; index 3
        // would show the caret on the next line.
        if (i == end && !lastLine) break;
        float x = i < int(chars.size()) ? chars[i].box.x : chars.back().box.x + chars.back().box.width;
        if (i == end && i > 0 && i <= int(chars.size())) x = chars[i - 1].box.x + chars[i - 1].box.width;
        float d = std::abs(p.x - x);
        // Strictly less, so a tap midway between two boundaries goes to the earlier one.
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

Rect TextLayout::CaretRect(int index) const {
    // A layout that was not computed has no lines; computed ones have at least one.
    if (lines.empty()) return {0, 0, 2, 0};
    index = std::clamp(index, 0, CharCount());
    if (index < CharCount()) {
        const Char& c = chars[index];
        return {c.box.x - 1, c.box.y, 2, c.box.height};
    }
    // Empty text still has one line, which supplies the caret's height and aligned position.
    if (chars.empty()) return {lines[0].left - 1, lines[0].top, 2, lines[0].height};
    const Char& c = chars.back();
    // After a final line break the caret belongs on the empty last line, not at the end of the
    // line the break closes.
    if (c.codepoint == '\n') {
        const Line& l = lines.back();
        return {l.left - 1, l.top, 2, l.height};
    }
    return {c.box.x + c.box.width - 1, c.box.y, 2, c.box.height};
}

}  // namespace engine

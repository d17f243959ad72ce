/*
 * Packs glyph bitmaps onto shared pages and brings a page's texture up to date when it is asked
 * for. Allocate() reserves a slot, Write() copies the bitmap into the page's pixels and grows its
 * dirty rectangle, and PageTexture() uploads that rectangle. The pixels stay in memory, so a page
 * can be rebuilt for another device.
 */
#include "platform/render/GlyphAtlas.h"

#include <algorithm>

#include "platform/render/RenderDevice.h"

namespace engine::text {
namespace {

RectI Union(RectI a, RectI b) {
    // An empty rectangle adds nothing, so the first write to an untouched page does not stretch
    // the dirty area to the origin.
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Image& GlyphAtlas::Pixels(Page& p) {
    if (p.pixels.Empty()) p.pixels = Image(p.width, p.height);
    return p.pixels;
}

// A shelf takes bitmaps from three quarters of its height up to its full height: one of 20 accepts
// 15 to 20, while 14 goes elsewhere to save space.
std::optional<RectI> GlyphAtlas::Place(Page& p, int w, int h) {
    // A shelf of about this height with room left; else a new shelf below.
    for (Shelf& s : p.shelves)
        if (h <= s.height && h * 4 >= s.height * 3 && s.x + w <= p.width) {
            RectI r{s.x, s.y, w, h};
            s.x += w;
            return r;
        }
    if (p.nextY + h > p.height || w > p.width) return std::nullopt;
    p.shelves.push_back({p.nextY, h, w});
    RectI r{0, p.nextY, w, h};
    p.nextY += h;
    return r;
}

GlyphAtlas::Slot GlyphAtlas::Allocate(int w, int h) {
    if (w <= 0 || h <= 0) return {};
    if (w > _pageSize || h > _pageSize) {
        // The page has exactly the bitmap's size, so Place() succeeds and fills it. The size test
        // below keeps later glyphs off such pages.
        _pages.push_back({w, h});
        auto r = Place(_pages.back(), w, h);
        return {int(_pages.size()) - 1, *r};
    }
    for (int i = 0; i < int(_pages.size()); ++i)
        if (_pages[i].width == _pageSize && _pages[i].height == _pageSize)
            if (auto r = Place(_pages[i], w, h)) return {i, *r};
    _pages.push_back({_pageSize, _pageSize});
    auto r = Place(_pages.back(), w, h);
    return {int(_pages.size()) - 1, *r};
}

void GlyphAtlas::Write(const Slot& slot, const Image& bitmap) {
    if (slot.page < 0 || bitmap.Empty()) return;
    Page& p = _pages[slot.page];
    Pixels(p).Blit(bitmap, slot.rect.x, slot.rect.y);
    p.dirty = Union(p.dirty, {slot.rect.x, slot.rect.y, std::min(bitmap.Width(), slot.rect.width),
                              std::min(bitmap.Height(), slot.rect.height)});
}

const Texture* GlyphAtlas::PageTexture(RenderDevice& device, int page) {
    if (page < 0 || page >= int(_pages.size())) return nullptr;
    Page& p = _pages[page];
    // A new texture receives the whole page, so nothing is left dirty after it.
    if (!p.texture || p.device != device.Id() || !p.texture->Alive()) {
        // Real devices get the page cleared, so that filtering at a glyph's edge reads clear pixels.
        p.texture = device.IsHeadless() && p.pixels.Empty() ? device.CreateTexture(p.width, p.height)
                                                            : device.CreateTexture(Pixels(p));
        p.device = device.Id();
        p.dirty = {};
    } else if (!p.dirty.Empty()) {
        const Image& px = Pixels(p);
        // Points at the first dirty pixel but passes the pitch of the full page, so each step down
        // lands on the next page row.
        p.texture->Update(px.Row(p.dirty.y) + p.dirty.x * 4, px.Pitch(), p.dirty);
        p.dirty = {};
    }
    return p.texture.get();
}

}  // namespace engine::text

#pragma once
// Glyph bitmaps packed on shared pages (shelf packing), kept in memory and uploaded to whichever
// device draws them: a page becomes one texture, so a screenful of text is a few draw calls.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/Image.h"
#include "platform/render/Texture.h"

namespace engine {
class RenderDevice;
}

namespace engine::text {

class GlyphAtlas {
public:
    explicit GlyphAtlas(int pageSize = 1024) : _pageSize(pageSize) {}

    struct Slot {
        int page = -1;
        RectI rect;
    };
    // Room for a w×h bitmap; a bitmap larger than a page gets a page of its own.
    Slot Allocate(int w, int h);
    void Write(const Slot& slot, const Image& bitmap);
    // The page as a texture of `device`, with everything written so far uploaded.
    const Texture* PageTexture(RenderDevice& device, int page);
    IntSize PageSize(int page) const { return {_pages[page].width, _pages[page].height}; }
    int Pages() const { return int(_pages.size()); }
    // The page's pixels (tests, debugging).
    const Image& PageImage(int page) { return Pixels(_pages[page]); }

private:
    struct Shelf {
        int y, height, x;
    };
    struct Page {
        int width, height;
        Image pixels;  // allocated on first write
        std::vector<Shelf> shelves;
        int nextY = 0;
        TexturePtr texture;
        std::uint64_t device = 0;
        RectI dirty;
    };
    static Image& Pixels(Page& p);
    std::optional<RectI> Place(Page& p, int w, int h);

    int _pageSize;
    std::vector<Page> _pages;
};

}  // namespace engine::text

#pragma once
// A picture in main memory: 8-bit RGBA, straight (not premultiplied) alpha, top row first.
// The common currency between text rasterizing, generated art, textures and screenshots.
#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace engine {

struct RectI {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool Empty() const { return width <= 0 || height <= 0; }
    constexpr bool operator==(const RectI&) const = default;
};

struct IntSize {
    int width = 0, height = 0;
    constexpr bool operator==(const IntSize&) const = default;
};

class Image {
public:
    Image() = default;
    Image(int width, int height, Color fill = Color::Clear());

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Empty() const { return _width <= 0 || _height <= 0; }
    // Bytes per row; rows are packed.
    int Pitch() const { return _width * 4; }

    std::uint8_t* Data() { return _pixels.data(); }
    const std::uint8_t* Data() const { return _pixels.data(); }
    std::uint8_t* Row(int y) { return _pixels.data() + static_cast<std::size_t>(y) * Pitch(); }
    const std::uint8_t* Row(int y) const { return _pixels.data() + static_cast<std::size_t>(y) * Pitch(); }

    // Packed 0xRRGGBBAA; reads outside answer 0.
    std::uint32_t PixelRGBA(int x, int y) const;
    void SetPixelRGBA(int x, int y, std::uint32_t rgba);
    void Fill(Color c);

    // Copies src into this image at (x, y), clipped to both images; no blending.
    void Blit(const Image& src, int x, int y);
    Image SubImage(RectI r) const;
    // Area-averaged resize in premultiplied space (no dark fringes); used to shrink emoji bitmaps.
    Image Resized(int width, int height) const;

    bool operator==(const Image&) const = default;

private:
    int _width = 0, _height = 0;
    std::vector<std::uint8_t> _pixels;
};

// Colour to 8-bit channels, clamped and rounded.
std::uint8_t ToByte(float v);

}  // namespace engine

/*
 * Holds an RGBA image as four bytes per pixel and offers pixel access, copying, cutting and
 * scaling. Coordinates outside the image are tolerated throughout: single pixels are ignored or
 * read as 0, and Blit() and SubImage() clip. SubImage() is built on Blit(), which overwrites and
 * does not blend.
 */
#include "platform/render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

std::uint8_t ToByte(float v) {
    // Written as a negation so that NaN also gives 0.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

// Negative sizes become 0, and the byte count is computed in size_t so that a large image does not
// overflow int.
Image::Image(int width, int height, Color fill)
    : _width(std::max(width, 0)), _height(std::max(height, 0)),
      _pixels(static_cast<std::size_t>(_width) * _height * 4) {
    // The vector starts out zeroed, which is already clear.
    if (fill != Color::Clear()) Fill(fill);
}

std::uint32_t Image::PixelRGBA(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    const std::uint8_t* p = Row(y) + x * 4;
    // Red is the highest byte: 255, 128, 0, 255 reads as 0xFF8000FF.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void Image::SetPixelRGBA(int x, int y, std::uint32_t rgba) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    std::uint8_t* p = Row(y) + x * 4;
    p[0] = std::uint8_t(rgba >> 24);
    p[1] = std::uint8_t(rgba >> 16);
    p[2] = std::uint8_t(rgba >> 8);
    p[3] = std::uint8_t(rgba);
}

void Image::Fill(Color c) {
    const std::uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (std::size_t i = 0; i < _pixels.size(); i += 4) std::memcpy(&_pixels[i], px, 4);
}

void Image::Blit(const Image& src, int x, int y) {
    // A negative position skips that much of the source: a 10 wide image at x -3 starts at its
    // column 3 and copies at most 7. The rows go through memcpy, so source and destination must
    // not overlap.
    int sx = std::max(0, -x), sy = std::max(0, -y);
    int w = std::min(src._width - sx, _width - (x + sx));
    int h = std::min(src._height - sy, _height - (y + sy));
    if (w <= 0 || h <= 0) return;
    for (int row = 0; row < h; ++row)
        std::memcpy(Row(y + sy + row) + (x + sx) * 4, src.Row(sy + row) + sx * 4, static_cast<std::size_t>(w) * 4);
}

Image Image::SubImage(RectI r) const {
    // The result shrinks to the part inside the image: x -2 with width 5 gives 3 columns.
    int x0 = std::clamp(r.x, 0, _width), y0 = std::clamp(r.y, 0, _height);
    int x1 = std::clamp(r.x + r.width, 0, _width), y1 = std::clamp(r.y + r.height, 0, _height);
    Image out(x1 - x0, y1 - y0);
    out.Blit(*this, -x0, -y0);
    return out;
}

// Each output pixel averages the source area it covers. Going from 3 columns to 2, the first one
// takes column 0 whole and half of column 1.
Image Image::Resized(int width, int height) const {
    Image out(width, height);
    if (out.Empty() || Empty()) return out;
    const double fx = double(_width) / width, fy = double(_height) / height;
    for (int oy = 0; oy < height; ++oy) {
        double y0 = oy * fy, y1 = y0 + fy;
        for (int ox = 0; ox < width; ++ox) {
            double x0 = ox * fx, x1 = x0 + fx;
            double acc[4] = {0, 0, 0, 0}, area = 0;
            for (int sy = int(y0); sy < std::min(int(std::ceil(y1)), _height); ++sy) {
                double wy = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
                for (int sx = int(x0); sx < std::min(int(std::ceil(x1)), _width); ++sx) {
                    double w = wy * (std::min(x1, sx + 1.0) - std::max(x0, double(sx)));
                    const std::uint8_t* p = Row(sy) + sx * 4;
                    // Colour is weighted by alpha, so clear pixels do not darken the edges. Half
                    // opaque white and half clear black gives white with alpha 128.
                    double a = p[3] / 255.0;
                    acc[0] += p[0] * a * w;
                    acc[1] += p[1] * a * w;
                    acc[2] += p[2] * a * w;
                    acc[3] += a * w;
                    area += w;
                }
            }
            std::uint8_t* o = out.Row(oy) + ox * 4;
            // A fully clear area keeps its zero bytes and avoids a division by zero.
            if (acc[3] <= 0 || area <= 0) continue;
            for (int c = 0; c < 3; ++c) o[c] = std::uint8_t(std::clamp(std::lround(acc[c] / acc[3]), 0L, 255L));
            o[3] = std::uint8_t(std::clamp(std::lround(acc[3] / area * 255.0), 0L, 255L));
        }
    }
    return out;
}

}  // namespace engine

#pragma once
// A picture that lives on a render device. Shared by whoever draws it; when the device goes away
// first, the texture stays valid as an object but draws nothing (Alive() turns false).
#include <cstdint>
#include <memory>

#include "platform/render/Image.h"

namespace engine {

enum class TextureFilter { Linear, Nearest };

class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }
    IntSize Size() const { return {_width, _height}; }
    bool IsRenderTarget() const { return _renderTarget; }

    virtual bool Alive() const = 0;
    // Replaces `region` with RGBA rows of `pitch` bytes starting at `rgba` (the region's top left).
    virtual void Update(const std::uint8_t* rgba, int pitch, RectI region) = 0;
    void Update(const Image& image) { Update(image.Data(), image.Pitch(), {0, 0, image.Width(), image.Height()}); }
    virtual void SetFilter(TextureFilter filter) = 0;

    // Normalized coordinates of a pixel rectangle, for quads that show part of an atlas.
    Rect UvOf(RectI pixels) const {
        return {float(pixels.x) / _width, float(pixels.y) / _height, float(pixels.width) / _width,
                float(pixels.height) / _height};
    }

protected:
    Texture(int width, int height, bool renderTarget) : _width(width), _height(height), _renderTarget(renderTarget) {}

private:
    int _width, _height;
    bool _renderTarget;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine

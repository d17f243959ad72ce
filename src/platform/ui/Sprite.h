#pragma once
// A sprite is a rectangle of a texture (usually an atlas page) with a pivot, a 9-slice border and a
// scale from pixels to units. Sprites are registered by name so scene files can refer to them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/render/Texture.h"

namespace engine::ui {

struct Sprite {
    std::string name;
    TexturePtr texture;
    RectI rect;                  // pixels of the texture, y down
    Vec2 pivot{0.5f, 0.5f};      // 0..1 of the rect, y up (0 is the bottom)
    float pixelsPerUnit = 1;     // world sprites: pixels per world unit
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;  // 9-slice, pixels

    Vec2 size() const { return {float(rect.width), float(rect.height)}; }
    bool hasBorder() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }
    // The uv rectangle of the sprite on its texture (uv y down, as the texture).
    Rect uv() const { return texture ? texture->UvOf(rect) : Rect{0, 0, 1, 1}; }
};
using SpritePtr = std::shared_ptr<const Sprite>;

// A sprite field as scene files write it: the sprite's name; resolved through the library.
struct SpriteRef {
    std::string name;
    SpritePtr sprite;

    SpriteRef() = default;
    SpriteRef(SpritePtr s) : name(s ? s->name : std::string()), sprite(std::move(s)) {}  // NOLINT: implicit on purpose
    const Sprite* get() const;  // resolves a name set before the sprite was registered
    const Sprite* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const SpriteRef& o) const { return name == o.name && get() == o.get(); }
};

class SpriteLibrary {
public:
    // Replaces a sprite of the same name.
    static void Add(SpritePtr sprite);
    static SpritePtr Find(std::string_view name);
    static void Remove(std::string_view name);
    static void Clear();
    // Asked when a name is not registered: true when it registered the sprite meanwhile (the baked
    // art loads the atlas holding it). One at a time; null removes it.
    static void SetFallback(std::function<bool(std::string_view name)> fallback);
    // A whole texture as one sprite.
    static SpritePtr Make(std::string name, TexturePtr texture, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 1);
};

}  // namespace engine::ui

/*
 * Keeps a table of sprites by name and resolves references to them on demand. SpriteRef::get asks
 * Find, which tries the table and then the fallback, and the reference keeps what it got.
 */
#include "platform/ui/Sprite.h"

#include <unordered_map>

namespace engine::ui {

namespace {
struct Lib {
    std::unordered_map<std::string, SpritePtr> byName;
    std::function<bool(std::string_view)> fallback;
    // Set while the fallback runs, so a lookup of an unknown name made inside it returns null
    // instead of calling it again.
    bool asking = false;
    unsigned generation = 0;
};
Lib& L() {
    static Lib l;
    return l;
}
}  // namespace

const Sprite* SpriteRef::get() const {
    if (sprite) return sprite.get();
    if (name.empty()) return nullptr;
    // Late resolution: art may be generated after the scene was read.
    auto s = SpriteLibrary::Find(name);
    // Once stored, the sprite is used directly, so replacing that name in the library later does
    // not change this reference.
    if (s) const_cast<SpriteRef*>(this)->sprite = s;
    return s.get();
}

void SpriteLibrary::Add(SpritePtr sprite) {
    if (!sprite) return;
    L().byName[sprite->name] = std::move(sprite);
    ++L().generation;
}

SpritePtr SpriteLibrary::Find(std::string_view name) {
    auto& m = L().byName;
    const std::string key(name);
    auto it = m.find(key);
    if (it != m.end()) return it->second;
    if (!L().fallback || L().asking) return nullptr;
    L().asking = true;
    const bool added = L().fallback(name);
    L().asking = false;
    if (!added) return nullptr;
    // Looked up again because the fallback only reports success; the sprite itself arrives through
    // Add.
    it = m.find(key);
    return it == m.end() ? nullptr : it->second;
}

void SpriteLibrary::Remove(std::string_view name) {
    L().byName.erase(std::string(name));
    ++L().generation;
}

void SpriteLibrary::Clear() { L().byName.clear(); }

void SpriteLibrary::SetFallback(std::function<bool(std::string_view name)> fallback) {
    L().fallback = std::move(fallback);
}

SpritePtr SpriteLibrary::Make(std::string name, TexturePtr texture, Vec2 pivot, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    // The size has to be read before the texture pointer is moved away below.
    if (texture) s->rect = {0, 0, texture->Width(), texture->Height()};
    s->texture = std::move(texture);
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

}  // namespace engine::ui

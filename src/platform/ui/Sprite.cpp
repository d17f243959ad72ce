#include "platform/ui/Sprite.h"

#include <unordered_map>

namespace engine::ui {

namespace {
struct Lib {
    std::unordered_map<std::string, SpritePtr> byName;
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
    auto it = m.find(std::string(name));
    return it == m.end() ? nullptr : it->second;
}

void SpriteLibrary::Clear() { L().byName.clear(); }

SpritePtr SpriteLibrary::Make(std::string name, TexturePtr texture, Vec2 pivot, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    if (texture) s->rect = {0, 0, texture->Width(), texture->Height()};
    s->texture = std::move(texture);
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

}  // namespace engine::ui

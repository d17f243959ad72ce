#pragma once
// Registries the UI system walks instead of the whole scene tree; components join them in OnEnable.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/Object.h"

namespace engine::ui {
class Canvas;
class Camera;
class SpriteRenderer;
class EventSystem;
class Graphic;
}  // namespace engine::ui

namespace engine::ui::internal {

struct Registry {
    std::vector<Canvas*> canvases;
    std::vector<Camera*> cameras;
    std::vector<SpriteRenderer*> sprites;
    std::vector<EventSystem*> eventSystems;
    // Graphics with a colour transition running; the token tells whether they still exist.
    std::vector<std::pair<Graphic*, Weak>> fading;
};
Registry& R();

template <class T>
void Join(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void Leave(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

void StartFading(Graphic* g);

// dynamic_cast answers once per dynamic type and base, then a table lookup: the UI asks "is this
// component a graphic / a layout group / ..." for every component every frame.
template <class T>
T* FastCast(Component* c) {
    constexpr std::ptrdiff_t kNot = PTRDIFF_MIN;
    static std::unordered_map<const std::type_info*, std::ptrdiff_t> cache;
    const std::type_info* ti = &typeid(*c);
    auto it = cache.find(ti);
    if (it == cache.end()) {
        T* t = dynamic_cast<T*>(c);
        it = cache.emplace(ti, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNot).first;
    }
    return it->second == kNot ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + it->second);
}

// The first live (not destroyed) component of type T on g; enabled or not.
template <class T>
T* FastGet(const GameObject& g) {
    for (auto& c : g.components())
        if (!c->IsDestroyed())
            if (T* t = FastCast<T>(c.get())) return t;
    return nullptr;
}

}  // namespace engine::ui::internal

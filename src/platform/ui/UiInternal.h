#pragma once
// Registries the UI system walks instead of the whole scene tree; components join them in OnEnable.
#include <algorithm>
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

}  // namespace engine::ui::internal

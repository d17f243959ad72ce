/*
 * Maps world units to screen points for cameras and computes sprite bounds. Cameras and sprite
 * renderers join shared registries when enabled and leave them when disabled or destroyed. Camera
 * lookup reads its registry afresh on each call, filtering and sorting a copy.
 */
#include "platform/ui/World.h"

#include <algorithm>

#include "platform/ui/UiInternal.h"

namespace engine::ui {

static bool Live(const Component* c) { return c && !c->IsDestroyed() && c->isActiveAndEnabled(); }

float Camera::pixelsPerUnit() const {
    // Size 5 gives 108 screen units per world unit. The fallback of 1 avoids dividing by zero and
    // keeps the transform invertible.
    return orthographicSize > 0 ? 540.0f / orthographicSize : 1.0f;
}

Affine2 Camera::worldToScreen() const {
    float k = pixelsPerUnit();
    Vec3 p = transform().position();
    // The camera's position lands on (960, 540): with k = 108 and the camera at x = 2, world x = 3
    // maps to 744 + 324 = 1068.
    return {k, 0, 0, k, 960 - p.x * k, 540 - p.y * k};
}

Vec2 Camera::WorldToScreenPoint(Vec2 world) const { return worldToScreen().Apply(world); }
Vec2 Camera::ScreenToWorldPoint(Vec2 screen) const { return worldToScreen().Inverse().Apply(screen); }

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : allCameras()) {
        if (c->gameObject().tag == "MainCamera") return c;
        if (!first) first = c;
    }
    // Without a tagged camera, the lowest depth wins; null when none is live.
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : internal::R().cameras)
        if (Live(c)) out.push_back(c);
    // Stable, so equal depths keep registry order.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera::~Camera() { internal::Leave(internal::R().cameras, this); }
void Camera::OnEnable() { internal::Join(internal::R().cameras, this); }
void Camera::OnDisable() { internal::Leave(internal::R().cameras, this); }

Rect SpriteRenderer::localBounds() const {
    const Sprite* s = sprite.get();
    if (!s) return {};
    float ppu = s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 1;
    Vec2 size = s->size() * (1 / ppu);
    // The pivot is a fraction of the size: a 2 x 1 sprite with pivot (0.5, 0.5) starts at (-1,
    // -0.5).
    return {-s->pivot.x * size.x, -s->pivot.y * size.y, size.x, size.y};
}

Rect SpriteRenderer::bounds() const {
    Rect r = localBounds();
    Affine2 m = transform().localToWorld();
    // Rotation can make any corner the extreme one, so all four are transformed.
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
                 m.Apply({r.x + r.width, r.y + r.height})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

SpriteRenderer::~SpriteRenderer() { internal::Leave(internal::R().sprites, this); }
void SpriteRenderer::OnEnable() { internal::Join(internal::R().sprites, this); }
void SpriteRenderer::OnDisable() { internal::Leave(internal::R().sprites, this); }

}  // namespace engine::ui

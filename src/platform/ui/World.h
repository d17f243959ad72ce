#pragma once
// The world side: orthographic cameras and sprites drawn by them in sorting order.
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/Sprite.h"

namespace engine::ui {

enum class CameraClear { SolidColor, DepthOnly, Nothing };

// An orthographic camera at its object's world position. orthographicSize is half the height it
// sees, in world units; by default a world unit is a design unit. Cameras draw in ascending depth.
class Camera : public ComponentT<Camera> {
public:
    float orthographicSize = 540;
    float depth = 0;
    CameraClear clearFlags = CameraClear::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    int cullingMask = -1;  // object layers drawn (bit per GameObject::layer)

    // World (y up) → screen (design units, y up) and back.
    Vec2 WorldToScreenPoint(Vec2 world) const;
    Vec2 ScreenToWorldPoint(Vec2 screen) const;
    Affine2 worldToScreen() const;
    float pixelsPerUnit() const;
    bool Sees(const GameObject& g) const { return (cullingMask >> (g.layer & 31)) & 1; }

    // The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* main();
    // Enabled cameras on active objects, in ascending depth (ties: enable order).
    static std::vector<Camera*> allCameras();

    Camera() = default;
    Camera(const Camera&) = default;
    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;
};

class SpriteRenderer : public ComponentT<SpriteRenderer> {
public:
    SpriteRef sprite;
    Color color = Color::White();
    int sortingOrder = 0;
    bool flipX = false, flipY = false;

    // The sprite's rectangle in local units (pivot at the origin), empty without a sprite.
    Rect localBounds() const;
    // Axis-aligned world bounds.
    Rect bounds() const;

    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer&) = default;
    ~SpriteRenderer() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine::ui

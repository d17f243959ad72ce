#pragma once
// Canvases (where UI is drawn and in which order), canvas groups (alpha and input for a subtree),
// the canvas scaler and the rectangle mask.
#include "platform/Math.h"
#include "platform/Object.h"

namespace engine::ui {

class Camera;

enum class RenderMode {
    Overlay,  // over everything, in screen space
    Camera,   // drawn by `worldCamera` (the main camera when none), sorted with its world sprites
};

// A root canvas lays itself out over the whole screen (1920×1080 design units divided by the
// scaler's factor). A canvas below another one draws inside it, unless `overrideSorting` makes it
// a draw root of its own with its own `sortingOrder`.
class Canvas : public ComponentT<Canvas> {
public:
    RenderMode renderMode = RenderMode::Overlay;
    int sortingOrder = 0;
    bool overrideSorting = false;
    Camera* worldCamera = nullptr;
    float scaleFactor = 1;  // set by a CanvasScaler

    bool isRootCanvas() const;
    // The root canvas above (or this one).
    Canvas* rootCanvas() const;
    // Draws on its own: a root canvas or a nested one with overrideSorting.
    bool isDrawRoot() const { return isRootCanvas() || overrideSorting; }
    // The camera that draws it, null for overlay (and for camera mode without any camera).
    Camera* renderCamera() const;
    // World (y up) to design units (y down) for everything on this canvas.
    Affine2 worldToDesign() const;
    // Places a root canvas over the screen; the UI system calls it every frame.
    void FitToScreen();

    Canvas() = default;
    Canvas(const Canvas&) = default;
    ~Canvas() override;
    void OnEnable() override;
    void OnDisable() override;
};

// Makes the graphics of the canvas on the same object catch the pointer. A canvas without one
// (backgrounds, balloons) is only drawn; a nested canvas with overrideSorting needs its own.
class GraphicRaycaster : public ComponentT<GraphicRaycaster> {};

// Alpha and input for a subtree; groups nest (alpha multiplies) unless ignoreParentGroups.
class CanvasGroup : public ComponentT<CanvasGroup> {
public:
    float alpha = 1;
    bool interactable = true;    // selectables below accept input
    bool blocksRaycasts = true;  // graphics below can be hit by the pointer
    bool ignoreParentGroups = false;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// Chooses the scale factor of the canvas on the same object.
class CanvasScaler : public ComponentT<CanvasScaler> {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;                  // ConstantPixelSize
    Vec2 referenceResolution{1920, 1080};   // ScaleWithScreenSize
    float matchWidthOrHeight = 0;           // 0 width .. 1 height, blended logarithmically

    float ComputeScaleFactor(Vec2 screen) const;
};

// Clips the graphics below it to its rectangle (the viewport of a scroll view).
class RectMask2D : public ComponentT<RectMask2D> {
public:
    Vec2 padding{};  // shrinks the clip rectangle on each side
};

// The UI counts as the "screen": design units, 1920×1080, y up as in the designs.
struct Screen {
    static constexpr float width = 1920, height = 1080;
    // The one y flip between screen space (y up) and the device's design space (y down).
    static constexpr Vec2 ToDesign(Vec2 screen) { return {screen.x, height - screen.y}; }
    static constexpr Vec2 FromDesign(Vec2 design) { return {design.x, height - design.y}; }
    static constexpr Affine2 ScreenToDesignAffine() { return {1, 0, 0, -1, 0, height}; }
};

}  // namespace engine::ui

/*
 * Works out which canvas governs a nested one, which camera draws it, and how a root canvas covers
 * the screen. The answers come from the parent chain on each call, so enabling or disabling an
 * ancestor canvas changes them at once. FitToScreen takes its factor from the scaler before
 * writing the transform, while enabling, disabling and destruction keep the shared canvas list
 * current.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UiInternal.h"
#include "platform/ui/World.h"

namespace engine::ui {

static bool Live(const Component* c) { return c && !c->IsDestroyed() && c->isActiveAndEnabled(); }

bool Canvas::isRootCanvas() const {
    for (GameObject* g = gameObject().parent(); g; g = g->parent())
        if (Live(internal::FastGet<Canvas>(*g))) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // No early exit: the walk runs to the top, so the last live canvas found wins.
    for (GameObject* g = gameObject().parent(); g; g = g->parent())
        if (auto* c = internal::FastGet<Canvas>(*g); Live(c)) root = c;
    return root;
}

Camera* Canvas::renderCamera() const {
    const Canvas* root = rootCanvas();
    // The root's mode decides; a nested canvas's own renderMode has no effect here.
    if (root->renderMode != RenderMode::Camera) return nullptr;
    if (Live(root->worldCamera)) return root->worldCamera;
    return Camera::main();
}

Affine2 Canvas::worldToDesign() const {
    Camera* cam = renderCamera();
    if (!cam) return Screen::ScreenToDesignAffine();
    return Screen::ScreenToDesignAffine() * cam->worldToScreen();
}

void Canvas::FitToScreen() {
    if (!isRootCanvas()) return;
    auto* scaler = gameObject().GetComponent<CanvasScaler>();
    float s = Live(scaler) ? scaler->ComputeScaleFactor({Screen::width, Screen::height}) : 1.0f;
    // Written as a negation so that NaN also becomes 1; s is a divisor below.
    if (!(s > 0)) s = 1;
    scaleFactor = s;
    RectTransform& t = transform();
    t.anchorMin = t.anchorMax = t.pivot = {0.5f, 0.5f};
    // In overlay mode s = 2 gives 960×540 units, which the scale of 2 brings back to 1920×1080.
    t.sizeDelta = {Screen::width / s, Screen::height / s};
    t.localRotation = 0;
    Camera* cam = renderCamera();
    if (!cam) {
        t.localScale = {s, s, 1};
        t.SetPosition(Vec3{Screen::width / 2, Screen::height / 2, 0});
    } else {
        // Fills the camera's view: world units per design unit is 1 / pixelsPerUnit.
        float k = s / cam->pixelsPerUnit();
        t.localScale = {k, k, 1};
        Vec3 p = cam->transform().position();
        t.SetPosition(Vec3{p.x, p.y, 0});
    }
}

Canvas::~Canvas() { internal::Leave(internal::R().canvases, this); }
void Canvas::OnEnable() { internal::Join(internal::R().canvases, this); }
void Canvas::OnDisable() { internal::Leave(internal::R().canvases, this); }

float CanvasScaler::ComputeScaleFactor(Vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // Logarithmic blend, so that halving one side and doubling the other cancel out.
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Screen 1920×1080 against reference 960×1080 with a match of 0.5: lw = 1, lh = 0, result
    // about 1.41.
    return std::exp2(Lerp(lw, lh, m));
}

}  // namespace engine::ui

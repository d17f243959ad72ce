#pragma once
// Measures the safe area of the screen in the units of its canvas: the unsafe bands at the top,
// bottom, left and right, and the canvas units per screen pixel. When it starts it re-fits every
// active SafeAreaAdjuster.
#include "platform/Math.h"
#include "platform/Object.h"

namespace engine::ui {
class Camera;
}

class ScreenHelper : public engine::ComponentT<ScreenHelper> {
  public:
    // An optional orthographic camera sized to the canvas.
    engine::ui::Camera* _camera = nullptr;

    engine::Vec2 canvasScale{};
    float headerHeight = 0;
    float bottomHeightNoAd = 0;
    float leftWidth = 0;
    float rightWidth = 0;

    ScreenHelper() = default;
    ScreenHelper(const ScreenHelper& o) : ComponentT(o), _camera(o._camera) {}

    // No banner space is reserved, so the bottom band is the safe-area band alone.
    float bottomHeight() const { return bottomHeightNoAd; }

    // The cached screen size in pixels, read from the device when unknown.
    static engine::Vec2 DeviceSize();
    // DeviceSize divided by the current screen size, per axis.
    static engine::Vec2 deviceScale();
    // The cached safe area, refreshed when unknown.
    static engine::Rect SafeArea();
    // Reads the device's safe area; when it changed, caches it and the screen size.
    static void UpdateSafeArea();
    // Forgets the cached size and safe area (the application rebuilds its data).
    static void Init();

    // Measures the bands from the canvas and the safe area, then re-fits every adjuster.
    void Measure();

    void Awake() override { UpdateSafeArea(); }
    void Start() override { Measure(); }

    static void Register();

  private:
    static inline engine::Vec2 _Size{};
    static inline engine::Rect _SafeArea{};
    static inline int _measuredAtRebuild = 0;
    // A rebuild of the application forgets the cached size and safe area.
    static void ForgetIfRebuilt();
};

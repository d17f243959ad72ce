#include "app/ScreenHelper.h"

#include "app/DeviceScreen.h"
#include "app/SafeAreaAdjuster.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/World.h"

void ScreenHelper::Register() {
    engine::RegisterComponent<ScreenHelper>("ScreenHelper").Field("_camera", &ScreenHelper::_camera);
}

engine::Vec2 ScreenHelper::DeviceSize() {
    if (_Size == engine::Vec2{}) _Size = DeviceScreen::Size();
    return _Size;
}

engine::Vec2 ScreenHelper::deviceScale() {
    const engine::Vec2 now = DeviceScreen::Size();
    const engine::Vec2 d = DeviceSize();
    return {now.x > 0 ? d.x / now.x : 1, now.y > 0 ? d.y / now.y : 1};
}

engine::Rect ScreenHelper::SafeArea() {
    if (_SafeArea == engine::Rect{}) UpdateSafeArea();
    return _SafeArea;
}

void ScreenHelper::UpdateSafeArea() {
    const DeviceScreen::Info info = DeviceScreen::Current();
    if (info.safeArea == _SafeArea) return;
    _SafeArea = info.safeArea;
    _Size = info.size;
}

void ScreenHelper::Init() {
    _Size = {};
    _SafeArea = {};
}

void ScreenHelper::Measure() {
    // A root canvas is fitted to the screen when it is drawn; fit it now so the first measure
    // sees its real size.
    if (auto* canvas = GetComponent<engine::ui::Canvas>()) canvas->FitToScreen();
    const engine::Vec2 screen = DeviceScreen::Size();
    const engine::Vec2 size = transform().size();
    canvasScale = {screen.x > 0 ? size.x / screen.x : 0, screen.y > 0 ? size.y / screen.y : 0};
    const engine::Rect s = SafeArea();
    leftWidth = s.x * canvasScale.x;
    rightWidth = (screen.x - (s.x + s.width)) * canvasScale.x;
    bottomHeightNoAd = s.y * canvasScale.y;
    headerHeight = (screen.y - (s.y + s.height)) * canvasScale.y;
    SafeAreaAdjuster::OnSizedChanged();
    // World units are design units here, so the camera shows the canvas at one unit per unit.
    if (_camera) _camera->orthographicSize = size.y / 2;
}

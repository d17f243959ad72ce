#include "views/ScreenHelper.h"

#include "app/AppCommon.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/World.h"
#include "views/DeviceScreen.h"
#include "views/SafeAreaAdjuster.h"

namespace {

// The simulated phone's cut-outs drawn over everything, so that on the desktop one sees what the
// adjusters keep clear of. One set at a time, on the first measured canvas that is alive.
engine::Weak g_cutoutsLife;

void ShowCutouts(ScreenHelper& helper) {
    const auto sim = DeviceScreen::simulation();
    if (!sim || *sim == DeviceScreen::Insets{} || g_cutoutsLife.Alive() ||
        !helper.GetComponent<engine::ui::Canvas>())
        return;
    const engine::Vec2 k = helper.canvasScale;
    const float nav = sim->navigationBar * k.y;
    struct Band {
        const char* name;
        engine::Vec2 anchorMin, anchorMax, pivot, size;
    };
    const Band bands[] = {
        {"Notch", {0, 1}, {1, 1}, {0.5f, 1}, {0, helper.headerHeight}},
        {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, helper.bottomHeight() + nav}},
        {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {helper.leftWidth, 0}},
        {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {helper.rightWidth, 0}},
    };
    engine::GameObject* root = engine::GameObject::Create("SimulatedCutouts", &helper.gameObject());
    engine::RectTransform& rt = root->transform();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {};
    auto* canvas = root->AddComponent<engine::ui::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = 32000;
    for (const Band& b : bands) {
        if (b.size.x <= 0 && b.size.y <= 0) continue;
        engine::GameObject* g = engine::GameObject::Create(b.name, root);
        engine::RectTransform& t = g->transform();
        t.anchorMin = b.anchorMin;
        t.anchorMax = b.anchorMax;
        t.pivot = b.pivot;
        t.sizeDelta = b.size;
        auto* image = g->AddComponent<engine::ui::Image>();
        image->color = {0, 0, 0, 0.8f};
        image->raycastTarget = false;
    }
    g_cutoutsLife = root->weak();
}

}  // namespace

void ScreenHelper::Register() {
    engine::RegisterComponent<ScreenHelper>("ScreenHelper").Field("_camera", &ScreenHelper::_camera);
}

void ScreenHelper::ForgetIfRebuilt() {
    if (_measuredAtRebuild == AppCommon::RebuildCount()) return;
    _measuredAtRebuild = AppCommon::RebuildCount();
    Init();
}

engine::Vec2 ScreenHelper::DeviceSize() {
    ForgetIfRebuilt();
    if (_Size == engine::Vec2{}) _Size = DeviceScreen::Size();
    return _Size;
}

engine::Vec2 ScreenHelper::deviceScale() {
    const engine::Vec2 now = DeviceScreen::Size();
    const engine::Vec2 d = DeviceSize();
    return {now.x > 0 ? d.x / now.x : 1, now.y > 0 ? d.y / now.y : 1};
}

engine::Rect ScreenHelper::SafeArea() {
    ForgetIfRebuilt();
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
    ShowCutouts(*this);
    // World units are design units here, so the camera shows the canvas at one unit per unit.
    if (_camera) _camera->orthographicSize = size.y / 2;
}

/*
 * On enable the canvas goes straight to overlay if the scene changer has started; otherwise it
 * draws through the camera while a task waits for that start.
 */
#include "scenes/SceneCanvas.h"

#include "platform/scenefile/Reflect.h"
#include "platform/ui/Canvas.h"
#include "transitions/SceneChanger.h"

void SceneCanvas::OnEnable() {
    // Once on top, enabling again must not send the canvas back to camera mode.
    if (_onTop) return;
    auto* canvas = GetComponent<engine::ui::Canvas>();
    if (!canvas) return;
    if (SceneChanger::HasStarted()) {
        ComeUp();
        return;
    }
    canvas->renderMode = engine::ui::RenderMode::Camera;
    StartTask(WaitForStart());
}

engine::Task SceneCanvas::WaitForStart() {
    co_await engine::WaitUntil{[] { return SceneChanger::HasStarted(); }};
    co_await engine::EndOfFrame{};
    ComeUp();
}

void SceneCanvas::ComeUp() {
    // Fetched again because ComeUp is public and may run without OnEnable.
    auto* canvas = GetComponent<engine::ui::Canvas>();
    if (!canvas) return;
    canvas->renderMode = engine::ui::RenderMode::Overlay;
    canvas->sortingOrder = _sortingOrder;
    _onTop = true;
}

void SceneCanvas::Register() {
    engine::RegisterComponent<SceneCanvas>("SceneCanvas").Field("_sortingOrder", &SceneCanvas::_sortingOrder);
}

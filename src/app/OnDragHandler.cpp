/*
 * Shows a marker at the pointer's position during a drag and hides it on release, converting
 * screen coordinates through the enclosing ScreenHelper.
 */
#include "app/OnDragHandler.h"

#include "app/ScreenHelper.h"
#include "platform/scenefile/Reflect.h"

void OnDragHandler::Register() { engine::RegisterComponent<OnDragHandler>("OnDragHandler"); }

void OnDragHandler::Awake() {
    _pointer = gameObject().Find("Pointer");
    _pointerT = _pointer ? &_pointer->transform() : nullptr;
    _screen = gameObject().GetComponentInParent<ScreenHelper>(true);
}

void OnDragHandler::Follow(const engine::ui::PointerEventData& e) {
    if (!_pointer) Awake();  // a marker added after creation
    if (!_pointer) return;
    _pointer->SetActive(true);
    // Without a ScreenHelper the position is used unscaled.
    const engine::Vec2 scale = _screen ? _screen->canvasScale : engine::Vec2{1, 1};
    _pointerT->SetLocalPosition(engine::Vec3{e.position.x * scale.x, e.position.y * scale.y, 0});
}

void OnDragHandler::Release() {
    // Safe to repeat or call before any marker was found.
    if (_pointer) _pointer->SetActive(false);
}

/*
 * Each press or drag event runs Follow, which places and shows the marker, and each release hides
 * it. Raw pointers are paired with weak handles that are checked before use.
 */
#include "views/OnDragHandler.h"

#include "platform/scenefile/Reflect.h"
#include "views/ScreenHelper.h"

void OnDragHandler::Register() {
    engine::RegisterComponent<OnDragHandler>("OnDragHandler");
}

void OnDragHandler::Awake() {
    _pointer = gameObject().Find("Pointer");
    _pointerLife = _pointer ? _pointer->weak() : engine::Weak();
    _screen = gameObject().GetComponentInParent<ScreenHelper>(true);
    _screenLife = _screen ? _screen->weak() : engine::Weak();
}

void OnDragHandler::Follow(const engine::ui::PointerEventData& e) {
    if (!pointer() || _pointer->IsDestroyed()) Awake();  // a marker added after creation, or a new one
    if (!pointer()) return;
    _pointer->SetActive(true);
    const bool helper = _screen && _screenLife.Alive() && !_screen->IsDestroyed();
    // Without a live helper the position is used unscaled; with a scale of 0.5, pointer (400, 300)
    // becomes (200, 150).
    const engine::Vec2 scale = helper ? _screen->canvasScale : engine::Vec2{1, 1};
    _pointer->transform().SetLocalPosition(engine::Vec3{e.position.x * scale.x, e.position.y * scale.y, 0});
}

void OnDragHandler::Release() {
    if (pointer()) _pointer->SetActive(false);
}

/*
 * Pointer events only set or clear a flag; Update does the timing and sends the message.
 */
#include "views/OnLongClickHandler.h"

#include "platform/Engine.h"
#include "platform/scenefile/Reflect.h"

void OnLongClickHandler::Register() {
    engine::RegisterComponent<OnLongClickHandler>("OnLongClickHandler");
}

void OnLongClickHandler::OnPointerDown(engine::ui::PointerEventData&) {
    _holding = true;
    _time = 0;
}

void OnLongClickHandler::OnPointerUp(engine::ui::PointerEventData&) {
    _holding = false;
}

void OnLongClickHandler::Update() {
    if (!_holding) return;
    _time += engine::Time::unscaledDeltaTime();
    if (_time < kHoldSeconds) return;
    // Cleared before sending, so that later frames of the same press send nothing more.
    _holding = false;
    SendMessageUpwards("OnLongClick", gameObject().name());
}

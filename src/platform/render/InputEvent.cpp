/*
 * Gives event types and keys printable names through tables indexed by enum value, and builds
 * ready-filled events. The builders start from a default InputEvent and set only the fields they
 * are given, so timestampMs, for one, stays 0.
 */
#include "platform/render/InputEvent.h"

#include <array>

namespace engine {

std::string_view ToString(InputEventType type) {
    // Entries must follow the enum's order: Wheel is value 3 and reads names[3]. A new enumerator
    // needs its name at the same place.
    static constexpr std::array<std::string_view, 15> names = {
        "PointerDown", "PointerUp",   "PointerMove", "Wheel",     "KeyDown",    "KeyUp",     "TextInput",
        "TextEditing", "WindowResized", "FocusLost", "FocusGained", "AppPaused", "AppResumed", "Quit", "Paste"};
    auto i = static_cast<std::size_t>(type);
    // A negative value turns into a huge unsigned index, so it also ends up as "?".
    return i < names.size() ? names[i] : "?";
}

std::string_view ToString(Key key) {
    // Same order rule as above: A is 15, Num0 is 41 and F12 is 62, the last entry.
    static constexpr std::array<std::string_view, 63> names = {
        "Unknown", "Escape", "Enter", "Backspace", "Delete", "Tab", "Space", "Left", "Right", "Up", "Down",
        "Home", "End", "PageUp", "PageDown", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Num0", "Num1", "Num2", "Num3",
        "Num4", "Num5", "Num6", "Num7", "Num8", "Num9", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
        "F10", "F11", "F12"};
    auto i = static_cast<std::size_t>(key);
    return i < names.size() ? names[i] : "?";
}

InputEvent InputEvent::Pointer(InputEventType type, Vec2 position, int pointerId, PointerType pointerType, int button) {
    InputEvent e;
    e.type = type;
    e.position = position;
    e.pointerId = pointerId;
    e.pointerType = pointerType;
    e.button = button;
    return e;
}

InputEvent InputEvent::KeyPress(InputEventType type, Key key, int modifiers) {
    InputEvent e;
    e.type = type;
    e.key = key;
    e.modifiers = modifiers;
    return e;
}

InputEvent InputEvent::Text(std::string text) {
    InputEvent e;
    e.type = InputEventType::TextInput;
    e.text = std::move(text);
    return e;
}

}  // namespace engine

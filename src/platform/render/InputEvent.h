#pragma once
// Device input converted for the engine: pointer positions are in design units (1920×1080, y down),
// whatever the window's size. The UI layer drains an InputQueue once a frame.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/render/Image.h"

namespace engine {

enum class InputEventType {
    PointerDown,
    PointerUp,
    PointerMove,
    Wheel,
    KeyDown,
    KeyUp,
    TextInput,    // committed text (UTF-8)
    TextEditing,  // an input method's composition in progress; `cursor` is its caret
    WindowResized,
    FocusLost,
    FocusGained,
    AppPaused,    // minimized / sent to the background
    AppResumed,
    Quit,
    Paste,        // Ctrl+V / Shift+Insert (Cmd+V) with text on the clipboard; `text` holds it
};
std::string_view ToString(InputEventType type);

enum class PointerType { Mouse, Touch };

// Keys the engine reacts to; everything else arrives as Unknown with the device's code in rawKey.
enum class Key {
    Unknown,
    Escape,  // also the device's back key
    Enter, Backspace, Delete, Tab, Space,
    Left, Right, Up, Down, Home, End, PageUp, PageDown,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
std::string_view ToString(Key key);

namespace KeyMod {
constexpr int Shift = 1, Ctrl = 2, Alt = 4, Gui = 8;
}

struct InputEvent {
    InputEventType type = InputEventType::Quit;
    // Pointers: the mouse is id 0; each finger gets the smallest free id from 1 while it is down.
    PointerType pointerType = PointerType::Mouse;
    int pointerId = 0;
    int button = 0;  // 1 left (and every touch), 2 middle, 3 right
    Vec2 position;   // design units
    Vec2 wheel;      // steps; y > 0 away from the user
    Key key = Key::Unknown;
    int rawKey = 0;
    int modifiers = 0;  // KeyMod bits
    bool repeat = false;
    std::string text;
    int cursor = 0;
    IntSize size;  // WindowResized: the new drawable size in pixels
    std::uint32_t timestampMs = 0;

    static InputEvent Pointer(InputEventType type, Vec2 position, int pointerId = 0,
                              PointerType pointerType = PointerType::Mouse, int button = 1);
    static InputEvent KeyPress(InputEventType type, Key key, int modifiers = 0);
    static InputEvent Text(std::string text);
};

class InputQueue {
public:
    void Push(InputEvent e) { _events.push_back(std::move(e)); }
    bool Pop(InputEvent& out) {
        if (_events.empty()) return false;
        out = std::move(_events.front());
        _events.pop_front();
        return true;
    }
    bool Empty() const { return _events.empty(); }
    std::size_t Size() const { return _events.size(); }
    const InputEvent& operator[](std::size_t i) const { return _events[i]; }
    void Clear() { _events.clear(); }

private:
    std::deque<InputEvent> _events;
};

}  // namespace engine

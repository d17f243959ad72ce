/*
 * Keeps the edited UTF-8 text and a caret counted in code points, and pushes both to a separate
 * text component. Selection drives the edit: OnSelect starts the device's text input, OnText,
 * OnComposition and OnKey then change the state, and OnDeselect stops the input and raises
 * onEndEdit. Edits build a new string and go through SetText, which clamps the caret, refreshes
 * the display and then notifies. Text still being composed stays outside the stored text and is
 * merged in just for display.
 */
#include "platform/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace engine::ui {

namespace {

// Byte offsets of code points.
std::vector<size_t> CodePointStarts(const std::string& s) {
    std::vector<size_t> out;
    // UTF-8 continuation bytes have the top bits 10, so skipping them leaves the first byte of a
    // code point.
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
    return out;
}
int CodePointCount(std::string_view s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
// Maps a caret index to a byte position; an index at or past the end gives the string's size. In
// "aéb" the starts are 0, 1 and 3, so 2 gives 3 and 3 gives 4.
size_t ByteOffset(const std::string& s, int cp) {
    auto starts = CodePointStarts(s);
    return cp >= int(starts.size()) ? s.size() : starts[size_t(std::max(0, cp))];
}

}  // namespace

// The copy starts unfocused, with no composition and no listeners.
InputField::InputField(const InputField& o)
    : ComponentT(o), textComponent(o.textComponent), placeholder(o.placeholder), characterLimit(o.characterLimit),
      lineType(o.lineType), readOnly(o.readOnly), _text(o._text), _caret(o._caret) {}

void InputField::SetText(std::string t) {
    if (t == _text) return;
    SetTextWithoutNotify(std::move(t));
    onValueChanged.Raise(_text);
}

void InputField::SetTextWithoutNotify(std::string t) {
    _text = std::move(t);
    // Shorter text pulls the caret back to its end; longer text leaves it in place.
    _caret = std::min(_caret, CodePointCount(_text));
    Refresh();
}

void InputField::SetCaretPosition(int p) {
    _caret = std::clamp(p, 0, CodePointCount(_text));
    Refresh();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    Refresh();
}

void InputField::Update() {
    Selectable::Update();
    if (!textComponent || textComponent->IsDestroyed()) return;
    int shown = -1;
    if (_focused) {
        double t = Time::unscaledTime() - _blinkStart;
        // The caret shows for the first half of a blink: at 0.85 blinks per second, about 0.59 s
        // on and 0.59 s off.
        bool on = caretBlinkRate <= 0 || std::fmod(t * caretBlinkRate, 1.0) < 0.5;
        // Refresh inserts the composition at the caret, so the visible caret goes after it: caret
        // 3 with 2 composing code points shows at 5.
        if (on) shown = _caret + CodePointCount(_composition);
    }
    textComponent->caretIndex = shown;
}

void InputField::OnDisable() {
    if (_focused) EventSystem::SetSelectedGameObject(nullptr);
    Selectable::OnDisable();
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != 1 || !IsInteractable()) return;
    ActivateInputField();
}

void InputField::ActivateInputField() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    EventSystem::SetSelectedGameObject(&gameObject());
}

void InputField::DeactivateInputField() {
    // The check keeps this call from dropping another object's selection.
    if (EventSystem::currentSelectedGameObject() == &gameObject()) EventSystem::SetSelectedGameObject(nullptr);
}

void InputField::OnSelect() {
    if (_focused) return;
    _focused = true;
    _caret = CodePointCount(_text);
    if (RenderDevice* d = UiDevice()) {
        Rect area{};
        if (auto* canvas = gameObject().GetComponentInParent<Canvas>(true)) {
            Affine2 m = canvas->rootCanvas()->worldToDesign() * transform().localToWorld();
            Rect r = transform().rect();
            // Local y points up and design y down, so the corners may swap order; the minimum and
            // absolute values below give a positive rectangle.
            Vec2 a = m.Apply({r.x, r.y + r.height}), b = m.Apply({r.x + r.width, r.y});
            area = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        }
        d->StartTextInput(area);
    }
    Refresh();
}

void InputField::OnDeselect() {
    if (!_focused) return;
    _focused = false;
    _composition.clear();
    if (textComponent && !textComponent->IsDestroyed()) textComponent->caretIndex = -1;
    if (RenderDevice* d = UiDevice()) d->StopTextInput();
    Refresh();
    // Raised last, so listeners find the field already unfocused and the device's text input
    // stopped.
    onEndEdit.Raise(_text);
}

void InputField::Insert(std::string_view utf8) {
    if (readOnly) return;
    std::string add;
    for (char c : utf8) {
        // Dropping '\r' turns pasted "\r\n" into a single '\n'.
        if (c == '\r') continue;
        if (c == '\n' && lineType == LineType::SingleLine) continue;
        add += c;
    }
    if (characterLimit > 0) {
        int room = characterLimit - CodePointCount(_text);
        if (room <= 0) return;
        auto starts = CodePointStarts(add);
        // Cuts at a code point start so no character is split. With a limit of 5 and 3 present,
        // room is 2 and the third added code point onwards goes.
        if (int(starts.size()) > room) add.resize(starts[size_t(room)]);
    }
    if (add.empty()) return;
    size_t at = ByteOffset(_text, _caret);
    // Edits a copy because SetText compares against _text; changing _text in place would look like
    // no change and skip the notification.
    std::string t = _text;
    t.insert(at, add);
    _caret += CodePointCount(add);
    SetText(std::move(t));
}

void InputField::OnText(std::string_view utf8) {
    _composition.clear();
    Insert(utf8);
}

void InputField::OnComposition(std::string_view utf8, int) {
    _composition = std::string(utf8);
    Refresh();
}

void InputField::OnKey(const InputEvent& e) {
    switch (e.key) {
        case Key::Backspace:
            if (!readOnly && _caret > 0) {
                size_t from = ByteOffset(_text, _caret - 1), to = ByteOffset(_text, _caret);
                std::string t = _text;
                t.erase(from, to - from);
                // Must precede SetText. With "abc" and the caret at 3, SetText would first clamp
                // it to 2 and a later decrement would leave it at 1.
                --_caret;
                SetText(std::move(t));
            }
            break;
        case Key::Delete:
            if (!readOnly && _caret < CodePointCount(_text)) {
                size_t from = ByteOffset(_text, _caret), to = ByteOffset(_text, _caret + 1);
                std::string t = _text;
                t.erase(from, to - from);
                SetText(std::move(t));
            }
            break;
        case Key::Left: SetCaretPosition(_caret - 1); break;
        case Key::Right: SetCaretPosition(_caret + 1); break;
        case Key::Home: SetCaretPosition(0); break;
        case Key::End: SetCaretPosition(CodePointCount(_text)); break;
        case Key::Enter:
            if (lineType == LineType::MultiLine)
                Insert("\n");
            else
                DeactivateInputField();
            break;
        // Text typed so far is kept; Escape does not restore the earlier value.
        case Key::Escape: DeactivateInputField(); break;
        default: break;
    }
}

void InputField::Refresh() {
    _blinkStart = Time::unscaledTime();  // the caret shows at once after every change
    // A composition counts as content, so the placeholder hides before anything is committed.
    bool empty = _text.empty() && _composition.empty();
    if (placeholder && !placeholder->IsDestroyed()) placeholder->SetEnabled(empty);
    if (textComponent && !textComponent->IsDestroyed()) {
        std::string shown = _text;
        if (!_composition.empty()) shown.insert(ByteOffset(_text, _caret), _composition);
        textComponent->text = std::move(shown);
        textComponent->richText = false;  // what is typed is shown as typed
    }
}

}  // namespace engine::ui

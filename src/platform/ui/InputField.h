#pragma once
// A text input: a tap focuses it and opens the device's text input (the on-screen keyboard or the
// input method); typed and pasted text goes in at the caret; Enter (single line) or a tap
// elsewhere ends the edit.
#include <string>

#include "platform/NotificationList.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace engine::ui {

enum class LineType { SingleLine, MultiLine };

class InputField : public ComponentT<InputField, Selectable>, public IPointerClickHandler, public ISelectHandler {
public:
    Text* textComponent = nullptr;
    Graphic* placeholder = nullptr;  // shown while the text is empty
    int characterLimit = 0;          // code points; 0: no limit
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;
    float caretBlinkRate = 0.85f;  // blinks per second (unscaled time); 0: steady
    NotificationList<const std::string&> onValueChanged;
    NotificationList<const std::string&> onEndEdit;

    InputField() = default;
    InputField(const InputField& o);

    const std::string& text() const { return _text; }
    void SetText(std::string t);  // notifies when it changes
    void SetTextWithoutNotify(std::string t);
    bool isFocused() const { return _focused; }
    int caretPosition() const { return _caret; }  // in code points
    void SetCaretPosition(int p);
    const std::string& composition() const { return _composition; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnKey(const InputEvent& e) override;
    void OnText(std::string_view utf8) override;
    void OnComposition(std::string_view utf8, int cursor) override;

private:
    friend void RegisterUiComponents();
    void Insert(std::string_view utf8);
    void Refresh();
    std::string _text;
    std::string _composition;
    int _caret = 0;
    bool _focused = false;
    double _blinkStart = 0;
};

}  // namespace engine::ui

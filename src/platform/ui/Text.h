#pragma once
// A text label. The layout is computed when first needed and kept until the text, the style or
// the width of the box changes, so a label that stays the same costs only its drawing.
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TextEngine.h"

namespace engine {
struct TextLayout;
}

namespace engine::ui {

class Text : public ComponentT<Text, Graphic>, public ILayoutElement {
public:
    std::string text;
    std::string font;  // "Azedo SDF", "しねきゃぷしょん", ...
    float fontSize = 36;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool enableWordWrapping = true;
    float lineSpacing = 0;       // em
    float characterSpacing = 0;  // em
    RectOffset margin;           // inside the rectangle: the text wraps and sits within it
    int maxVisibleCharacters = -1;  // letter-by-letter appearing; -1 shows all
    // Shrink (or grow) to fit the box: the largest whole size in [fontSizeMin, fontSizeMax].
    bool enableAutoSizing = false;
    float fontSizeMin = 18, fontSizeMax = 72;
    // Per character (plain-text index), multiplied over the colour and added to the position.
    std::vector<Color> charColors;
    std::vector<Vec2> charOffsets;
    // A text input's caret before this character (-1: none), drawn over the text.
    int caretIndex = -1;
    Color caretColor{0.2f, 0.2f, 0.2f, 1};
    float caretWidth = 3;

    Text() = default;
    Text(const Text& o);

    void SetText(std::string t) { text = std::move(t); }
    // Width on one line (no wrapping) and the height at the current width.
    float preferredWidth();
    float preferredHeight();
    // The size the text would take at `width` (0: unwrapped), without touching the label.
    Vec2 GetPreferredValues(const std::string& t, float width = 0);
    int characterCount();
    int lineCount();
    // The laid-out text at the current rectangle.
    const LabelLayout& layout();
    // The render text system's layout (characters, lines, marks) when labels use it, else null.
    const TextLayout* textLayout();
    // The size in use (the fitted one with auto sizing).
    float effectiveFontSize() { layout(); return _fittedSize > 0 ? _fittedSize : fontSize; }

    LabelStyle Style() const;
    void Draw(const UiDraw& d) override;
    LayoutSizes LayoutInput(int axis) override;

private:
    struct Cache {
        std::string text;
        LabelStyle style;
        float width = -1;
        unsigned engine = 0;
        bool valid = false;
        LabelLayout layout;
    };
    const LabelLayout& Cached(Cache& c, float width);
    Cache _box, _line;  // at the rectangle's width, and on one line
    float _fittedSize = 0;
    LabelStyle _fitKey;
    std::string _fitText;
    Vec2 _fitBox{-1, -1};
    float _fitMin = -1, _fitMax = -1;
    unsigned _fitEngine = 0;
};

// Which engine generation labels laid out with (a new engine drops every cached layout).
unsigned TextEngineGeneration();

}  // namespace engine::ui

/*
 * Lays out and draws text labels through a replaceable text engine, with the render text system as
 * the default. Text turns its fields into a LabelStyle, and layout() finds the fitted size if
 * needed and returns a cached layout; measuring and drawing both go through that cache. Replacing
 * the engine raises a generation number, which makes the stored layouts and fitted sizes of all
 * labels stale. Draw then places the block vertically and adds the caret.
 */
#include "platform/ui/Text.h"

#include <algorithm>

#include "platform/render/RenderDevice.h"
#include "platform/render/Text.h"

namespace engine::ui {

namespace {

// Labels on the render text system: real fonts on every device (the headless one too).
class RenderTextEngine : public TextEngine {
public:
    static TextStyle Convert(const LabelStyle& s) {
        TextStyle t;
        t.font = s.font;
        t.size = s.size;
        t.color = s.color;
        t.align = s.align == LabelAlign::Left ? TextAlign::Left : s.align == LabelAlign::Center ? TextAlign::Center : TextAlign::Right;
        t.verticalAlign = TextVerticalAlign::Top;
        t.lineSpacing = s.lineSpacing;
        t.characterSpacing = s.characterSpacing;
        t.wrap = s.wrap;
        t.richText = s.richText;
        return t;
    }
    LabelLayout Layout(std::string_view text, const LabelStyle& style, Vec2 box) override {
        // The height is passed as 0 because only the width affects the layout here; the box's
        // height matters to FitSize and to the label's own placement.
        auto layout = TextSystem::Shared().Layout(text, Convert(style), {box.x, 0});
        LabelLayout out;
        out.size = layout->size;
        out.characterCount = layout->CharCount();
        out.lineCount = int(layout->lines.size());
        out.engineData = layout;
        return out;
    }
    float FitSize(std::string_view text, const LabelStyle& style, Vec2 box, float minSize, float maxSize) override {
        return TextSystem::Shared().FitSize(text, Convert(style), box, minSize, maxSize);
    }
    void Draw(RenderDevice& device, const LabelLayout& l, const Affine2& transform, const LabelDrawOptions& o) override {
        if (!l.engineData) return;
        TextDrawOptions d;
        d.tint = o.tint;
        d.visibleCharacters = o.visibleCharacters;
        d.charColors = o.charColors;
        d.charOffsets = o.charOffsets;
        // The cast relies on the layout having been made by this same engine, which the generation
        // check in Text::Cached ensures for labels.
        TextSystem::Shared().Draw(device, *static_cast<const TextLayout*>(l.engineData.get()), transform, d);
    }
};

struct EngineSlot {
    std::unique_ptr<TextEngine> engine = std::make_unique<RenderTextEngine>();
    unsigned generation = 1;
    // Counts cache misses in Text::Cached; GetPreferredValues lays out without being counted.
    int layouts = 0;
};
EngineSlot& Slot() {
    static EngineSlot s;
    return s;
}

}  // namespace

TextEngine& CurrentTextEngine() { return *Slot().engine; }
void SetTextEngine(std::unique_ptr<TextEngine> engine) {
    // Null brings the default engine back, so the slot is not left empty.
    Slot().engine = engine ? std::move(engine) : std::make_unique<RenderTextEngine>();
    ++Slot().generation;
}
unsigned TextEngineGeneration() { return Slot().generation; }
int TextLayoutCount() { return Slot().layouts; }
void ResetTextLayoutCount() { Slot().layouts = 0; }

// ---------------------------------------------------------------- Text

Text::Text(const Text& o)
    : ComponentT(o), text(o.text), font(o.font), fontSize(o.fontSize), alignment(o.alignment), richText(o.richText),
      enableWordWrapping(o.enableWordWrapping), lineSpacing(o.lineSpacing), characterSpacing(o.characterSpacing),
      margin(o.margin),
      maxVisibleCharacters(o.maxVisibleCharacters), enableAutoSizing(o.enableAutoSizing), fontSizeMin(o.fontSizeMin),
      fontSizeMax(o.fontSizeMax), charColors(o.charColors), charOffsets(o.charOffsets) {}

LabelStyle Text::Style() const {
    LabelStyle s;
    s.font = font;
    s.size = _fittedSize > 0 ? _fittedSize : fontSize;
    s.color = Color::White();  // the label's colour tints the drawing, so a colour change keeps the layout
    int a = int(alignment);
    // The alignment value holds the column in its remainder by 3 and the row in its quotient: 5
    // gives 5 % 3 = 2, right, and 5 / 3 = 1, middle.
    s.align = LabelAlign(a % 3);
    s.verticalAlign = LabelVerticalAlign::Top;  // the label places the block in its box
    s.lineSpacing = lineSpacing;
    s.characterSpacing = characterSpacing;
    s.wrap = enableWordWrapping;
    s.richText = richText;
    return s;
}

// Reuses the stored layout while text, style, width and engine generation are unchanged. The
// returned reference points into the cache, so the next miss on the same cache overwrites what it
// shows.
const LabelLayout& Text::Cached(Cache& c, float width) {
    LabelStyle style = Style();
    unsigned gen = TextEngineGeneration();
    if (c.valid && c.width == width && c.engine == gen && c.style == style && c.text == text) return c.layout;
    c.layout = CurrentTextEngine().Layout(text, style, {width, 0});
    ++Slot().layouts;
    c.text = text;
    c.style = std::move(style);
    c.width = width;
    c.engine = gen;
    c.valid = true;
    return c.layout;
}

const LabelLayout& Text::layout() {
    Vec2 box = transform().size();
    // Margins wider than the box leave a width of 1, not 0 or less; 0 is the width preferredWidth
    // passes to measure without a box.
    if (!(margin == RectOffset{}))
        box = {std::max(1.0f, box.x - margin.horizontal()), std::max(0.0f, box.y - margin.vertical())};
    if (enableAutoSizing) {
        // The fitted size is kept while text, box and bounds stay the same.
        LabelStyle key = Style();
        // Style() carries the last fitted size, so without this reset a fit that returned 24 would
        // change its own key and be repeated on the next call.
        key.size = 0;
        if (!(_fitKey == key) || _fitText != text || _fitBox != box || _fitMin != fontSizeMin || _fitMax != fontSizeMax ||
            _fitEngine != TextEngineGeneration()) {
            _fittedSize = CurrentTextEngine().FitSize(text, key, box, fontSizeMin, fontSizeMax);
            _fitKey = key;
            _fitText = text;
            _fitBox = box;
            _fitMin = fontSizeMin, _fitMax = fontSizeMax;
            _fitEngine = TextEngineGeneration();
        }
    } else {
        // Clearing it makes Style() go back to fontSize once auto sizing is turned off.
        _fittedSize = 0;
    }
    // Unwrapped text still gets the box's width: its lines align in the box, not in themselves.
    return Cached(_box, box.x);
}

// Gives the render system's layout, or null under another engine, whose engineData has a type
// unknown here. The pointer belongs to the cached layout, so do not keep it past the next change
// of the label.
const TextLayout* Text::textLayout() {
    const LabelLayout& l = layout();
    return dynamic_cast<const RenderTextEngine*>(&CurrentTextEngine())
               ? static_cast<const TextLayout*>(l.engineData.get())
               : nullptr;
}

// Uses a cache of its own, so asking for the width does not push out the layout made for the box.
float Text::preferredWidth() { return Cached(_line, 0).size.x; }
float Text::preferredHeight() { return layout().size.y; }
int Text::characterCount() { return layout().characterCount; }
int Text::lineCount() { return layout().lineCount; }

Vec2 Text::GetPreferredValues(const std::string& t, float width) {
    return CurrentTextEngine().Layout(t, Style(), {width, 0}).size;
}

LayoutSizes Text::LayoutInput(int axis) {
    if (axis == 0) return {0, preferredWidth(), -1};
    // The height comes from a layout in the present box width, so with wrapping on the width must
    // be set before the height is asked for.
    return {0, preferredHeight(), -1};
}

void Text::Draw(const UiDraw& d) {
    Color c = DrawColor(d.alpha);
    // Empty text still goes on when there is a caret to show; a fully transparent label draws
    // neither.
    if (c.a <= 0 || (text.empty() && caretIndex < 0)) return;
    const LabelLayout& l = layout();
    Rect r = transform().rect();
    // The box's top left, y down, into local space (y up), then on to the device.
    Affine2 boxToLocal{1, 0, 0, -1, r.x + margin.left, r.y + r.height - margin.top};
    // Vertical placement inside the box is the label's: layouts are laid out from the top.
    float slack = r.height - margin.vertical() - l.size.y;
    int va = int(alignment) / 3;
    if (va == 1) boxToLocal.ty -= slack / 2;
    if (va == 2) boxToLocal.ty -= slack;
    LabelDrawOptions o;
    o.tint = c;
    o.visibleCharacters = maxVisibleCharacters;
    o.charColors = charColors;
    o.charOffsets = charOffsets;
    Affine2 toDevice = d.toDesign * boxToLocal;
    if (!text.empty()) CurrentTextEngine().Draw(*d.device, l, toDevice, o);
    if (caretIndex >= 0) {
        // This rectangle serves an empty label or another engine; otherwise the layout supplies
        // the place, with the index limited to the character count.
        Rect caret{0, 0, caretWidth, fontSize * 1.2f};
        if (const TextLayout* tl = textLayout(); tl && !text.empty()) {
            caret = tl->CaretRect(std::min(caretIndex, tl->CharCount()));
            caret.width = caretWidth;
        } else if (int(alignment) % 3 == 1) {
            caret.x = r.width / 2;
        } else if (int(alignment) % 3 == 2) {
            caret.x = r.width - caretWidth;
        }
        Color cc = caretColor;
        // The caret has its own colour, so the inherited alpha has to be applied to it separately.
        cc.a *= d.alpha;
        d.device->DrawQuad(nullptr, toDevice, caret, {0, 0, 1, 1}, cc);
    }
}

}  // namespace engine::ui

#include "platform/ui/Text.h"

#include <algorithm>

#include "platform/render/RenderDevice.h"

namespace engine::ui {

namespace {

// Estimates glyph boxes from the code points: enough for layout to behave sensibly until a real
// text engine is installed (tests that need real metrics install one). Draws nothing.
class ApproximateTextEngine : public TextEngine {
public:
    struct Data {
        std::vector<Rect> boxes;  // one per character
    };

    LabelLayout Layout(std::string_view text, const LabelStyle& style, Vec2 box) override {
        auto data = std::make_shared<Data>();
        const float em = style.size;
        const float lineH = em * (1.2f + style.lineSpacing);
        float x = 0, y = 0, widest = 0;
        int lines = 1, count = 0;
        const bool wrap = style.wrap && box.x > 0;
        size_t i = 0;
        auto newline = [&] {
            widest = std::max(widest, x);
            x = 0, y += lineH, ++lines;
        };
        while (i < text.size()) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (style.richText && c == '<') {
                size_t close = text.find('>', i);
                if (close != std::string_view::npos) {
                    bool br = text.substr(i + 1, close - i - 1) == "br";
                    i = close + 1;
                    if (br) {
                        ++count;
                        newline();
                        data->boxes.push_back({0, y, 0, lineH});
                    }
                    continue;
                }
            }
            size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            i += len;
            ++count;
            if (c == '\n') {
                newline();
                data->boxes.push_back({0, y, 0, lineH});
                continue;
            }
            float w = em * (len >= 3 ? 1.0f : 0.55f) + em * style.characterSpacing;
            if (wrap && x > 0 && x + w > box.x) newline();
            data->boxes.push_back({x, y, w, lineH});
            x += w;
        }
        widest = std::max(widest, x);
        LabelLayout out;
        out.size = {widest, text.empty() ? 0 : y + lineH};
        out.characterCount = count;
        out.lineCount = text.empty() ? 0 : lines;
        out.engineData = data;
        return out;
    }
    void Draw(RenderDevice&, const LabelLayout&, const Affine2&, const LabelDrawOptions&) override {}
};

struct EngineSlot {
    std::unique_ptr<TextEngine> engine = std::make_unique<ApproximateTextEngine>();
    unsigned generation = 1;
    int layouts = 0;
};
EngineSlot& Slot() {
    static EngineSlot s;
    return s;
}

}  // namespace

TextEngine& CurrentTextEngine() { return *Slot().engine; }
void SetTextEngine(std::unique_ptr<TextEngine> engine) {
    Slot().engine = engine ? std::move(engine) : std::make_unique<ApproximateTextEngine>();
    ++Slot().generation;
}
unsigned TextEngineGeneration() { return Slot().generation; }
int TextLayoutCount() { return Slot().layouts; }
void ResetTextLayoutCount() { Slot().layouts = 0; }

// ---------------------------------------------------------------- Text

Text::Text(const Text& o)
    : ComponentT(o), text(o.text), font(o.font), fontSize(o.fontSize), alignment(o.alignment), richText(o.richText),
      enableWordWrapping(o.enableWordWrapping), lineSpacing(o.lineSpacing), characterSpacing(o.characterSpacing),
      maxVisibleCharacters(o.maxVisibleCharacters), charColors(o.charColors), charOffsets(o.charOffsets) {}

LabelStyle Text::Style() const {
    LabelStyle s;
    s.font = font;
    s.size = fontSize;
    s.color = Color::White();  // the label's colour tints the drawing, so a colour change keeps the layout
    int a = int(alignment);
    s.align = LabelAlign(a % 3);
    s.verticalAlign = LabelVerticalAlign::Top;  // the label places the block in its box
    s.lineSpacing = lineSpacing;
    s.characterSpacing = characterSpacing;
    s.wrap = enableWordWrapping;
    s.richText = richText;
    return s;
}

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
    float w = enableWordWrapping ? transform().size().x : 0;
    return Cached(_box, w);
}

float Text::preferredWidth() { return Cached(_line, 0).size.x; }
float Text::preferredHeight() { return layout().size.y; }
int Text::characterCount() { return layout().characterCount; }
int Text::lineCount() { return layout().lineCount; }

Vec2 Text::GetPreferredValues(const std::string& t, float width) {
    return CurrentTextEngine().Layout(t, Style(), {width, 0}).size;
}

LayoutSizes Text::LayoutInput(int axis) {
    if (axis == 0) return {0, preferredWidth(), -1};
    return {0, preferredHeight(), -1};
}

void Text::Draw(const UiDraw& d) {
    Color c = DrawColor(d.alpha);
    if (c.a <= 0 || text.empty()) return;
    const LabelLayout& l = layout();
    Rect r = transform().rect();
    // The box's top left, y down, into local space (y up), then on to the device.
    Affine2 boxToLocal{1, 0, 0, -1, r.x, r.y + r.height};
    // Vertical placement inside the box is the label's: layouts are laid out from the top.
    float slack = r.height - l.size.y;
    int va = int(alignment) / 3;
    if (va == 1) boxToLocal.ty -= slack / 2;
    if (va == 2) boxToLocal.ty -= slack;
    LabelDrawOptions o;
    o.tint = c;
    o.visibleCharacters = maxVisibleCharacters;
    o.charColors = charColors;
    o.charOffsets = charOffsets;
    CurrentTextEngine().Draw(*d.device, l, d.toDesign * boxToLocal, o);
}

}  // namespace engine::ui

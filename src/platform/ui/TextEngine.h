#pragma once
// The seam between text labels and whatever lays out and draws glyphs. Labels call it with their
// style and box; the engine caches nothing itself (labels keep their last layout), so an engine
// may do its own caching. Coordinates of a layout: design units, y down from the box's top left.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace engine {
class RenderDevice;
}

namespace engine::ui {

enum class LabelAlign { Left, Center, Right };
enum class LabelVerticalAlign { Top, Middle, Bottom };

struct LabelStyle {
    std::string font;  // a label font name; empty: the default family
    float size = 36;
    Color color = Color::White();
    LabelAlign align = LabelAlign::Left;
    LabelVerticalAlign verticalAlign = LabelVerticalAlign::Top;
    float lineSpacing = 0;       // extra, in em
    float characterSpacing = 0;  // extra, in em
    bool wrap = true;
    bool richText = true;
    bool operator==(const LabelStyle&) const = default;
};

// What a label keeps of a layout: the engine's own object plus the numbers layouts ask for.
struct LabelLayout {
    Vec2 size;           // widest line × total height
    int characterCount = 0;
    int lineCount = 0;
    std::shared_ptr<const void> engineData;  // the engine's layout
};

struct LabelDrawOptions {
    Color tint = Color::White();
    int visibleCharacters = -1;
    std::span<const Color> charColors;
    std::span<const Vec2> charOffsets;
};

class TextEngine {
public:
    virtual ~TextEngine() = default;
    // box.x <= 0 or !style.wrap: no wrapping; a box width still aligns the lines in it.
    virtual LabelLayout Layout(std::string_view text, const LabelStyle& style, Vec2 box) = 0;
    // The largest whole size in [minSize, maxSize] at which the text fits the box.
    virtual float FitSize(std::string_view /*text*/, const LabelStyle& /*style*/, Vec2 /*box*/, float /*minSize*/,
                          float maxSize) {
        return maxSize;
    }
    // transform: layout coordinates (y down from the box's top left) to the device's.
    virtual void Draw(RenderDevice& device, const LabelLayout& layout, const Affine2& transform,
                      const LabelDrawOptions& options) = 0;
};

// The engine labels use: the render text system (TextSystem::Shared) unless another is set
// (tests); SetTextEngine(nullptr) goes back to it.
TextEngine& CurrentTextEngine();
void SetTextEngine(std::unique_ptr<TextEngine> engine);
// Counts for tests and benchmarks: layouts computed through labels since the last reset.
int TextLayoutCount();
void ResetTextLayoutCount();

}  // namespace engine::ui

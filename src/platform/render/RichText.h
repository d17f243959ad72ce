#pragma once
// The rich-text tags labels use, turned into characters with a style each. Supported:
// <size=150%|40|1.5em|+4|-4>, <font="name">, <voffset=0.3em|12>, <color=#RGB[A]|#RRGGBB[AA]|name> and
// <#RRGGBB>, <alpha=#AA>, <align=left|center|right>, <mark=#RRGGBBAA>, <cspace=0.1em|4>, <br>, and
// their closing tags; <b> <i> <u> <s> are accepted and have no effect. Anything else between angle
// brackets, and tags with values we cannot read, stay in the text as written.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

namespace text {

struct RunStyle {
    int family = 0;
    float size = 36;    // design units
    Color color = Color::White();
    float voffset = 0;  // design units, up
    float cspace = 0;   // design units after each character
    std::optional<Color> mark;
    TextAlign align = TextAlign::Left;
    bool operator==(const RunStyle&) const = default;
};

struct StyledChar {
    std::uint32_t codepoint;
    int byteOffset;  // into RichText::plain
    int byteLength;
    int style;       // into RichText::styles
};

struct RichText {
    std::string plain;  // the text with tags removed, <br> as '\n'
    std::vector<StyledChar> chars;
    std::vector<RunStyle> styles;
};

// Resolves a <font=…> name to a family index; none keeps the current font.
using FontResolver = std::function<std::optional<int>(std::string_view)>;

RichText ParseRichText(std::string_view text, const RunStyle& base, bool tags, const FontResolver& fonts = {});

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA", or a colour name ("red", "white", ...).
std::optional<Color> ParseColor(std::string_view value);

}  // namespace text
}  // namespace engine

#pragma once
// Character classes for text layout: UTF-8 decoding, emoji, and the line-breaking rules (English
// breaks at spaces and after hyphens; Japanese between any two characters, except that closing
// punctuation and small kana never start a line and opening brackets never end one).
#include <cstdint>
#include <string_view>

namespace engine::text {

// Decodes one code point at text[i] and advances i; malformed bytes come back as U+FFFD, one byte each.
std::uint32_t DecodeUtf8(std::string_view text, std::size_t& i);

bool IsSpace(std::uint32_t c);            // breakable white space (not NBSP)
bool IsZeroWidth(std::uint32_t c);        // joiners, variation selectors, skin-tone modifiers, BOM
bool IsEmoji(std::uint32_t c);            // drawn from the colour emoji face first
bool IsCjk(std::uint32_t c);              // ideographs, kana, CJK punctuation, full-width forms
bool IsNoLineStart(std::uint32_t c);      // 、。」』）！？ー small kana …
bool IsNoLineEnd(std::uint32_t c);        // 「『（【 …

// Whether a line may break between `prev` and `cur` (the break goes before `cur`).
bool CanBreakBetween(std::uint32_t prev, std::uint32_t cur);

}  // namespace engine::text

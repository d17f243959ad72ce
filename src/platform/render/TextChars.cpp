/*
 * Turns UTF-8 bytes into code points and answers, from code point ranges and two small tables,
 * where a line of them may be split. The decoder has no failure result: it substitutes U+FFFD and
 * still moves forward, so a loop over a string ends. The class tests are pure functions with no
 * shared state. CanBreakBetween combines them in a fixed order, with most of the prohibitions
 * ahead of the permissions.
 */
#include "platform/render/TextChars.h"

#include <algorithm>
#include <iterator>

namespace engine::text {

// The caller must pass i < s.size(), since the lead byte is read without a check. On success i
// moves past the whole sequence: E3 81 82 gives 3, then 3<<6|1 = 0xC1, then 0xC1<<6|2 = 0x3042.
std::uint32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xe ? 3 : (b0 >> 3) == 0x1e ? 4 : 0;
    if (len == 1) {
        ++i;
        return b0;
    }
    // A stray continuation byte, or a sequence cut off by the end of the string.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    std::uint32_t c = b0 & (0x7f >> len);
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        // Stepping over the lead byte alone lets the byte that broke the sequence be decoded
        // afresh, as it may start a valid character.
        if ((b & 0xc0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3f);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80, for example, decodes to 0, which is below the two-byte minimum of 0x80.
    if (c < kMin[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return c;
}

bool IsSpace(std::uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0x200B || (c >= 0x2000 && c <= 0x200A); }

bool IsZeroWidth(std::uint32_t c) {
    return c == 0x200D || c == 0x200C || c == 0xFEFF || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || c == 0x20E3;
}

bool IsEmoji(std::uint32_t c) {
    return (c >= 0x1F300 && c <= 0x1F5FF) || (c >= 0x1F600 && c <= 0x1F64F) || (c >= 0x1F680 && c <= 0x1F6FF) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x1FA70 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) ||
           (c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0x1F004 && c <= 0x1F0CF) || (c >= 0x1F170 && c <= 0x1F251) ||
           c == 0x2B50 || c == 0x2B55 || c == 0x2B1B || c == 0x2B1C || c == 0x231A || c == 0x231B ||
           c == 0x23F0 || c == 0x23F3 || c == 0x2764 || c == 0x203C || c == 0x2049;
}

bool IsCjk(std::uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||   // radicals, CJK punctuation, kana, ideographs
           (c >= 0xF900 && c <= 0xFAFF) ||   // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||   // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||   // full- and half-width forms
           (c >= 0x20000 && c <= 0x3FFFF) || // extension ideographs
           c == 0x2026 || c == 0x2025 || c == 0x2015 || c == 0x2014 || IsEmoji(c);
}

namespace {

// Sorted tables for binary search.
constexpr std::uint32_t kNoStart[] = {
    '!', ')', ',', '.', ':', ';', '?', ']', '}', 0x00BB, 0x2010, 0x2013, 0x2019, 0x201D, 0x2025, 0x2026,
    0x203C, 0x2047, 0x2048, 0x2049, 0x2103, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011,
    0x3015, 0x3017, 0x3019, 0x301B, 0x301C, 0x301F, 0x303B, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063,
    0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x309D, 0x309E, 0x30A0, 0x30A1, 0x30A3, 0x30A5, 0x30A7,
    0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE, 0xFF01,
    0xFF05, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D};
// IsNoLineEnd scans this one linearly, so its entries may stand in any order.
constexpr std::uint32_t kNoEnd[] = {
    '(', '[', '{', 0x00AB, 0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016, 0x3018,
    0x301A, 0x301D, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFFE1, 0xFFE5, 0xFF03};

template <std::size_t N>
constexpr bool Sorted(const std::uint32_t (&a)[N]) {
    for (std::size_t i = 1; i < N; ++i)
        if (a[i - 1] >= a[i]) return false;
    return true;
}
// A misplaced or repeated entry would make binary_search miss characters, so it stops the build
// instead.
static_assert(Sorted(kNoStart));

}  // namespace

bool IsNoLineStart(std::uint32_t c) {
    if (c >= 0x31F0 && c <= 0x31FF) return true;  // small katakana for Ainu
    return std::binary_search(std::begin(kNoStart), std::end(kNoStart), c);
}

bool IsNoLineEnd(std::uint32_t c) { return std::find(std::begin(kNoEnd), std::end(kNoEnd), c) != std::end(kNoEnd); }

bool CanBreakBetween(std::uint32_t prev, std::uint32_t cur) {
    if (IsSpace(cur)) return false;  // spaces hang at the end of the line they follow
    // Comes before the space rule, so a closing mark is not parted from its text even by a space:
    // "a !" cannot break before '!'.
    if (IsNoLineStart(cur) || IsNoLineEnd(prev)) return false;
    // No-break space and word joiner must also win over the CJK rule below.
    if (prev == 0xA0 || cur == 0xA0 || prev == 0x2060 || cur == 0x2060) return false;
    if (IsSpace(prev)) return true;
    // One CJK side is enough, so a Latin word may be parted from the kana next to it.
    if (IsCjk(prev) || IsCjk(cur)) return true;
    // English: after a hyphen between letters ("well-known" may wrap after "well-").
    return (prev == '-' || prev == 0x2010) && cur > ' ' && cur != '-';
}

}  // namespace engine::text

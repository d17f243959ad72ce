// The rich-text tags and the character classes behind line breaking.
#include <gtest/gtest.h>

#include "platform/render/RichText.h"
#include "platform/render/TextChars.h"

using namespace engine;
using namespace engine::text;

namespace {

// Relative values below are worked out from size 40: 150% gives 60, +5 gives 45, 0.5em gives 20
// and 0.1em gives 4.
RunStyle Base() {
    RunStyle b;
    b.size = 40;
    b.color = {1, 1, 1, 1};
    return b;
}

// Characters hold an index into r.styles, not a style. The reference lives only as long as r, and
// charIndex must be below chars.size().
const RunStyle& StyleOf(const RichText& r, std::size_t charIndex) { return r.styles[r.chars[charIndex].style]; }

}  // namespace

TEST(RenderRichText, ParsesColours) {
    struct Case { const char* in; std::optional<Color> want; };
    // Short forms double each digit, so the last 8 in #f008 becomes 0x88, or 136. Missing alpha
    // means opaque, quotes are stripped, and names ignore case but must match whole.
    const Case cases[] = {
        {"#F00", Color{1, 0, 0, 1}},
        {"#f008", Color{1, 0, 0, 136 / 255.0f}},
        {"#FF000080", Color{1, 0, 0, 128 / 255.0f}},
        {"#00ff00", Color{0, 1, 0, 1}},
        {"\"#0000FF\"", Color{0, 0, 1, 1}},
        {"red", Color{1, 0, 0, 1}},
        {"White", Color{1, 1, 1, 1}},
        {"#12345", std::nullopt},
        {"#GG0", std::nullopt},
        {"", std::nullopt},
        {"redish", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseColor(c.in), c.want) << c.in;
}

TEST(RenderRichText, TagsSetAndRestoreTheStyleOfTheirCharacters) {
    // Resolves one name to family 3 and others to nothing. An unresolved font tag leaves the
    // surrounding family in force, so 'o' stays at 3.
    auto fonts = [](std::string_view n) -> std::optional<int> {
        if (n == "しねきゃぷしょん") return 3;
        return std::nullopt;
    };
    // Each letter appears once and samples one stretch of style. Closing a tag returns to the
    // enclosing value, not the base: 'd' goes back to 60 after the inner 20, and 'h' to red after
    // blue. The last size tag stays open to the end.
    RichText r = ParseRichText(
        "a<size=150%>b<size=20>c</size>d</size>e<color=#FF000080>f<color=blue>g</color>h</color>i"
        "<voffset=0.5em>j</voffset><cspace=0.1em>k</cspace><mark=#FFFF0040>l</mark><align=right>m</align>"
        "<font=\"しねきゃぷしょん\">n<font=Nope>o</font>p</font>q<alpha=#80>r</alpha>s<#00FF00>t</color><size=+5>u",
        Base(), true, fonts);
    ASSERT_EQ(r.plain, "abcdefghijklmnopqrstu");
    struct Want { char ch; float size; Color color; float voffset, cspace; int family; };
    const Color white{1, 1, 1, 1}, red{1, 0, 0, 128 / 255.0f};
    const Want wants[] = {
        {'a', 40, white, 0, 0, 0},         {'b', 60, white, 0, 0, 0},        {'c', 20, white, 0, 0, 0},
        {'d', 60, white, 0, 0, 0},         {'e', 40, white, 0, 0, 0},        {'f', 40, red, 0, 0, 0},
        {'g', 40, {0, 0, 1, 1}, 0, 0, 0},  {'h', 40, red, 0, 0, 0},          {'i', 40, white, 0, 0, 0},
        {'j', 40, white, 20, 0, 0},        {'k', 40, white, 0, 4, 0},        {'n', 40, white, 0, 0, 3},
        {'o', 40, white, 0, 0, 3},         {'p', 40, white, 0, 0, 3},        {'q', 40, white, 0, 0, 0},
        {'r', 40, {1, 1, 1, 128 / 255.0f}, 0, 0, 0}, {'s', 40, white, 0, 0, 0}, {'t', 40, {0, 1, 0, 1}, 0, 0, 0},
        {'u', 45, white, 0, 0, 0},
    };
    for (const Want& w : wants) {
        // The byte position serves as character index, which holds only because this plain text is
        // pure ASCII.
        std::size_t i = r.plain.find(w.ch);
        const RunStyle& s = StyleOf(r, i);
        EXPECT_FLOAT_EQ(s.size, w.size) << w.ch;
        EXPECT_EQ(s.color, w.color) << w.ch;
        EXPECT_FLOAT_EQ(s.voffset, w.voffset) << w.ch;
        EXPECT_FLOAT_EQ(s.cspace, w.cspace) << w.ch;
        EXPECT_EQ(s.family, w.family) << w.ch;
    }
    EXPECT_EQ(StyleOf(r, r.plain.find('l')).mark, (Color{1, 1, 0, 64 / 255.0f}));
    EXPECT_EQ(StyleOf(r, r.plain.find('k')).mark, std::nullopt);
    EXPECT_EQ(StyleOf(r, r.plain.find('m')).align, TextAlign::Right);
    EXPECT_EQ(StyleOf(r, r.plain.find('n')).align, TextAlign::Left);
}

TEST(RenderRichText, LeavesWhatIsNotATagInTheText) {
    struct Case { const char* in; const char* plain; };
    // A tag that is unknown, has a bad value or lacks its closing bracket stays as typed. With a
    // doubled bracket the first is text and the tag starts at the second.
    const Case cases[] = {
        {"a < b > c", "a < b > c"},
        {"<foo>x</foo>", "<foo>x</foo>"},
        {"<size=abc>x", "<size=abc>x"},
        {"<color=#12>x", "<color=#12>x"},
        {"</size></color>x", "x"},  // closing what is not open: dropped
        {"1<br>2<BR>3", "1\n2\n3"},
        {"<b>bold</b> <i>it</i>", "bold it"},
        {"<<size=50%>x", "<x"},
        {"line\r\nnext", "line\nnext"},
        {"<size=50%", "<size=50%"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseRichText(c.in, Base(), true).plain, c.plain) << c.in;
    // Without rich text every bracket is text.
    EXPECT_EQ(ParseRichText("<size=50%>x", Base(), false).plain, "<size=50%>x");
}

TEST(RenderRichText, CharactersKeepTheirBytesInThePlainText) {
    RichText r = ParseRichText("<color=red>日本</color>語😀\xff!", Base(), true);
    // Offsets count bytes of the plain text, without tags: three characters of 3 bytes and an
    // emoji of 4 put the replacement character at 13, and its own 3 bytes put '!' at 16.
    ASSERT_EQ(r.chars.size(), 6u);
    EXPECT_EQ(r.chars[0].codepoint, 0x65E5u);
    EXPECT_EQ(r.chars[1].byteOffset, 3);
    EXPECT_EQ(r.chars[3].codepoint, 0x1F600u);
    EXPECT_EQ(r.chars[3].byteLength, 4);
    EXPECT_EQ(r.chars[4].codepoint, 0xFFFDu);  // a stray byte becomes a replacement character
    EXPECT_EQ(r.plain.substr(r.chars[4].byteOffset, r.chars[4].byteLength), "\xEF\xBF\xBD");
    EXPECT_EQ(r.chars[5].codepoint, '!');
}

TEST(RenderTextChars, BreakOpportunities) {
    struct Case { std::uint32_t prev, cur; bool can; };
    // Breaks come after a space or hyphen, not before, and between kana or kanji. Closing
    // punctuation, small kana, ー and 々 may not start a line, opening brackets may not end one, and
    // Korean syllables stay together.
    const Case cases[] = {
        {'a', 'b', false},      {' ', 'b', true},        {'a', ' ', false},       {0xA0, 'b', false},
        {'-', 'k', true},       {'a', '-', false},       {',', 'b', false},       {U'あ', U'い', true},
        {U'漢', U'字', true},   {'a', U'あ', true},      {U'あ', 'a', true},      {U'あ', U'。', false},
        {U'あ', U'、', false},  {U'あ', U'」', false},   {U'あ', U'ー', false},   {U'あ', U'っ', false},
        {U'あ', U'ッ', false},  {U'あ', U'！', false},   {U'あ', U'…', false},    {U'…', U'…', false},
        {U'「', U'あ', false},  {U'（', U'あ', false},   {U'。', U'「', true},    {U'あ', U'「', true},
        {U'あ', U'々', false},  {0x1F600, 0x1F600, true}, {U'한', U'국', false},  {' ', U'한', true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanBreakBetween(c.prev, c.cur), c.can) << std::hex << c.prev << " " << c.cur;
}

TEST(RenderTextChars, DecodesUtf8AndRejectsMalformedBytes) {
    struct Case { const char* in; std::vector<std::uint32_t> want; };
    // Each byte of a bad sequence yields its own U+FFFD. C0 AF would be a two-byte '/', and ED A0
    // 80 would be U+D800.
    const Case cases[] = {
        {"aé", {'a', 0xE9}},
        {"あ😀", {0x3042, 0x1F600}},
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},      // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
        {"\xE3\x81", {0xFFFD, 0xFFFD}},      // cut short
        {"\x80z", {0xFFFD, 'z'}},
    };
    for (const auto& c : cases) {
        std::string_view s = c.in;
        std::vector<std::uint32_t> got;
        // DecodeUtf8 moves i forward itself; it must take at least one byte even on bad input, or
        // this loop would not end.
        for (std::size_t i = 0; i < s.size();) got.push_back(DecodeUtf8(s, i));
        EXPECT_EQ(got, c.want) << c.in;
    }
}

// Text layout with the real installed fonts, no display: measuring, English word wrap, Japanese
// line breaking, rich-text sizes, marks and offsets, emoji, alignment, carets, the cache, and what
// reaches a (headless) device.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/RenderDevice.h"
#include "platform/render/Text.h"
#include "platform/render/TextChars.h"

using namespace engine;

namespace {

TextSystem& Text() { return TextSystem::Shared(); }

TextStyle Style(float size = 40, std::string font = {}) {
    TextStyle s;
    s.size = size;
    s.font = std::move(font);
    return s;
}

std::string LineText(const TextLayout& l, int line) {
    const auto& ln = l.lines[line];
    std::string s;
    for (int i = ln.firstChar; i < ln.endChar; ++i) s += l.text.substr(l.chars[i].byteOffset, l.chars[i].byteLength);
    return s;
}

std::uint32_t FirstCodepoint(const std::string& s) {
    std::size_t i = 0;
    return s.empty() ? 0 : text::DecodeUtf8(s, i);
}

std::uint32_t LastVisibleCodepoint(const TextLayout& l, int line) {
    const auto& ln = l.lines[line];
    for (int i = ln.endChar - 1; i >= ln.firstChar; --i)
        if (!text::IsSpace(l.chars[i].codepoint) && l.chars[i].codepoint != '\n') return l.chars[i].codepoint;
    return 0;
}

}  // namespace

TEST(RenderTextLayout, MeasuresWithTheRealFonts) {
    const Vec2 wide = Text().PreferredSize("WWWW", Style(40, "Itim"));
    const Vec2 thin = Text().PreferredSize("iiii", Style(40, "Itim"));
    EXPECT_GT(wide.x, thin.x * 2);
    // Sizes scale the measure; Japanese characters are one em each.
    const Vec2 big = Text().PreferredSize("WWWW", Style(80, "Itim"));
    EXPECT_NEAR(big.x / wide.x, 2.0, 0.08);
    EXPECT_NEAR(big.y / wide.y, 2.0, 0.08);
    const Vec2 jp = Text().PreferredSize("日本語のテキスト", Style(40));
    EXPECT_NEAR(jp.x, 8 * 40, 2);
    EXPECT_GT(jp.y, 40);
    EXPECT_LT(jp.y, 40 * 1.6);
    // Different label fonts are different faces with different measures.
    EXPECT_NE(Text().PreferredSize("Hamburger 123", Style(40, "Azedo SDF")).x,
              Text().PreferredSize("Hamburger 123", Style(40, "HennyPenny")).x);
    EXPECT_EQ(Text().PreferredSize("", Style(40)).x, 0);
    EXPECT_GT(Text().PreferredSize("", Style(40)).y, 0);  // an empty label still has a line
}

TEST(RenderTextLayout, EnglishWrapsAtSpacesAndCutsOnlyOverlongWords) {
    const std::string sentence = "The quick brown fox jumps over the lazy dog while the cat sleeps on a warm mat";
    for (float width : {120.0f, 200.0f, 333.0f, 480.0f}) {
        auto l = Text().Layout(sentence, Style(32, "Itim"), {width, 0});
        ASSERT_GT(l->lines.size(), 1u) << width;
        std::string joined;
        for (int i = 0; i < int(l->lines.size()); ++i) {
            std::string t = LineText(*l, i);
            EXPECT_LE(l->lines[i].width, width + 0.01f) << width << " line " << i << " \"" << t << "\"";
            EXPECT_NE(t.front(), ' ') << width;
            if (i + 1 < int(l->lines.size())) {
                EXPECT_EQ(t.back(), ' ') << width << " \"" << t << "\"";
            }
            joined += t;
        }
        EXPECT_EQ(joined, sentence);  // breaks only at spaces, nothing lost
    }
    auto cut = Text().Layout("Supercalifragilistic", Style(32, "Itim"), {100, 0});
    EXPECT_GT(cut->lines.size(), 2u);
    for (const auto& ln : cut->lines) EXPECT_LE(ln.width, 100.01f);
    auto hy = Text().Layout("well-known", Style(32, "Itim"), {Text().PreferredSize("well-kn", Style(32, "Itim")).x, 0});
    ASSERT_EQ(hy->lines.size(), 2u);
    EXPECT_EQ(LineText(*hy, 0), "well-");
    // Without wrapping, only line breaks make lines.
    TextStyle nowrap = Style(32, "Itim");
    nowrap.wrap = false;
    EXPECT_EQ(Text().Layout(sentence + "\nsecond", nowrap, {100, 0})->lines.size(), 2u);
}

TEST(RenderTextLayout, JapaneseKeepsClosingMarksOffLineStarts) {
    const std::string text =
        "「ねえ、きいて！」と彼女は言った。きょうは市場でパンを買った。ちょっとだけ、ほんとうにちょっとだけ、"
        "高かったけど……まあいいか。（あしたもいこう）ラッキー！";
    int checked = 0;
    for (float width = 120; width <= 720; width += 17) {
        auto l = Text().Layout(text, Style(40), {width, 0});
        std::string joined;
        for (int i = 0; i < int(l->lines.size()); ++i) {
            std::string t = LineText(*l, i);
            joined += t;
            EXPECT_LE(l->lines[i].width, width + 0.01f) << width << " \"" << t << "\"";
            if (i > 0) {
                EXPECT_FALSE(text::IsNoLineStart(FirstCodepoint(t))) << width << " line starts \"" << t << "\"";
                ++checked;
            }
            if (i + 1 < int(l->lines.size())) {
                EXPECT_FALSE(text::IsNoLineEnd(LastVisibleCodepoint(*l, i))) << width << " line ends \"" << t << "\"";
            }
        }
        EXPECT_EQ(joined, text);
    }
    EXPECT_GT(checked, 100);
    // A box too narrow for the rule lets closing marks hang past its edge rather than start a line.
    auto narrow = Text().Layout("て！」ね", Style(40), {40, 0});
    ASSERT_EQ(narrow->lines.size(), 2u);
    EXPECT_EQ(LineText(*narrow, 0), "て！」");
    // Japanese breaks between characters; it fills lines instead of waiting for spaces.
    auto l = Text().Layout("あいうえおかきくけこ", Style(40), {200, 0});
    ASSERT_EQ(l->lines.size(), 2u);
    EXPECT_EQ(LineText(*l, 0), "あいうえお");
    // A line that would start with 。 takes the character before it along.
    auto p = Text().Layout("あいうえお。", Style(40), {200, 0});
    ASSERT_EQ(p->lines.size(), 2u);
    EXPECT_EQ(LineText(*p, 1), "お。");
}

TEST(RenderTextLayout, LineBreaksAlignmentAndVerticalPlacement) {
    auto l = Text().Layout("a\n\nb", Style(40), {});
    ASSERT_EQ(l->lines.size(), 3u);
    EXPECT_GT(l->lines[1].height, 0);  // an empty line keeps its height
    EXPECT_NEAR(l->lines[2].top, l->lines[0].height * 2, 0.01);
    EXPECT_NEAR(l->size.y, l->lines[0].height * 3, 0.01);

    TextStyle s = Style(40);
    s.lineSpacing = 0.5f;
    auto spaced = Text().Layout("a\nb", s, {});
    EXPECT_NEAR(spaced->lines[1].top - spaced->lines[0].top, spaced->lines[0].height + 20, 0.01);

    s = Style(40);
    s.align = TextAlign::Right;
    s.verticalAlign = TextVerticalAlign::Bottom;
    auto r = Text().Layout("ab\n<align=center>c</align>\n<align=left>d", s, {600, 400});
    ASSERT_EQ(r->lines.size(), 3u);
    EXPECT_NEAR(r->lines[0].left + r->lines[0].width, 600, 0.01);
    EXPECT_NEAR(r->lines[1].left + r->lines[1].width / 2, 300, 0.01);
    EXPECT_NEAR(r->lines[2].left, 0, 0.01);
    EXPECT_NEAR(r->lines[2].top + r->lines[2].height, 400, 0.01);
    s.verticalAlign = TextVerticalAlign::Middle;
    auto m = Text().Layout("ab", s, {600, 400});
    EXPECT_NEAR(m->bounds.y * 2 + m->bounds.height, 400, 0.01);
    // Trailing spaces do not push right-aligned text away from the edge.
    auto sp = Text().Layout("ab   ", s, {600, 400});
    EXPECT_NEAR(sp->lines[0].width, r->lines[0].width, 0.01);
}

TEST(RenderTextLayout, RichTextSizesOffsetsSpacingColoursAndMarks) {
    auto plain = Text().Layout("xx", Style(40), {});
    auto big = Text().Layout("x<size=200%>x</size>", Style(40), {});
    EXPECT_GT(big->lines[0].height, plain->lines[0].height * 1.5f);
    EXPECT_NEAR(big->glyphs[1].rect.height, (plain->glyphs[1].rect.height - 2) * 2 + 2, 3);

    auto up = Text().Layout("x<voffset=0.5em>x", Style(40), {});
    EXPECT_NEAR(up->glyphs[0].rect.y - up->glyphs[1].rect.y, 20, 0.01);

    auto spaced = Text().Layout("<cspace=0.25em>xx</cspace>x", Style(40), {});
    auto normal = Text().Layout("xxx", Style(40), {});
    EXPECT_NEAR(spaced->size.x - normal->size.x, 20, 0.01);
    TextStyle cs = Style(40);
    cs.characterSpacing = 0.25f;
    EXPECT_NEAR(Text().Layout("xxx", cs, {})->size.x - normal->size.x, 20, 0.01);  // between characters only

    auto col = Text().Layout("a<color=#FF000080>b</color>c", Style(40), {});
    ASSERT_EQ(col->glyphs.size(), 3u);
    EXPECT_EQ(col->glyphs[1].color, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(col->glyphs[2].color, Color::White());

    auto mk = Text().Layout("ab<mark=#FFFF0080>cd</mark>e", Style(40), {});
    ASSERT_EQ(mk->marks.size(), 1u);
    const auto& mark = mk->marks[0];
    EXPECT_EQ(mark.firstChar, 2);
    EXPECT_EQ(mark.endChar, 4);
    EXPECT_NEAR(mark.rect.x, mk->chars[2].box.x, 0.01);
    EXPECT_NEAR(mark.rect.x + mark.rect.width, mk->chars[4].box.x, 0.01);
    EXPECT_EQ(mark.color, (Color{1, 1, 0, 128 / 255.0f}));
    // A mark across a wrap becomes one rectangle per line.
    auto wrapped = Text().Layout("<mark=#FF0>あいうえおかきく</mark>", Style(40), {200, 0});
    EXPECT_EQ(wrapped->marks.size(), 2u);
}

TEST(RenderTextLayout, EmojiComeFromTheColourFace) {
    auto l = Text().Layout("A😀B🍞", Style(40), {});
    ASSERT_EQ(l->glyphs.size(), 4u);
    EXPECT_FALSE(l->glyphs[0].emoji);
    EXPECT_TRUE(l->glyphs[1].emoji);
    EXPECT_TRUE(l->glyphs[3].emoji);
    EXPECT_NEAR(l->chars[1].box.width, 40 * 1.25, 6);  // about an em and a quarter
    // Variation selectors and joiners join the character before them.
    auto v = Text().Layout("❤️x", Style(40), {});
    ASSERT_EQ(v->CharCount(), 2);
    EXPECT_EQ(v->chars[0].byteLength, 6);
    Image e = Text().RenderEmoji("🍞", 64);
    ASSERT_FALSE(e.Empty());
    EXPECT_NEAR(e.Height(), 64 * 128 / 109.0, 3);
    int coloured = 0;
    for (int y = 0; y < e.Height(); ++y)
        for (int x = 0; x < e.Width(); ++x) {
            std::uint32_t p = e.PixelRGBA(x, y);
            int r = p >> 24, g = (p >> 16) & 0xff, b = (p >> 8) & 0xff;
            if ((p & 0xff) > 128 && (std::abs(r - g) > 40 || std::abs(g - b) > 40)) ++coloured;
        }
    EXPECT_GT(coloured, 200);
    EXPECT_TRUE(Text().RenderEmoji("a", 64).Empty());
}

TEST(RenderTextLayout, FitSizeFindsTheLargestSizeThatFits) {
    const std::string t = "長い説明文がここに入ります。とても長い説明文です。";
    const Vec2 box{400, 150};
    const float size = Text().FitSize(t, Style(), box, 10, 80);
    ASSERT_GT(size, 10);
    ASSERT_LT(size, 80);
    const Vec2 at = Text().Layout(t, Style(size), {box.x, 0})->size;
    EXPECT_LE(at.y, box.y);
    EXPECT_GT(Text().Layout(t, Style(size + 1), {box.x, 0})->size.y, box.y);
    EXPECT_EQ(Text().FitSize("x", Style(), {400, 150}, 10, 80), 80);
    EXPECT_EQ(Text().FitSize(t, Style(), {400, 5}, 10, 80), 10);  // nothing fits: the smallest
    TextStyle one = Style();
    one.wrap = false;
    EXPECT_LE(Text().Layout(t, Style(Text().FitSize(t, one, {400, 150}, 10, 80)), {})->size.x, 400);
}

// Shrinking to fit keeps the words of spaced scripts whole: a size that fits only by cutting a word
// is too big. A word too long even at the smallest size is cut there. Japanese breaks between
// characters, so its fit stays the largest size whose lines fit the box.
TEST(RenderTextLayout, FitSizeShrinksRatherThanCutAWord) {
    auto fitsBox = [](const TextLayout& l, Vec2 box) { return l.size.x <= box.x + 0.01f && l.size.y <= box.y + 0.01f; };
    // Every line but the last ends at a space or after a hyphen.
    auto wordsWhole = [](const TextLayout& l) {
        for (int i = 0; i + 1 < int(l.lines.size()); ++i) {
            const std::uint32_t last = l.chars[l.lines[i].endChar - 1].codepoint;
            if (!text::IsSpace(last) && last != '-') return false;
        }
        return true;
    };
    struct Case {
        const char* text;
        Vec2 box;
    };
    const Case spaced[] = {
        {"Bookmark", {70, 140}},
        {"Bookmark", {140, 140}},
        {"Transfer data", {120, 200}},
        {"Show them to Shiori", {150, 300}},
        {"well-known bookshop", {160, 300}},
        {"책갈피", {70, 140}},
        {"데이터 이전", {90, 200}},
    };
    for (const Case& c : spaced) {
        const TextStyle style = Style(40, "しねきゃぷしょん");
        const float size = Text().FitSize(c.text, style, c.box, 8, 72);
        TextStyle at = style;
        at.size = size;
        auto l = Text().Layout(c.text, at, {c.box.x, 0});
        EXPECT_TRUE(fitsBox(*l, c.box)) << c.text << " at " << size;
        EXPECT_TRUE(wordsWhole(*l)) << c.text << " at " << size << ": \"" << LineText(*l, 0) << "\" first";
        EXPECT_FALSE(l->wordsCut) << c.text;
        // The next size up cuts a word or leaves the box.
        at.size = size + 1;
        auto bigger = Text().Layout(c.text, at, {c.box.x, 0});
        EXPECT_TRUE(!fitsBox(*bigger, c.box) || !wordsWhole(*bigger)) << c.text << " at " << size + 1;
    }
    // At its smallest size a word still too long for the box is cut.
    const TextStyle style = Style(40, "しねきゃぷしょん");
    EXPECT_EQ(Text().FitSize("Bookmark", style, {30, 300}, 12, 40), 12);
    TextStyle small = style;
    small.size = 12;
    auto cut = Text().Layout("Bookmark", small, {30, 0});
    EXPECT_GT(cut->lines.size(), 1u);
    EXPECT_TRUE(cut->wordsCut);
    // Japanese: the largest size whose lines fit, cut anywhere between characters.
    for (const Case& c : {Case{"しおり", {70, 140}}, Case{"それから、十年。", {160, 110}},
                          Case{"長い説明文がここに入ります。", {200, 150}}}) {
        const float size = Text().FitSize(c.text, style, c.box, 8, 72);
        float largest = 8;
        for (int s = 8; s <= 72; ++s) {
            TextStyle at = style;
            at.size = float(s);
            if (fitsBox(*Text().Layout(c.text, at, {c.box.x, 0}), c.box)) largest = float(s);
        }
        EXPECT_EQ(size, largest) << c.text;
    }
}

TEST(RenderTextLayout, CaretsFollowCharacters) {
    auto l = Text().Layout("ab\ncd", Style(40), {});
    ASSERT_EQ(l->CharCount(), 5);
    const Rect b = l->chars[1].box;
    EXPECT_EQ(l->CaretIndexAt({b.x + b.width * 0.9f, b.y + 5}), 2);
    EXPECT_EQ(l->CaretIndexAt({b.x + b.width * 0.1f, b.y + 5}), 1);
    EXPECT_EQ(l->CaretIndexAt({1000, b.y + 5}), 2);  // end of the first line, before the break
    EXPECT_EQ(l->CaretIndexAt({1000, l->lines[1].top + 5}), 5);
    EXPECT_EQ(l->CaretIndexAt({-50, -50}), 0);
    EXPECT_NEAR(l->CaretRect(5).x, l->chars[4].box.x + l->chars[4].box.width - 1, 0.01);
    EXPECT_NEAR(l->CaretRect(3).y, l->lines[1].top, 0.01);
    auto empty = Text().Layout("", Style(40), {});
    EXPECT_EQ(empty->CaretIndexAt({10, 10}), 0);
    EXPECT_GT(empty->CaretRect(0).height, 0);
}

TEST(RenderTextLayout, AMachineWithoutFontsStillLaysOutAndDraws) {
    TextSystem bare{FontTable{}};
    auto l = bare.Layout("<size=200%>文字</size> text 😀", Style(40), {100, 0});
    EXPECT_EQ(l->CharCount(), 9);
    EXPECT_GT(l->size.x, 0);
    EXPECT_TRUE(l->glyphs.empty());  // nothing to draw with
    auto d = MakeHeadlessRenderDevice();
    d->BeginFrame();
    bare.DrawAt(*d, *l, {0, 0});
    d->Present();
    EXPECT_EQ(d->Stats().triangles, 0);
    EXPECT_TRUE(bare.RenderEmoji("😀", 32).Empty());
}

TEST(RenderTextLayout, CachesUntilTextStyleOrBoxChange) {
    TextSystem ts(FontTable::Discover());
    auto a = ts.Layout("同じ文", Style(40), {300, 0});
    EXPECT_EQ(ts.Layout("同じ文", Style(40), {300, 0}), a);
    EXPECT_NE(ts.Layout("同じ文", Style(41), {300, 0}), a);
    EXPECT_NE(ts.Layout("同じ文", Style(40), {301, 0}), a);
    TextStyle red = Style(40);
    red.color = {1, 0, 0, 1};
    EXPECT_NE(ts.Layout("同じ文", red, {300, 0}), a);
    EXPECT_EQ(ts.GetStats().layouts, 4);
    EXPECT_EQ(ts.GetStats().cacheHits, 1);
}

TEST(RenderTextLayout, DrawsFromSharedAtlasPagesOnTheHeadlessDevice) {
    TextSystem ts(FontTable::Discover());
    auto d = MakeHeadlessRenderDevice();
    auto a = ts.Layout("こんにちは、世界", Style(40), {});
    auto b = ts.Layout("Hello there", Style(40, "Itim"), {});
    d->BeginFrame();
    ts.DrawAt(*d, *a, {10, 10});
    ts.DrawAt(*d, *b, {10, 100});
    d->Present();
    EXPECT_EQ(d->Stats().drawCalls, 1);  // one atlas page, one batch
    EXPECT_EQ(d->Stats().triangles, 2 * int(a->glyphs.size() + b->glyphs.size()));
    EXPECT_EQ(ts.GetStats().rasterized, 0);  // headless: places only, no pixels

    d->BeginFrame();
    ts.Draw(*d, *a, Affine2{}, {.visibleCharacters = 3});
    d->Present();
    EXPECT_EQ(d->Stats().triangles, 6);
    const Color hidden[] = {Color::White(), Color::Clear()};
    d->BeginFrame();
    ts.Draw(*d, *a, Affine2{}, {.charColors = hidden});
    d->Present();
    EXPECT_EQ(d->Stats().triangles, 2 * int(a->glyphs.size() - 1));
    auto m = ts.Layout("<mark=#FF000080>mark</mark>", Style(40), {});
    d->BeginFrame();
    ts.DrawAt(*d, *m, {0, 0});
    d->Present();
    EXPECT_EQ(d->Stats().drawCalls, 2);  // the glyphs, then the mark over them
}

// Text drawn for real by SDL's software renderer into memory (no display needed): glyph pixels land
// where the layout says, in their colour; emoji keep their own colours; marks, letter-by-letter
// appearing and per-character alpha show; the atlas survives a change of device.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/Png.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Text.h"

using namespace engine;

namespace {

std::unique_ptr<RenderDevice> Offscreen() {
    WindowOptions o;
    o.offscreen = true;
    o.size = {1920, 1080};
    std::string err;
    auto d = MakeSdlRenderDevice(o, &err);
    EXPECT_TRUE(d) << err;
    return d;
}

struct Ink {
    int pixels = 0, coloured = 0;
    double r = 0, g = 0, b = 0;
};

// Pixels in `area` of `img` that differ from the black background.
Ink InkIn(const Image& img, RectI area) {
    Ink ink;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            std::uint32_t p = img.PixelRGBA(x, y);
            int r = p >> 24, g = (p >> 16) & 0xff, b = (p >> 8) & 0xff;
            if (r + g + b < 60) continue;
            ++ink.pixels;
            ink.r += r;
            ink.g += g;
            ink.b += b;
            if (std::abs(r - g) > 40 || std::abs(g - b) > 40 || std::abs(r - b) > 40) ++ink.coloured;
        }
    if (ink.pixels) {
        ink.r /= ink.pixels;
        ink.g /= ink.pixels;
        ink.b /= ink.pixels;
    }
    return ink;
}

RectI Px(Rect r) { return {int(r.x), int(r.y), int(r.width + 1), int(r.height + 1)}; }

class RenderTextDraw : public ::testing::Test {
protected:
    void SetUp() override {
        d = Offscreen();
        ASSERT_TRUE(d);
    }
    static TextStyle Size(float px) {
        TextStyle s;
        s.size = px;
        return s;
    }
    TextSystem ts{FontTable::Discover()};
    std::unique_ptr<RenderDevice> d;
};

}  // namespace

TEST_F(RenderTextDraw, GlyphsLandWhereTheLayoutPutsThem) {
    auto l = ts.Layout("日<color=#FF0000>本</color>😀", Size(80), {});
    ASSERT_EQ(l->glyphs.size(), 3u);
    d->BeginFrame(Color::Black());
    ts.DrawAt(*d, *l, {100, 100});
    Image shot = d->CaptureScreen();
    auto at = [&](int g) {
        Rect r = l->glyphs[g].rect;
        r.x += 100;
        r.y += 100;
        return InkIn(shot, Px(r));
    };
    Ink white = at(0), red = at(1), emoji = at(2);
    EXPECT_GT(white.pixels, 300);
    EXPECT_GT(white.r, 200);
    EXPECT_GT(white.b, 200);
    EXPECT_GT(red.pixels, 300);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 30);
    EXPECT_GT(emoji.coloured, 500);  // its own yellow, not the text colour
    // Nothing outside the text's bounds.
    EXPECT_EQ(InkIn(shot, {0, 0, 1920, 95}).pixels, 0);
    EXPECT_EQ(InkIn(shot, {int(100 + l->size.x) + 4, 0, 600, 1080}).pixels, 0);
    EXPECT_GT(ts.GetStats().rasterized, 2);
    d->Present();
}

TEST_F(RenderTextDraw, MarksLettersAndPerCharacterAlpha) {
    auto l = ts.Layout("ABC<mark=#00FF0080>DE</mark>", Size(60), {});
    d->BeginFrame(Color::Black());
    ts.DrawAt(*d, *l, {0, 0});
    Image shot = d->CaptureScreen();
    const Rect m = l->marks.at(0).rect;
    // Mid-mark, between letters or over them, the half green shows everywhere.
    const RectI inner = Px({m.x + 2, m.y + 2, m.width - 4, m.height - 4});
    Ink mark = InkIn(shot, inner);
    EXPECT_GT(mark.g, 100);
    EXPECT_EQ(mark.pixels, inner.width * inner.height);

    // Letter by letter: only the first two characters; per-character alpha hides the first.
    d->BeginFrame(Color::Black());
    const Color alpha[] = {Color::Clear()};
    ts.Draw(*d, *l, Affine2{}, {.visibleCharacters = 2, .charColors = alpha});
    shot = d->CaptureScreen();
    auto ink = [&](int c) { return InkIn(shot, Px(l->chars[c].box)).pixels; };
    EXPECT_EQ(ink(0), 0);
    EXPECT_GT(ink(1), 100);
    EXPECT_EQ(ink(2), 0);
    EXPECT_EQ(ink(3), 0);  // the mark waits for its characters
    d->Present();
}

TEST_F(RenderTextDraw, SmallWindowsGetGlyphsRasterizedForTheirPixels) {
    WindowOptions o;
    o.offscreen = true;
    o.size = {960, 540};
    d = MakeSdlRenderDevice(o);
    ASSERT_TRUE(d);
    auto l = ts.Layout("H", Size(80), {});
    const int before = ts.GetStats().glyphs;
    d->BeginFrame(Color::Black());
    ts.DrawAt(*d, *l, {0, 0});
    EXPECT_EQ(ts.GetStats().glyphs, before + 1);  // a 40-pixel H besides the 80-unit one
    Image shot = d->CaptureScreen();
    // The ink sits where the design-size glyph would, halved.
    const Rect g = l->glyphs[0].rect;
    Ink inside = InkIn(shot, Px({g.x / 2, g.y / 2, g.width / 2, g.height / 2}));
    EXPECT_GT(inside.pixels, 150);
    EXPECT_EQ(InkIn(shot, {0, 0, 960, 540}).pixels, inside.pixels);
    d->Present();

    // Any window scale: a window at 85% draws 68-pixel bitmaps for 80-unit text, on whole pixels,
    // so text placed between pixels looks like text on them, only moved (the software rasterizer
    // may still take one row more or less at an edge).
    o.size = {1632, 918};
    d = MakeSdlRenderDevice(o);
    ASSERT_TRUE(d);
    auto picture = [&](Vec2 at) {
        d->BeginFrame(Color::Black());
        ts.DrawAt(*d, *l, at);
        Image img = d->CaptureScreen();
        d->Present();
        return img;
    };
    const Image whole = picture({100, 100}), between = picture({100 + 0.5f / 0.85f, 100 + 0.3f / 0.85f});
    EXPECT_EQ(ts.GetStats().glyphs, before + 2);
    auto inkBox = [](const Image& img) {
        RectI box{img.Width(), img.Height(), 0, 0};
        int x1 = -1, y1 = -1;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x)
                if (img.PixelRGBA(x, y) >> 24) {
                    box.x = std::min(box.x, x), box.y = std::min(box.y, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        box.width = x1 - box.x + 1;
        box.height = y1 - box.y + 1;
        return box;
    };
    const RectI a = inkBox(whole), b = inkBox(between);
    EXPECT_NEAR(a.height, 68 * (l->glyphs[0].rect.height - 2) / 80, 2);  // the 68-pixel bitmap, unscaled
    EXPECT_NEAR(a.width, b.width, 1);
    EXPECT_NEAR(a.height, b.height, 1);
    const Ink wi = InkIn(whole, a), bi = InkIn(between, b);
    EXPECT_NEAR(wi.pixels, bi.pixels, wi.pixels / 25);
}

TEST_F(RenderTextDraw, AtlasFollowsANewDevice) {
    d.reset();
    auto l = ts.Layout("ok", Size(60), {});
    auto headless = MakeHeadlessRenderDevice();
    headless->BeginFrame();
    ts.DrawAt(*headless, *l, {0, 0});
    headless->Present();
    for (int round = 0; round < 2; ++round) {
        d = Offscreen();
        ASSERT_TRUE(d);
        d->BeginFrame(Color::Black());
        ts.DrawAt(*d, *l, {0, 0});
        EXPECT_GT(InkIn(d->CaptureScreen(), Px(l->bounds)).pixels, 200) << round;
        d->Present();
    }
}

// A page of every label font, script and tag. With SLUMRIDE_SAMPLE_DIR set it is also written there
// as render-text-sample.png (docs/engine-render-text.png comes from this).
TEST_F(RenderTextDraw, SamplePageShowsEveryFontScriptAndTag) {
    d->BeginFrame(Color{0.16f, 0.12f, 0.18f, 1});
    TextStyle s = Size(48);
    float y = 30;
    std::vector<std::pair<std::shared_ptr<const TextLayout>, Vec2>> drawn;
    auto draw = [&](std::shared_ptr<const TextLayout> l, Vec2 at) {
        ts.DrawAt(*d, *l, at);
        drawn.emplace_back(std::move(l), at);
    };
    for (const char* f : {"Azedo SDF", "しねきゃぷしょん", "やさしさゴシック手書き", "HennyPenny", "Itim", "Yanolja"}) {
        s.font = f;
        auto l = ts.Layout(std::string(f) + ": 市場で🍞を買った。Hello, world! 안녕하세요 123", s, {});
        draw(l, {40, y});
        y += l->size.y + 6;
    }
    s = Size(40);
    auto rich = ts.Layout(
        "<size=150%>大きい</size>と<size=70%>小さい</size>、<color=#FFAA00>オレンジ</color>、"
        "<color=#FFFFFF80>半透明</color>、<mark=#FFFF0060>ハイライト</mark>、<voffset=0.4em>上</voffset>、"
        "<cspace=0.3em>広い字間</cspace>",
        s, {1840, 0});
    draw(rich, {40, y});
    y += rich->size.y + 10;
    const std::string jp =
        "「ねえ、きいて！」と彼女は言った。きょうは市場でパンを買った。ちょっとだけ、ほんとうにちょっとだけ、"
        "高かったけど……まあいいか。（あしたもいこう）ラッキー！";
    auto wrapped = ts.Layout(jp, s, {700, 0});
    d->FillRect({40, y, 700, wrapped->size.y}, Color{1, 1, 1, 0.08f});
    draw(wrapped, {40, y});
    TextStyle en = s;
    en.font = "Itim";
    auto english = ts.Layout("The quick brown fox jumps over the lazy dog while the cat sleeps on a warm mat. 🐱🐶", en, {700, 0});
    d->FillRect({800, y, 700, english->size.y}, Color{1, 1, 1, 0.08f});
    draw(english, {800, y});
    TextStyle kr = s;
    kr.font = "Yanolja";
    kr.align = TextAlign::Right;
    auto korean = ts.Layout("시장에서 빵을 샀어요. 조금 비쌌지만 괜찮아요! 🍞✨", kr, {360, 0});
    draw(korean, {1520, y});

    Image shot = d->CaptureScreen();
    for (const auto& [l, at] : drawn)
        for (const auto& line : l->lines) {
            if (line.width <= 0) continue;
            Rect r{at.x + line.left, at.y + line.top, line.width, line.height};
            EXPECT_GT(InkIn(shot, Px(r)).pixels, 100) << l->text.substr(0, 30);
        }
    int emoji = 0;
    for (const auto& [l, at] : drawn)
        for (const auto& g : l->glyphs)
            if (g.emoji) {
                ++emoji;
                Rect r = g.rect;
                r.x += at.x;
                r.y += at.y;
                EXPECT_GT(InkIn(shot, Px(r)).coloured, 50) << l->text.substr(0, 30);
            }
    EXPECT_GE(emoji, 10);
    if (const char* dir = std::getenv("SLUMRIDE_SAMPLE_DIR")) {
        std::string err;
        EXPECT_TRUE(WritePngFile(std::string(dir) + "/render-text-sample.png", shot, {.dropAlpha = true}, &err)) << err;
    }
    d->Present();
}

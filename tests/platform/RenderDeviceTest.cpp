// The drawing interface on the headless device and on SDL's software renderer drawing offscreen
// (no display needed): letterboxing, batching, clips, tint, targets and capture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/render/Png.h"
#include "platform/render/RenderDevice.h"

using namespace engine;

namespace {

std::unique_ptr<RenderDevice> Offscreen(IntSize size = {1920, 1080}) {
    WindowOptions o;
    o.offscreen = true;
    o.size = size;
    std::string err;
    auto d = MakeSdlRenderDevice(o, &err);
    EXPECT_TRUE(d) << err;
    return d;
}

// Channels of a pixel, tolerant of the renderer's rounding.
::testing::AssertionResult Near(std::uint32_t got, std::uint32_t want, int tol = 3) {
    for (int s = 0; s < 32; s += 8) {
        int a = int((got >> s) & 0xff), b = int((want >> s) & 0xff);
        if (std::abs(a - b) > tol)
            return ::testing::AssertionFailure() << std::hex << "pixel 0x" << got << " wanted 0x" << want;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(RenderDevice, FitsTheDesignAreaWithLetterbox) {
    struct Case { IntSize out; Viewport want; };
    const Case cases[] = {
        {{1920, 1080}, {{0, 0, 1920, 1080}, 1.0f}},
        {{1280, 720}, {{0, 0, 1280, 720}, 2.0f / 3}},
        {{1000, 1000}, {{0, 218, 1000, 563}, 1000.0f / 1920}},  // bars above and below
        {{2560, 1080}, {{320, 0, 1920, 1080}, 1.0f}},           // bars left and right
        {{0, 0}, {}},
    };
    for (const auto& c : cases) {
        Viewport v = RenderDevice::FitViewport(c.out, {1920, 1080});
        EXPECT_EQ(v.pixels, c.want.pixels) << c.out.width << "x" << c.out.height;
        EXPECT_NEAR(v.scale, c.want.scale, 1e-5);
    }
    auto d = MakeHeadlessRenderDevice({2560, 1080});
    EXPECT_EQ(d->WindowToDesign({320, 540}), (Vec2{0, 540}));
    EXPECT_EQ(d->DesignToWindow({1920, 0}), (Vec2{2240, 0}));
}

TEST(RenderDevice, HeadlessKeepsSizesBatchesAndClips) {
    auto d = MakeHeadlessRenderDevice();
    EXPECT_TRUE(d->IsHeadless());
    auto a = d->CreateTexture(Image(30, 20, Color::White()));
    auto b = d->CreateTexture(8, 8);
    auto rt = d->CreateRenderTarget(64, 32);
    ASSERT_TRUE(a && b && rt);
    EXPECT_EQ(a->Size(), (IntSize{30, 20}));
    EXPECT_TRUE(rt->IsRenderTarget());
    EXPECT_FALSE(a->IsRenderTarget());
    EXPECT_FALSE(d->CreateTexture(0, 5));

    d->BeginFrame();
    for (int i = 0; i < 10; ++i) d->DrawQuad(a.get(), {float(i), 0, 10, 10});  // one batch
    d->DrawQuad(b.get(), {0, 0, 5, 5});                                         // texture change
    d->DrawQuad(b.get(), {0, 0, 5, 5}, {0, 0, 1, 1}, Color::White(), BlendMode::Additive);
    d->PushClip({100, 100, 200, 200});
    d->PushClip({250, 50, 200, 100});
    EXPECT_EQ(d->CurrentClip(), (Rect{250, 100, 50, 50}));
    d->FillRect({0, 0, 10, 10}, Color::Black());
    d->PushClip({0, 0, 10, 10});  // nothing left: drawn geometry is dropped, not submitted
    d->FillRect({0, 0, 10, 10}, Color::Black());
    d->PopClip();
    d->PopClip();
    d->PopClip();
    EXPECT_EQ(d->CurrentClip(), std::nullopt);
    // A triangle with a bad index goes; the ones after it keep their corners.
    const Vertex tri[3] = {};
    const int bad[9] = {0, 1, 2, 0, 7, 2, 2, 1, 0};
    d->DrawTriangles(nullptr, tri, bad);
    d->Present();
    EXPECT_EQ(d->Stats().drawCalls, 5);
    EXPECT_EQ(d->Stats().triangles, 28);
    EXPECT_EQ(d->CaptureScreen().Width(), 1920);
    EXPECT_EQ(d->CaptureScreen(Rect{10, 10, 100, 50}).Height(), 50);
}

TEST(RenderDevice, PushedAndResizeEventsReachTheQueue) {
    auto d = MakeHeadlessRenderDevice();
    d->PushEvent(InputEvent::Pointer(InputEventType::PointerDown, {10, 20}));
    d->SetWindowSize({1280, 720});
    InputQueue q;
    d->PollEvents(q);
    ASSERT_EQ(q.Size(), 2u);
    EXPECT_EQ(q[0].type, InputEventType::PointerDown);
    EXPECT_EQ(q[1].type, InputEventType::WindowResized);
    EXPECT_EQ(q[1].size, (IntSize{1280, 720}));
    EXPECT_FLOAT_EQ(d->ScreenViewport().scale, 2.0f / 3);
}

TEST(RenderDeviceSdl, OffscreenDrawsTintedQuadsTrianglesAndClips) {
    auto d = Offscreen({960, 540});  // half scale: design units map to half pixels
    ASSERT_TRUE(d);
    EXPECT_EQ(d->BackendName(), "sdl:offscreen");
    auto white = d->CreateTexture(Image(4, 4, Color::White()));
    d->BeginFrame(Color{0, 0, 1, 1});
    d->FillRect({0, 0, 400, 400}, Color{1, 0, 0, 1});
    d->DrawQuad(white.get(), {400, 0, 400, 400}, {0, 0, 1, 1}, Color{0, 1, 0, 0.5f});  // over blue
    const Vertex tri[3] = {{{800, 0}, {}, Color::White()}, {{1200, 0}, {}, Color::White()}, {{800, 400}, {}, Color::White()}};
    d->DrawTriangles(nullptr, tri);
    d->PushClip({0, 600, 100, 100});
    d->FillRect({0, 500, 1000, 500}, Color{1, 1, 0, 1});
    d->PopClip();
    Image img = d->CaptureScreen();
    ASSERT_EQ(img.Width(), 960);
    EXPECT_TRUE(Near(img.PixelRGBA(100, 100), 0xff0000ff));
    EXPECT_TRUE(Near(img.PixelRGBA(300, 100), 0x008080ff));  // half green over blue
    EXPECT_TRUE(Near(img.PixelRGBA(420, 20), 0xffffffff));   // inside the triangle
    EXPECT_TRUE(Near(img.PixelRGBA(590, 190), 0x0000ffff));  // past its hypotenuse
    EXPECT_TRUE(Near(img.PixelRGBA(25, 325), 0xffff00ff));   // inside the clip
    EXPECT_TRUE(Near(img.PixelRGBA(75, 325), 0x0000ffff));   // right of the clip
    d->Present();
}

TEST(RenderDeviceSdl, TexturedMeshesMapTheirUvs) {
    auto d = Offscreen({1920, 1080});
    ASSERT_TRUE(d);
    Image img(2, 1);
    img.SetPixelRGBA(0, 0, 0xff0000ff);
    img.SetPixelRGBA(1, 0, 0x0000ffff);
    auto tex = d->CreateTexture(img);
    tex->SetFilter(TextureFilter::Nearest);
    d->BeginFrame(Color::Black());
    // A bent strip, the way a page curl folds: four triangles over one texture.
    const Vertex v[6] = {{{100, 100}, {0, 0}}, {{300, 100}, {0.5f, 0}}, {{500, 150}, {1, 0}},
                         {{100, 300}, {0, 1}}, {{300, 300}, {0.5f, 1}}, {{500, 350}, {1, 1}}};
    const int idx[12] = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4};
    d->DrawTriangles(tex.get(), v, idx);
    Image shot = d->CaptureScreen();
    EXPECT_TRUE(Near(shot.PixelRGBA(200, 200), 0xff0000ff));
    EXPECT_TRUE(Near(shot.PixelRGBA(400, 250), 0x0000ffff));
    EXPECT_TRUE(Near(shot.PixelRGBA(450, 130), 0x000000ff));  // above the bent edge
    EXPECT_EQ(d->Stats().drawCalls, 1);
    d->Present();
}

// Large pictures sampled far into a big atlas page: the software renderer's texel arithmetic
// overflows on such triangles (the town's layers behind a shop came out as smears). Every pixel
// must show the texel its place maps to.
TEST(RenderDeviceSdl, LargeTrianglesFarIntoAPageKeepTheirTexels) {
    constexpr int kPage = 2048;
    // Each texel says where it is: x and y in red and green, their high bits in blue.
    Image page(kPage, kPage);
    for (int y = 0; y < kPage; ++y)
        for (int x = 0; x < kPage; ++x)
            page.SetPixelRGBA(x, y, std::uint32_t(x & 255) << 24 | std::uint32_t(y & 255) << 16 |
                                        std::uint32_t((x >> 8) | (y >> 8) << 4) << 8 | 0xff);
    auto texelAt = [](std::uint32_t p) {
        const int hi = int((p >> 8) & 0xff);
        return Vec2{float(int(p >> 24) | (hi & 15) << 8), float(int((p >> 16) & 0xff) | (hi >> 4) << 8)};
    };
    struct Case {
        const char* what;
        Rect dest;    // pixels of the 1920x1080 screen
        RectI texels;  // a negative width mirrors
    };
    const Case cases[] = {
        {"a layer wider than the screen, low on a page", {-319.5f, 103, 1600, 280}, {2, 1290, 1920, 560}},
        {"the sky over the whole screen and past it", {-570, -352, 2100, 900 + 352}, {2, 2, 1920, 1080}},
        {"a few texels far into the page stretched over the screen", {0, 0, 1920, 1080}, {1900, 1900, 8, 4}},
        {"a mirrored picture", {100, 50, 1700, 1000}, {1922, 1000, -1900, 1000}},
        {"a small picture (no cutting)", {500, 500, 64, 32}, {1984, 2000, 64, 32}},


    };
    auto d = Offscreen({1920, 1080});
    ASSERT_TRUE(d);
    auto tex = d->CreateTexture(page);
    tex->SetFilter(TextureFilter::Nearest);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d->BeginFrame(Color::Black());
        const Rect uv = tex->UvOf(c.texels);
        d->DrawQuad(tex.get(), c.dest, uv, Color::White());
        Image shot = d->CaptureScreen();
        const float tolX = 1 + std::abs(c.texels.width / c.dest.width), tolY = 1 + std::abs(c.texels.height / c.dest.height);
        int wrong = 0, seen = 0;
        for (int y = 4; y < 1080; y += 7)
            for (int x = 3; x < 1920; x += 7) {
                const float fx = (x + 0.5f - c.dest.x) / c.dest.width, fy = (y + 0.5f - c.dest.y) / c.dest.height;
                // Away from the edges, where a pixel's rounding may pick either side.
                if (fx < 0.01f || fx > 0.99f || fy < 0.01f || fy > 0.99f) continue;
                const Vec2 want{c.texels.x + fx * c.texels.width, c.texels.y + fy * c.texels.height};
                const Vec2 got = texelAt(shot.PixelRGBA(x, y));
                ++seen;
                // A pixel and a texel of rounding; a lost texel coordinate is off by hundreds.
                if (std::abs(got.x - want.x) > tolX || std::abs(got.y - want.y) > tolY) {
                    if (wrong++ < 3)
                        ADD_FAILURE() << "at " << x << "," << y << " texel " << got.x << "," << got.y << " wanted "
                                      << want.x << "," << want.y;
                }
            }
        EXPECT_GT(seen, 20);
        EXPECT_EQ(wrong, 0) << "of " << seen << " pixels";
        d->Present();
    }
    // A bent mesh of large triangles (a page curl) over the far half of the page.
    d->BeginFrame(Color::Black());
    const Rect uv = tex->UvOf({1000, 1000, 1000, 1000});
    const Vertex v[4] = {{{0, 0}, {uv.x, uv.y}},
                         {{1920, 0}, {uv.x + uv.width, uv.y}},
                         {{1920, 1080}, {uv.x + uv.width, uv.y + uv.height}},
                         {{0, 1080}, {uv.x, uv.y + uv.height}}};
    const int idx[6] = {0, 1, 3, 1, 2, 3};  // not the quad's own split: cut as plain triangles
    d->DrawTriangles(tex.get(), v, idx);
    Image shot = d->CaptureScreen();
    for (int y = 100; y < 1080; y += 200)
        for (int x = 100; x < 1920; x += 300) {
            const Vec2 got = texelAt(shot.PixelRGBA(x, y));
            EXPECT_NEAR(got.x, 1000 + (x + 0.5f) / 1920 * 1000, 2.5f) << x << "," << y;
            EXPECT_NEAR(got.y, 1000 + (y + 0.5f) / 1080 * 1000, 2.5f) << x << "," << y;
        }
    d->Present();
}

TEST(RenderDeviceSdl, OffscreenLetterboxKeepsBarsBlack) {
    auto d = Offscreen({1000, 1000});
    ASSERT_TRUE(d);
    d->BeginFrame(Color::White());
    d->FillRect({-500, -500, 3000, 3000}, Color{1, 0, 0, 1});  // nothing spills into the bars
    EXPECT_EQ(d->CaptureScreen().Height(), 563);                // the design area only
    Image win = d->CaptureWindow();
    ASSERT_EQ(win.Width(), 1000);
    EXPECT_TRUE(Near(win.PixelRGBA(500, 100), 0x000000ff));
    EXPECT_TRUE(Near(win.PixelRGBA(500, 500), 0xff0000ff));
    EXPECT_TRUE(Near(win.PixelRGBA(500, 900), 0x000000ff));
    // Resizing the offscreen window moves the design area with it.
    d->SetWindowSize({400, 225});
    d->BeginFrame(Color{0, 1, 0, 1});
    EXPECT_TRUE(Near(d->CaptureWindow().PixelRGBA(399, 224), 0x00ff00ff));
}

TEST(RenderDeviceSdl, RenderTargetsAndCapturesRoundTrip) {
    auto d = Offscreen();
    ASSERT_TRUE(d);
    auto rt = d->CreateRenderTarget(64, 64);
    ASSERT_TRUE(rt);
    d->BeginFrame(Color::Black());
    d->SetRenderTarget(rt);
    d->Clear(Color{0, 0, 0, 1});
    d->FillRect({0, 0, 32, 64}, Color{1, 1, 1, 1});  // target pixels, not design units
    Image inTarget = d->ReadPixels();
    EXPECT_TRUE(Near(inTarget.PixelRGBA(10, 10), 0xffffffff));
    EXPECT_TRUE(Near(inTarget.PixelRGBA(50, 10), 0x000000ff));
    // The screen can be captured while a texture is the target, and the target stays bound.
    EXPECT_EQ(d->CaptureScreen(Rect{0, 0, 10, 10}).Width(), 10);
    EXPECT_EQ(d->RenderTarget(), rt);
    d->SetRenderTarget(nullptr);
    d->DrawQuad(rt.get(), {100, 100, 128, 128}, {0, 0, 1, 1}, Color{1, 0, 0, 1});  // tinted red
    auto tex = d->CaptureScreenToTexture(Rect{100, 100, 128, 128});
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Size(), (IntSize{128, 128}));
    Image shot = d->CaptureScreen(Rect{100, 100, 128, 128});
    EXPECT_TRUE(Near(shot.PixelRGBA(20, 60), 0xff0000ff));
    EXPECT_TRUE(Near(shot.PixelRGBA(100, 60), 0x000000ff));
    EXPECT_TRUE(Near(d->ReadTexture(rt).PixelRGBA(5, 5), 0xffffffff));

    auto path = std::filesystem::temp_directory_path() / ("slumride-capture-" + std::to_string(::getpid()) + ".png");
    std::string err;
    ASSERT_TRUE(d->CaptureScreenToPng(path.string(), Rect{100, 100, 128, 128}, &err)) << err;
    Image back = ReadPngFile(path.string(), &err);
    std::filesystem::remove(path);
    EXPECT_TRUE(back == shot);
    d->Present();
}

TEST(RenderDeviceSdl, TexturesOutliveTheirDeviceHarmlessly) {
    auto d = Offscreen({64, 36});
    ASSERT_TRUE(d);
    auto t = d->CreateTexture(Image(2, 2, Color::White()));
    ASSERT_TRUE(t && t->Alive());
    d.reset();
    EXPECT_FALSE(t->Alive());
    t->Update(Image(2, 2));  // no device: ignored
    EXPECT_EQ(t->Width(), 2);
}

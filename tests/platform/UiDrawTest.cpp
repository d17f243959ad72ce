// Real pixels: the UI drawn by the SDL software renderer into a window under the virtual display
// (the test script provides Xvfb; skipped without a display), read back from the screen. The
// sanitizer build draws offscreen with the same renderer instead: the X libraries SDL loads and
// unloads leave allocations the leak checker cannot attribute.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/HeadlessDriver.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/World.h"

using namespace engine;
using namespace engine::ui;

namespace {

struct Rgba {
    int r, g, b, a;
};

// The pixel under a screen point (design units, y up) of a half-size window.
Rgba At(const engine::Image& img, float x, float y) {
    int px = int(x * 0.5f), py = int((1080 - y) * 0.5f);
    const std::uint8_t* p = img.Data() + py * img.Pitch() + px * 4;
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult Near(Rgba got, Rgba want, int tol = 4) {
    if (std::abs(got.r - want.r) > tol || std::abs(got.g - want.g) > tol || std::abs(got.b - want.b) > tol)
        return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") wanted ("
                                             << want.r << "," << want.g << "," << want.b << ")";
    return ::testing::AssertionSuccess();
}

GameObject* Box(GameObject* parent, const char* name, Vec2 centre, Vec2 size, Color c) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform().sizeDelta = size;
    g->transform().anchoredPosition = centre - Vec2{960, 540};
    g->AddComponent<ui::Image>()->color = c;
    return g;
}

}  // namespace

TEST(UiDraw, CanvasesGroupsMasksFillsAndSpritesReachTheScreen) {
    WindowOptions o;
#if defined(__SANITIZE_ADDRESS__)
    o.offscreen = true;
#else
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
#endif
    HeadlessDriver driver;
    o.size = {960, 540};  // two design units per window pixel
    o.software = true;
    o.vsync = false;
    std::string err;
    auto device = MakeSdlRenderDevice(o, &err);
    ASSERT_TRUE(device) << err;
    ScopedUi ui(*device);

    // World: a camera clearing to blue and a green sprite at the centre.
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>()->backgroundColor = {0, 0, 1, 1};
    auto white = device->CreateTexture(engine::Image(64, 64, Color::White()));
    GameObject* sprite = GameObject::Create("Sprite");
    auto* sr = sprite->AddComponent<SpriteRenderer>();
    sr->sprite = SpriteLibrary::Make("white", white);
    sr->color = {0, 1, 0, 1};

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    // Red box near the bottom left (screen y up: its top edge is 150 above the bottom).
    Box(canvas, "Red", {100, 100}, {200, 100}, {1, 0, 0, 1});
    // A group at half alpha over black.
    GameObject* group = GameObject::Create("Group", canvas);
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Box(group, "Half", {1500, 800}, {100, 100}, {1, 1, 1, 1});
    // A mask that keeps only the left half of its child.
    GameObject* mask = Box(canvas, "Mask", {600, 800}, {100, 100}, {0, 0, 0, 0});
    mask->AddComponent<RectMask2D>();
    Box(mask, "Wide", {0, 0}, {200, 100}, {1, 1, 0, 1})->transform().anchoredPosition = {50, 0};
    // Filled halfway from the left.
    auto* fill = Box(canvas, "Fill", {1500, 300}, {200, 100}, {1, 0, 1, 1})->GetComponent<ui::Image>();
    fill->type = ImageType::Filled;
    fill->fillAmount = 0.5f;

    // A quarter of a radial fill from the top, clockwise: the top-right quadrant.
    auto* radial = Box(canvas, "Radial", {300, 600}, {200, 200}, {0, 1, 1, 1})->GetComponent<ui::Image>();
    radial->type = ImageType::Filled;
    radial->fillMethod = FillMethod::Radial360;
    radial->fillOrigin = 2;
    radial->fillAmount = 0.25f;

    UiSystem::SetClearColor({0, 0, 0, 1});
    driver.Step();  // lays out and draws
    engine::Image shot = device->CaptureScreen();
    ASSERT_EQ(shot.Width(), 960);

    EXPECT_TRUE(Near(At(shot, 100, 100), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(shot, 205, 100), {0, 0, 255, 255}));   // outside: the camera's clear
    EXPECT_TRUE(Near(At(shot, 960, 540), {0, 255, 0, 255}));          // the sprite
    EXPECT_TRUE(Near(At(shot, 1500, 800), {128, 128, 255, 255}));  // white at half over blue
    EXPECT_TRUE(Near(At(shot, 620, 800), {255, 255, 0, 255}));  // inside the mask
    EXPECT_TRUE(Near(At(shot, 700, 800), {0, 0, 255, 255}));    // clipped away
    EXPECT_TRUE(Near(At(shot, 1450, 300), {255, 0, 255, 255}));  // filled part
    EXPECT_TRUE(Near(At(shot, 1550, 300), {0, 0, 255, 255}));    // unfilled part
    EXPECT_TRUE(Near(At(shot, 350, 650), {0, 255, 255, 255}));   // radial: top right filled
    EXPECT_TRUE(Near(At(shot, 250, 650), {0, 0, 255, 255}));     // top left not
    EXPECT_TRUE(Near(At(shot, 350, 550), {0, 0, 255, 255}));     // bottom right not
    device->Present();
}

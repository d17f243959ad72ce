// Draws a simulated phone with the software renderer: the cut-outs lie over everything and the
// adjusted header, footer and game area keep clear of them.
#include "ViewTestBench.h"

#include <cstdlib>

#include "platform/render/RenderDevice.h"
#include "support/OffscreenDevice.h"

using namespace viewtest;
using T = SafeAreaAdjuster::TYPE;

// Runs a canvas with a stretched game area, a 120-high header and a 100-high footer for three
// frames on a phone with 80 unsafe units at the left, 66 at the top and a 48-high navigation bar.
// It then renders once, reads the frame back and samples single pixels in each band. The insets
// must be simulated before the canvas and its helper exist, and an environment variable can name a
// PNG file for the picture. Without a software renderer the test is skipped.
TEST(ScreenFittingDrawTest, SimulatedCutoutsCoverTheBandsTheAdjustersKeepClearOf) {
    HeadlessDriver driver;
    std::string err;
    auto device = testsupport::MakeOffscreenDevice(err);
    if (!device) GTEST_SKIP() << "no software renderer: " << err;
    ScopedUi ui(*device);
    DeviceScreen::Simulate(DeviceScreen::Insets{80, 66, 0, 0, 48});
    GameObject* c = GameObject::Create("Canvas");
    c->AddComponent<Canvas>();
    c->AddComponent<ScreenHelper>();
    auto add = [&](const char* name, T type, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size,
                   Color colour) {
        GameObject* g = GameObject::Create(name, c);
        RectTransform& r = g->transform();
        r.anchorMin = anchorMin, r.anchorMax = anchorMax, r.pivot = pivot, r.sizeDelta = size;
        g->AddComponent<ui::Image>()->color = colour;
        g->AddComponent<SafeAreaAdjuster>()->Type = type;
    };
    const Color blue{0.3f, 0.4f, 0.6f, 1}, orange{0.9f, 0.6f, 0.3f, 1}, green{0.5f, 0.8f, 0.4f, 1};
    // The game area comes first because later siblings draw over earlier ones, so the header and
    // footer stay visible.
    add("Game", T::GAME_AREA, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, blue);
    add("Header", T::MOVE_DOWN, {0, 1}, {1, 1}, {0.5f, 1}, {0, 120}, orange);
    add("Footer", T::MOVE_UP, {0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, green);
    driver.Step(3);
    UiSystem::Render();
    engine::Image shot = device->CaptureScreen();
    // Dropped before the first fatal assertion, so a failure cannot leave the simulated phone
    // behind for later tests.
    DeviceScreen::Simulate(std::nullopt);
    ASSERT_EQ(shot.Width(), 960);

    // Design units halved, y down.
    auto rgb = [&](float x, float yDown) { return shot.PixelRGBA(int(x / 2), int(yDown / 2)) >> 8; };
    auto hex = [](Color k) {
        return (std::uint32_t(ToByte(k.r)) << 16) | (std::uint32_t(ToByte(k.g)) << 8) | ToByte(k.b);
    };
    EXPECT_EQ(rgb(960, 30), 0u) << "the notch band is black";
    EXPECT_EQ(rgb(960, 66 + 60), hex(orange)) << "the header sits below the notch";
    EXPECT_EQ(rgb(960, 540), hex(blue)) << "the game area";
    EXPECT_EQ(rgb(960, 1080 - 48 - 50), hex(green)) << "the footer sits above the navigation bar";
    EXPECT_EQ(rgb(960, 1080 - 20), 0u) << "the navigation bar";
    // x 40 is the middle of the 80-wide cut-out; the game area's own blue channel would read 0x99.
    EXPECT_LT(rgb(40, 540) & 0xFF, 0x20u) << "the left cut-out darkens what reaches into it";
    if (const char* out = std::getenv("SLUMRIDE_SAFE_AREA_PICTURE")) {
        ASSERT_TRUE(device->CaptureScreenToPng(out, std::nullopt, &err)) << err;
    }
}

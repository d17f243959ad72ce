// The highlighter as drawn: a band in the marker's colour that hides the label's own glyphs, and black
// letters from the copy on top. Real pixels from the SDL software renderer (offscreen, no display needed).
#include <gtest/gtest.h>

#include "platform/HeadlessDriver.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "text/SlumTextView.h"

namespace {

using namespace engine;

TEST(SlumTextViewDraw, HighlighterBandUnderBlackLetters) {
    HeadlessDriver driver;
    WindowOptions o;
    o.offscreen = true;
    o.size = {960, 540};
    o.software = true;
    o.vsync = false;
    std::string err;
    auto device = MakeSdlRenderDevice(o, &err);
    ASSERT_TRUE(device) << err;
    ui::ScopedUi scoped(*device);

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    auto obj = GameObject::CreateDetached("Label");
    obj->transform().sizeDelta = {800, 200};
    auto* label = obj->AddComponent<ui::Text>();
    label->text = "ああああ";
    label->fontSize = 80;
    label->color = {0, 1, 0, 1};  // green: must not show through the band
    obj->AddComponent<SlumTextView>()->_markerColor = {1, 0, 0, 1};
    canvas->AddChild(std::move(obj));

    ui::UiSystem::SetClearColor({0, 0, 1, 1});
    driver.Step();
    Image shot = device->CaptureScreen();
    ASSERT_EQ(shot.Width(), 960);
    // The label's box: design 560..1360 × 440..640 (y down), half that in pixels.
    int red = 0, black = 0, green = 0;
    for (int y = 220; y < 320; ++y)
        for (int x = 280; x < 680; ++x) {
            const std::uint8_t* p = shot.Row(y) + x * 4;
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++red;
            if (p[0] < 40 && p[1] < 40 && p[2] < 40) ++black;
            if (p[1] > 120 && p[1] > p[0] + 40) ++green;
        }
    EXPECT_GT(red, 2000);
    EXPECT_GT(black, 300);
    EXPECT_EQ(green, 0);
    device->Present();
}

}  // namespace

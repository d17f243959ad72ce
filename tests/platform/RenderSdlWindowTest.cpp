// The real SDL window under a display (the test script provides Xvfb); skipped without one.
// Events are injected into SDL's own queue so that the conversion path is the one players use.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/RenderDevice.h"

using namespace engine;

namespace {

class RenderSdlWindow : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        // Video stays up for the whole run: SDL unloads the X11 libraries when it quits, which
        // would turn their caches into unreadable leak reports.
        static const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        ASSERT_TRUE(video) << SDL_GetError();
        WindowOptions o;
        o.size = {960, 540};
        o.vsync = false;
        o.software = GetParam();
        std::string err;
        device = MakeSdlRenderDevice(o, &err);
        ASSERT_TRUE(device) << err;
        InputQueue drain;
        device->PollEvents(drain);  // window-shown and the like
    }
    // Waits (boundedly) for the window system to answer.
    template <class Pred>
    bool PollUntil(InputQueue& q, Pred pred) {
        for (int i = 0; i < 200; ++i) {
            device->PollEvents(q);
            for (std::size_t k = 0; k < q.Size(); ++k)
                if (pred(q[k])) return true;
            SDL_Delay(5);
        }
        return false;
    }
    std::unique_ptr<RenderDevice> device;
};

}  // namespace

TEST_P(RenderSdlWindow, DrawsAndCapturesTheWindow) {
    if (GetParam()) {
        EXPECT_EQ(device->BackendName(), "sdl:software");
    }
    EXPECT_EQ(device->OutputSize(), (IntSize{960, 540}));
    device->SetIcon(Image(32, 32, Color{1, 0.5f, 0, 1}));
    device->SetTitle("スラムライド");
    device->BeginFrame(Color{0, 0, 1, 1});
    device->FillRect({960, 0, 960, 1080}, Color{1, 0, 0, 1});
    Image shot = device->CaptureScreen();
    ASSERT_EQ(shot.Width(), 960);
    EXPECT_EQ(shot.PixelRGBA(100, 100), 0x0000ffffu);
    EXPECT_EQ(shot.PixelRGBA(700, 100), 0xff0000ffu);
    device->Present();
}

TEST_P(RenderSdlWindow, ConvertsPointerTouchKeyAndTextEvents) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = 480;
    ev.button.y = 135;
    SDL_PushEvent(&ev);
    ev.button.which = SDL_TOUCH_MOUSEID;  // the mouse echo of a touch: dropped
    SDL_PushEvent(&ev);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 77;
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.5f;
    SDL_PushEvent(&f);
    f.tfinger.fingerId = 78;
    SDL_PushEvent(&f);
    f.type = SDL_FINGERUP;
    f.tfinger.fingerId = 77;
    SDL_PushEvent(&f);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&k);
    k.key.keysym.sym = SDLK_v;
    k.key.keysym.mod = KMOD_LCTRL;
    device->SetClipboardText("貼り付け");
    SDL_PushEvent(&k);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    SDL_strlcpy(t.text.text, "あ", sizeof(t.text.text));
    SDL_PushEvent(&t);

    InputQueue q;
    device->PollEvents(q);
    std::vector<InputEvent> got;
    for (std::size_t i = 0; i < q.Size(); ++i)
        if (q[i].type != InputEventType::FocusGained && q[i].type != InputEventType::FocusLost &&
            q[i].type != InputEventType::PointerMove)
            got.push_back(q[i]);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0].type, InputEventType::PointerDown);
    EXPECT_EQ(got[0].pointerType, PointerType::Mouse);
    EXPECT_EQ(got[0].position, (Vec2{960, 270}));  // window points to design units
    EXPECT_EQ(got[1].pointerType, PointerType::Touch);
    EXPECT_EQ(got[1].pointerId, 1);
    EXPECT_EQ(got[1].position, (Vec2{480, 540}));
    EXPECT_EQ(got[2].pointerId, 2);  // a second finger
    EXPECT_EQ(got[3].type, InputEventType::PointerUp);
    EXPECT_EQ(got[3].pointerId, 1);
    EXPECT_EQ(got[4].key, Key::Escape);
    EXPECT_EQ(got[5].key, Key::V);
    EXPECT_TRUE(got[5].modifiers & KeyMod::Ctrl);
    EXPECT_EQ(got[6].type, InputEventType::Paste);
    EXPECT_EQ(got[6].text, "貼り付け");
    EXPECT_EQ(got[7].type, InputEventType::TextInput);
    EXPECT_EQ(got[7].text, "あ");
}

TEST_P(RenderSdlWindow, ResizeAndFullScreenMoveTheLetterbox) {
    device->SetWindowSize({800, 800});
    InputQueue q;
    ASSERT_TRUE(PollUntil(q, [](const InputEvent& e) { return e.type == InputEventType::WindowResized; }));
    EXPECT_EQ(device->OutputSize(), (IntSize{800, 800}));
    EXPECT_EQ(device->ScreenViewport().pixels, (RectI{0, 175, 800, 450}));
    // GL drawables follow a resize on the next swap, as in any game loop.
    device->BeginFrame(Color::White());
    device->Present();
    device->BeginFrame(Color::White());
    Image win = device->CaptureWindow();
    EXPECT_EQ(win.PixelRGBA(400, 100), 0x000000ffu);  // bar
    EXPECT_EQ(win.PixelRGBA(400, 400), 0xffffffffu);
    device->Present();

    device->SetFullscreen(true);
    EXPECT_TRUE(device->IsFullscreen());
    device->SetFullscreen(false);
    EXPECT_FALSE(device->IsFullscreen());

    // The keys: F11, and Alt+Enter; a held key's repeats do not flip it back and forth.
    auto press = [&](SDL_Keycode key, Uint16 mod, bool repeat = false) {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = key;
        k.key.keysym.mod = mod;
        k.key.repeat = repeat;
        SDL_PushEvent(&k);
        InputQueue events;
        device->PollEvents(events);
    };
    press(SDLK_F11, 0);
    EXPECT_TRUE(device->IsFullscreen());
    press(SDLK_F11, 0, true);
    EXPECT_TRUE(device->IsFullscreen());
    press(SDLK_RETURN, KMOD_LALT);
    EXPECT_FALSE(device->IsFullscreen());
    press(SDLK_RETURN, 0);
    EXPECT_FALSE(device->IsFullscreen());
}

INSTANTIATE_TEST_SUITE_P(Renderers, RenderSdlWindow, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Software" : "Accelerated"; });

// The SDL2 window: the accelerated renderer when the machine has one, the software renderer
// otherwise, or no window at all (offscreen: the software renderer drawing into a target texture).
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Log.h"
#include "platform/render/RenderDevice.h"

namespace engine {
namespace {

class SdlTexture;
class SdlRenderDevice;

// What textures share with their device, so that either may go first.
struct Registry {
    SDL_Renderer* renderer = nullptr;
    SdlRenderDevice* device = nullptr;
    std::unordered_set<SdlTexture*> textures;
};

void NoteUpload(SdlRenderDevice* device);

class SdlTexture final : public Texture {
public:
    SdlTexture(std::shared_ptr<Registry> reg, SDL_Texture* tex, int w, int h, bool target)
        : Texture(w, h, target), _reg(std::move(reg)), _tex(tex) {
        _reg->textures.insert(this);
    }
    ~SdlTexture() override {
        if (_tex) SDL_DestroyTexture(_tex);
        if (_reg->renderer) _reg->textures.erase(this);
    }
    bool Alive() const override { return _tex != nullptr; }
    void Update(const std::uint8_t* rgba, int pitch, RectI r) override {
        if (!_tex || !rgba || IsRenderTarget()) return;
        SDL_Rect rect{r.x, r.y, r.width, r.height};
        SDL_UpdateTexture(_tex, &rect, rgba, pitch);
        NoteUpload(_reg->device);
    }
    void SetFilter(TextureFilter f) override {
        if (_tex) SDL_SetTextureScaleMode(_tex, f == TextureFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    SDL_Texture* Handle() const { return _tex; }
    void Release() {
        if (_tex) SDL_DestroyTexture(_tex);
        _tex = nullptr;
    }

private:
    std::shared_ptr<Registry> _reg;
    SDL_Texture* _tex;
};

static_assert(sizeof(SDL_Vertex) == 20 && offsetof(SDL_Vertex, color) == 8 && offsetof(SDL_Vertex, tex_coord) == 12,
              "batched vertices are handed to SDL as they are");

SDL_BlendMode ToSdl(BlendMode b) {
    switch (b) {
    case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::Multiply: return SDL_BLENDMODE_MUL;
    case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}

Key ToKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_TAB: return Key::Tab;
    case SDLK_SPACE: return Key::Space;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    default: return Key::Unknown;
    }
}

int ToMods(Uint16 m) {
    return ((m & KMOD_SHIFT) ? KeyMod::Shift : 0) | ((m & KMOD_CTRL) ? KeyMod::Ctrl : 0) |
           ((m & KMOD_ALT) ? KeyMod::Alt : 0) | ((m & KMOD_GUI) ? KeyMod::Gui : 0);
}

class SdlRenderDevice final : public RenderDevice {
public:
    bool Open(const WindowOptions& o, std::string* error);
    ~SdlRenderDevice() override;

    std::string BackendName() const override { return _name; }
    bool HasVsync() const override { return _vsync; }
    IntSize OutputSize() const override;
    void SetWindowSize(IntSize size) override;
    void SetFullscreen(bool on) override;
    bool IsFullscreen() const override;
    void SetTitle(std::string_view title) override {
        if (_window) SDL_SetWindowTitle(_window, std::string(title).c_str());
    }
    void SetIcon(const Image& icon) override {
        if (!_window || icon.Empty()) return;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.Data()), icon.Width(),
                                                            icon.Height(), 32, icon.Pitch(), SDL_PIXELFORMAT_RGBA32);
        if (!s) return;
        SDL_SetWindowIcon(_window, s);
        SDL_FreeSurface(s);
    }
    void StartTextInput(Rect area) override;
    void StopTextInput() override;
    std::string ClipboardText() const override;
    void SetClipboardText(std::string_view text) override;
    void Upload() { CountUpload(); }

protected:
    TexturePtr NewTexture(int w, int h, bool target) override;
    void Submit(const Texture* tex, const BatchVertex* v, int nv, const int* idx, int ni, BlendMode blend,
                const RectI& clip) override;
    void BindTarget(Texture* target) override;
    void ClearTarget(Color color) override;
    Image ReadBoundPixels(RectI px) override;
    void PresentScreen() override;
    void PollDevice(InputQueue& out) override;

private:
    SDL_Texture* MakeSdlTexture(int w, int h, bool target);
    void MakeScreenTarget(IntSize size);
    Vec2 PointsToDesign(float x, float y) const;
    void Convert(const SDL_Event& ev, InputQueue& out);

    WindowOptions _opt;
    std::string _name;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _dummy = nullptr;        // offscreen: the renderer's own (unused) surface
    SDL_Texture* _screen = nullptr;       // offscreen: what stands for the window
    IntSize _offscreenSize;
    bool _offscreenFullscreen = false;
    std::shared_ptr<Registry> _reg = std::make_shared<Registry>();
    std::unordered_map<SDL_FingerID, int> _fingers;
    bool _minimized = false;
    bool _vsync = false;
    bool _software = false;
    std::vector<BatchVertex> _scratch;
    SDL_Rect _lastClip{-1, -1, -1, -1};
};

void NoteUpload(SdlRenderDevice* device) {
    if (device) device->Upload();
}

bool SdlRenderDevice::Open(const WindowOptions& o, std::string* error) {
    _opt = o;
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return false;
    };
    if (o.offscreen) {
        _dummy = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!_dummy) return fail("cannot create surface");
        _renderer = SDL_CreateSoftwareRenderer(_dummy);
        if (!_renderer) return fail("cannot create software renderer");
        _reg->renderer = _renderer;
        _reg->device = this;
        MakeScreenTarget(o.size.width > 0 && o.size.height > 0 ? o.size : IntSize{1920, 1080});
        if (!_screen) return fail("cannot create screen texture");
        _offscreenFullscreen = o.fullscreen;
        _name = "sdl:offscreen";
        _software = true;
        return true;
    }
    // Touch gives us its own events; the mouse must not pretend to be a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no video");
    IntSize size = o.size;
    if (size.width <= 0 || size.height <= 0) {
        SDL_Rect usable{0, 0, 1280, 720};
        SDL_GetDisplayUsableBounds(0, &usable);
        float s = std::min({usable.w * 0.85f / 1920.0f, usable.h * 0.85f / 1080.0f, 1.0f});
        size = {std::max(640, int(1920 * s)), std::max(360, int(1080 * s))};
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    _window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, flags);
    if (!_window) return fail("cannot create window");
    SDL_SetWindowMinimumSize(_window, 320, 180);
    Uint32 vsync = o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (!o.software) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
    if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!_renderer) return fail("cannot create renderer");
    _reg->renderer = _renderer;
    _reg->device = this;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(_renderer, &info);
    _name = std::string("sdl:") + (info.name ? info.name : "?");
    _vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    _software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Text input only while a field asks for it.
    SDL_StopTextInput();
    return true;
}

SdlRenderDevice::~SdlRenderDevice() {
    for (SdlTexture* t : _reg->textures) t->Release();
    _reg->textures.clear();
    _reg->renderer = nullptr;
    _reg->device = nullptr;
    if (_screen) SDL_DestroyTexture(_screen);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    if (_dummy) SDL_FreeSurface(_dummy);
    // Video stays up for the life of the process: quitting it unloads the X11 and GL libraries, and
    // anything they still hold then shows up as a leak of an unknown module under the sanitizer.
}

SDL_Texture* SdlRenderDevice::MakeSdlTexture(int w, int h, bool target) {
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32,
                                       target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        LogError(std::string("SdlRenderDevice: cannot create texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

void SdlRenderDevice::MakeScreenTarget(IntSize size) {
    if (_screen) SDL_DestroyTexture(_screen);
    _screen = MakeSdlTexture(size.width, size.height, true);
    _offscreenSize = _screen ? size : IntSize{};
    if (_screen) {
        SDL_SetRenderTarget(_renderer, _screen);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
    }
}

TexturePtr SdlRenderDevice::NewTexture(int w, int h, bool target) {
    SDL_Texture* t = MakeSdlTexture(w, h, target);
    if (!t) return nullptr;
    return std::make_shared<SdlTexture>(_reg, t, w, h, target);
}

IntSize SdlRenderDevice::OutputSize() const {
    if (!_window) return _offscreenSize;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(_window, &w, &h);
    return {w, h};
}

void SdlRenderDevice::SetWindowSize(IntSize size) {
    if (size.width <= 0 || size.height <= 0) return;
    if (_window) {
        SDL_SetWindowSize(_window, size.width, size.height);
        return;  // the window system answers with a resize event
    }
    if (size == _offscreenSize) return;
    MakeScreenTarget(size);
    SetRenderTarget(nullptr);
    InputEvent e;
    e.type = InputEventType::WindowResized;
    e.size = size;
    PushEvent(e);
}

void SdlRenderDevice::SetFullscreen(bool on) {
    if (!_window) {
        _offscreenFullscreen = on;
        return;
    }
    if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        LogWarning(std::string("SdlRenderDevice: full screen failed: ") + SDL_GetError());
}

bool SdlRenderDevice::IsFullscreen() const {
    if (!_window) return _offscreenFullscreen;
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlRenderDevice::StartTextInput(Rect area) {
    RenderDevice::StartTextInput(area);
    if (!_window) return;
    Vec2 a = DesignToWindow({area.x, area.y}), b = DesignToWindow({area.x + area.width, area.y + area.height});
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetWindowSizeInPixels(_window, &pw, &ph);
    SDL_GetWindowSize(_window, &ww, &wh);
    float k = pw > 0 ? float(ww) / pw : 1.0f;  // the input method wants window points
    SDL_Rect r{int(a.x * k), int(a.y * k), int((b.x - a.x) * k), int((b.y - a.y) * k)};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
}

void SdlRenderDevice::StopTextInput() {
    RenderDevice::StopTextInput();
    if (_window) SDL_StopTextInput();
}

std::string SdlRenderDevice::ClipboardText() const {
    if (!_window) return RenderDevice::ClipboardText();
    char* t = SDL_GetClipboardText();
    std::string r = t ? t : "";
    SDL_free(t);
    return r;
}

void SdlRenderDevice::SetClipboardText(std::string_view text) {
    if (!_window) return RenderDevice::SetClipboardText(text);
    SDL_SetClipboardText(std::string(text).c_str());
}

void SdlRenderDevice::Submit(const Texture* tex, const BatchVertex* v, int nv, const int* idx, int ni, BlendMode blend,
                             const RectI& clip) {
    SDL_Rect c{clip.x, clip.y, clip.width, clip.height};
    if (c.x != _lastClip.x || c.y != _lastClip.y || c.w != _lastClip.w || c.h != _lastClip.h) {
        SDL_RenderSetClipRect(_renderer, &c);
        _lastClip = c;
    }
    SDL_Texture* t = tex ? static_cast<const SdlTexture*>(tex)->Handle() : nullptr;
    if (t) SDL_SetTextureBlendMode(t, ToSdl(blend));
    else SDL_SetRenderDrawBlendMode(_renderer, ToSdl(blend));
    if (_software) {
        // The software renderer truncates positions and texel coordinates to whole numbers; half a
        // unit more makes that rounding, so a quad on whole pixels shows its texels exactly even
        // when float error leaves a corner a hair short.
        _scratch.assign(v, v + nv);
        const float du = t ? 0.5f / float(tex->Width()) : 0, dv = t ? 0.5f / float(tex->Height()) : 0;
        for (BatchVertex& b : _scratch) {
            b.x += 0.5f;
            b.y += 0.5f;
            b.u = std::min(b.u + du, 1.0f);  // SDL refuses texel coordinates past the edge
            b.v = std::min(b.v + dv, 1.0f);
        }
        v = _scratch.data();
    }
    SDL_RenderGeometry(_renderer, t, reinterpret_cast<const SDL_Vertex*>(v), nv, idx, ni);
}

void SdlRenderDevice::BindTarget(Texture* target) {
    SDL_Texture* t = target ? static_cast<SdlTexture*>(target)->Handle() : _screen;
    SDL_SetRenderTarget(_renderer, t);
    _lastClip = {-1, -1, -1, -1};
}

void SdlRenderDevice::ClearTarget(Color c) {
    SDL_RenderSetClipRect(_renderer, nullptr);
    _lastClip = {-1, -1, -1, -1};
    SDL_SetRenderDrawColor(_renderer, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderClear(_renderer);
}

Image SdlRenderDevice::ReadBoundPixels(RectI px) {
    Image img(px.width, px.height);
    SDL_Rect r{px.x, px.y, px.width, px.height};
    if (SDL_RenderReadPixels(_renderer, &r, SDL_PIXELFORMAT_RGBA32, img.Data(), img.Pitch()) != 0) {
        LogError(std::string("SdlRenderDevice: cannot read pixels: ") + SDL_GetError());
        return Image();
    }
    return img;
}

void SdlRenderDevice::PresentScreen() {
    if (_window) SDL_RenderPresent(_renderer);
    else SDL_RenderFlush(_renderer);
}

Vec2 SdlRenderDevice::PointsToDesign(float x, float y) const {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetWindowSizeInPixels(_window, &pw, &ph);
    SDL_GetWindowSize(_window, &ww, &wh);
    float kx = ww > 0 ? float(pw) / ww : 1.0f, ky = wh > 0 ? float(ph) / wh : 1.0f;
    return WindowToDesign({x * kx, y * ky});
}

void SdlRenderDevice::PollDevice(InputQueue& out) {
    if (!_window) return;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) Convert(ev, out);
}

void SdlRenderDevice::Convert(const SDL_Event& ev, InputQueue& out) {
    InputEvent e;
    e.timestampMs = ev.common.timestamp;
    switch (ev.type) {
    case SDL_QUIT:
        e.type = InputEventType::Quit;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID) return;
        e.type = ev.type == SDL_MOUSEBUTTONDOWN ? InputEventType::PointerDown : InputEventType::PointerUp;
        e.button = ev.button.button == SDL_BUTTON_LEFT ? 1 : ev.button.button == SDL_BUTTON_MIDDLE ? 2 : 3;
        e.position = PointsToDesign(float(ev.button.x), float(ev.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
        e.type = InputEventType::PointerMove;
        e.button = (ev.motion.state & SDL_BUTTON_LMASK) ? 1 : 0;
        e.position = PointsToDesign(float(ev.motion.x), float(ev.motion.y));
        break;
    case SDL_MOUSEWHEEL:
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) return;
        e.type = InputEventType::Wheel;
        e.wheel = {ev.wheel.preciseX, ev.wheel.preciseY};
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) e.wheel = e.wheel * -1.0f;
        e.position = PointsToDesign(float(ev.wheel.mouseX), float(ev.wheel.mouseY));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        e.pointerType = PointerType::Touch;
        e.button = 1;
        auto it = _fingers.find(ev.tfinger.fingerId);
        if (ev.type == SDL_FINGERDOWN) {
            if (it == _fingers.end()) {
                int id = 1;
                while (std::any_of(_fingers.begin(), _fingers.end(), [&](auto& f) { return f.second == id; })) ++id;
                it = _fingers.emplace(ev.tfinger.fingerId, id).first;
            }
            e.type = InputEventType::PointerDown;
        } else {
            if (it == _fingers.end()) return;  // a finger that went down before we looked
            e.type = ev.type == SDL_FINGERUP ? InputEventType::PointerUp : InputEventType::PointerMove;
        }
        e.pointerId = it->second;
        if (ev.type == SDL_FINGERUP) _fingers.erase(it);
        IntSize px = OutputSize();
        e.position = WindowToDesign({ev.tfinger.x * px.width, ev.tfinger.y * px.height});
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        e.type = ev.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp;
        e.key = ToKey(ev.key.keysym.sym);
        e.rawKey = int(ev.key.keysym.sym);
        e.modifiers = ToMods(ev.key.keysym.mod);
        e.repeat = ev.key.repeat != 0;
        if (_opt.fullscreenKeys && e.type == InputEventType::KeyDown && !e.repeat &&
            (e.key == Key::F11 || (e.key == Key::Enter && (e.modifiers & KeyMod::Alt))))
            ToggleFullscreen();
        if (e.type == InputEventType::KeyDown &&
            ((e.key == Key::V && (e.modifiers & (KeyMod::Ctrl | KeyMod::Gui))) ||
             (ev.key.keysym.sym == SDLK_INSERT && (e.modifiers & KeyMod::Shift)) || ev.key.keysym.sym == SDLK_PASTE)) {
            std::string clip = ClipboardText();
            out.Push(e);
            if (clip.empty()) return;
            e = InputEvent::Text(std::move(clip));
            e.type = InputEventType::Paste;
            e.timestampMs = ev.common.timestamp;
        }
        break;
    case SDL_TEXTINPUT:
        e.type = InputEventType::TextInput;
        e.text = ev.text.text;
        break;
    case SDL_TEXTEDITING:
        e.type = InputEventType::TextEditing;
        e.text = ev.edit.text;
        e.cursor = ev.edit.start;
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        e.type = InputEventType::AppPaused;
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        e.type = InputEventType::AppResumed;
        break;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            e.type = InputEventType::WindowResized;
            e.size = OutputSize();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST: e.type = InputEventType::FocusLost; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: e.type = InputEventType::FocusGained; break;
        case SDL_WINDOWEVENT_MINIMIZED:
            _minimized = true;
            e.type = InputEventType::AppPaused;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            if (!_minimized) return;
            _minimized = false;
            e.type = InputEventType::AppResumed;
            break;
        default: return;
        }
        break;
    default:
        return;
    }
    out.Push(std::move(e));
}

}  // namespace

std::unique_ptr<RenderDevice> MakeSdlRenderDevice(const WindowOptions& options, std::string* error) {
    auto d = std::make_unique<SdlRenderDevice>();
    if (!d->Open(options, error)) return nullptr;
    return d;
}

}  // namespace engine

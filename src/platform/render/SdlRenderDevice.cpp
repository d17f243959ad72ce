// The SDL2 window: the accelerated renderer when the machine has one, the software renderer
// otherwise, or no window at all (offscreen: the software renderer drawing into a target texture).
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <tuple>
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

// SDL 2.26's software rasterizer multiplies the texel coordinates of a triangle's third corner by the
// triangle's doubled area (in its half-pixel units) in 32 bits. Past 2^31 every texel of the triangle
// goes wrong: large layers sampled far into an atlas page come out as smears, and the renderer may
// read outside the texture. Triangles at risk are cut into pieces that stay under that product.
constexpr double kSdlProductLimit = 2147483647.0 * 0.9;

// What SDL computes for a corner: texel coordinates truncated after our half-texel nudge.
template <class V>
double TexelOf(const V& a, int texW, int texH) {
    return std::max(std::abs(std::floor(double(a.u) * texW + 0.5)), std::abs(std::floor(double(a.v) * texH + 0.5)));
}

template <class V>
double SdlArea(const V& a, const V& b, const V& c) {
    const double cross = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
    // Four for the half-pixel units, a little more for SDL's rounding of the corners.
    return 4.0 * std::abs(cross) + 8.0 * (std::abs(double(b.x) - a.x) + std::abs(double(c.y) - a.y) + 4.0);
}

// The corners as they came when they fit, else in the order (same winding) that keeps SDL's product
// smallest; false when none fits.
template <class V>
bool FitTriangle(const std::vector<V>& vs, int i0, int i1, int i2, int texW, int texH, int out[3]) {
    const double area = SdlArea(vs[i0], vs[i1], vs[i2]);
    const int order[3][3] = {{i0, i1, i2}, {i1, i2, i0}, {i2, i0, i1}};
    std::copy(order[0], order[0] + 3, out);
    if ((TexelOf(vs[i2], texW, texH) + 1) * area < kSdlProductLimit) return true;  // as it came
    int best = 0;
    double least = -1;
    for (int k = 0; k < 3; ++k) {
        const double texel = TexelOf(vs[order[k][2]], texW, texH);
        if (least < 0 || texel < least) least = texel, best = k;
    }
    std::copy(order[best], order[best] + 3, out);
    return (least + 1) * area < kSdlProductLimit;
}

template <class V>
V Mix(const V& a, const V& b, float t) {
    V m;
    m.x = a.x + (b.x - a.x) * t;
    m.y = a.y + (b.y - a.y) * t;
    m.u = a.u + (b.u - a.u) * t;
    m.v = a.v + (b.v - a.v) * t;
    m.r = std::uint8_t(std::lround(a.r + (b.r - a.r) * t));
    m.g = std::uint8_t(std::lround(a.g + (b.g - a.g) * t));
    m.b = std::uint8_t(std::lround(a.b + (b.b - a.b) * t));
    m.a = std::uint8_t(std::lround(a.a + (b.a - a.a) * t));
    return m;
}

// Any triangle: halved across its longest side until the pieces fit. A new corner's texel is rounded
// by SDL, so this is for triangles without a better cut (meshes, where texels and pixels are near 1:1).
template <class V>
void CutTriangle(std::vector<V>& vs, int a, int b, int c, int texW, int texH, std::vector<int>& out, int depth) {
    int fit[3];
    if (FitTriangle(vs, a, b, c, texW, texH, fit) || depth > 16) {
        out.insert(out.end(), fit, fit + 3);
        return;
    }
    auto len = [&](int p, int q) { return std::hypot(double(vs[p].x) - vs[q].x, double(vs[p].y) - vs[q].y); };
    const double ab = len(a, b), bc = len(b, c), ca = len(c, a);
    if (bc >= ab && bc >= ca) std::tie(a, b, c) = std::make_tuple(b, c, a);
    else if (ca >= ab && ca >= bc) std::tie(a, b, c) = std::make_tuple(c, a, b);
    // Now a-b is the longest side: cut at a whole texel when the side runs along one texel axis.
    const double du = (double(vs[b].u) - vs[a].u) * texW, dv = (double(vs[b].v) - vs[a].v) * texH;
    float at = 0.5f;
    if (std::abs(dv) < 1e-3 && std::abs(du) >= 2) at = float(std::round(du / 2) / du);
    else if (std::abs(du) < 1e-3 && std::abs(dv) >= 2) at = float(std::round(dv / 2) / dv);
    const int m = int(vs.size());
    vs.push_back(Mix(vs[a], vs[b], at));
    CutTriangle(vs, a, m, c, texW, texH, out, depth + 1);
    CutTriangle(vs, m, b, c, texW, texH, out, depth + 1);
}

// A quad as DrawQuad makes it (corners a b c d, triangles a b c and a c d, an axis-aligned texel
// rectangle on a parallelogram): cut into a grid whose lines fall on whole texels, so SDL's rounding
// of the new corners changes nothing, even for a few texels stretched over the screen.
template <class V>
bool CutQuad(std::vector<V>& vs, const int* q, int texW, int texH, std::vector<int>& out) {
    const V a = vs[q[0]], b = vs[q[1]], c = vs[q[2]], d = vs[q[5]];
    if (q[3] != q[0] || q[4] != q[2]) return false;
    auto same = [](float x, float y) { return std::abs(x - y) < 1e-6f; };
    if (!same(a.v, b.v) || !same(b.u, c.u) || !same(c.v, d.v) || !same(d.u, a.u)) return false;
    if (std::abs((a.x + c.x) - (b.x + d.x)) > 0.01f || std::abs((a.y + c.y) - (b.y + d.y)) > 0.01f) return false;
    const double u0 = double(a.u) * texW, u1 = double(b.u) * texW, v0 = double(a.v) * texH, v1 = double(d.v) * texH;
    const double texel = std::max({std::abs(u0), std::abs(u1), std::abs(v0), std::abs(v1)}) + 1;
    const double need = std::ceil(texel * SdlArea(a, b, c) / kSdlProductLimit);
    const double wide = std::hypot(double(b.x) - a.x, double(b.y) - a.y), high = std::hypot(double(d.x) - a.x, double(d.y) - a.y);
    auto line = [](double from, double to, int k, int n) {
        if (k == 0 || k == n) return k == 0 ? 0.0 : 1.0;
        const double at = from + (to - from) * k / n;
        // On a whole texel when the span has one for every line; else where it falls.
        return std::abs(to - from) >= n ? (std::round(at) - from) / (to - from) : (at - from) / (to - from);
    };
    auto largest = [&](double from, double to, int n) {
        double most = 0;
        for (int k = 0; k < n; ++k) most = std::max(most, line(from, to, k + 1, n) - line(from, to, k, n));
        return most;
    };
    // Pieces near square on screen, no more lines than texels (unless there are hardly any), as many as
    // it takes for the largest piece to fit.
    const int maxU = std::max(1, int(std::abs(u1 - u0))), maxV = std::max(1, int(std::abs(v1 - v0)));
    const double limit = kSdlProductLimit / (texel * SdlArea(a, b, c));
    int nu = std::clamp(int(std::ceil(std::sqrt(need * std::max(wide, 1.0) / std::max(high, 1.0)))), 1, maxU);
    int nv = std::clamp(int(std::ceil(need / nu)), 1, maxV);
    for (int guard = 0; guard < 64 && largest(u0, u1, nu) * largest(v0, v1, nv) >= limit; ++guard) {
        const bool moreU = nv >= maxV || (nu < maxU && wide * largest(u0, u1, nu) >= high * largest(v0, v1, nv));
        if (moreU) nu = nu < maxU ? nu + 1 : int(std::ceil(nu * 1.5));
        else nv += 1;
    }
    const int base = int(vs.size());
    for (int j = 0; j <= nv; ++j) {
        const float t = float(line(v0, v1, j, nv));
        const V left = Mix(a, d, t), right = Mix(b, c, t);
        for (int i = 0; i <= nu; ++i) vs.push_back(Mix(left, right, float(line(u0, u1, i, nu))));
    }
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const int p = base + j * (nu + 1) + i, r = p + 1, s = p + nu + 1, o = s + 1;
            CutTriangle(vs, p, r, o, texW, texH, out, 0);
            CutTriangle(vs, p, o, s, texW, texH, out, 0);
        }
    return true;
}

// Fills `out` with the indices to draw (adding corners to `vs`) when some triangle needs cutting;
// false when all fit as they are.
template <class V>
bool CutForSoftware(std::vector<V>& vs, const int* idx, int ni, int texW, int texH, std::vector<int>& out) {
    int first = 0;
    auto asItCame = [&](int i) {
        return (TexelOf(vs[idx[i + 2]], texW, texH) + 1) * SdlArea(vs[idx[i]], vs[idx[i + 1]], vs[idx[i + 2]]) < kSdlProductLimit;
    };
    while (first + 2 < ni && asItCame(first)) first += 3;
    if (first + 2 >= ni) return false;
    // Quads are two triangles; start over at the first of a pair.
    first -= first % 6 == 3 ? 3 : 0;
    out.assign(idx, idx + first);
    int fit[3];
    for (int i = first; i + 2 < ni;) {
        if (FitTriangle(vs, idx[i], idx[i + 1], idx[i + 2], texW, texH, fit) &&
            (i + 5 >= ni || FitTriangle(vs, idx[i + 3], idx[i + 4], idx[i + 5], texW, texH, fit))) {
            FitTriangle(vs, idx[i], idx[i + 1], idx[i + 2], texW, texH, fit);
            out.insert(out.end(), fit, fit + 3);
            i += 3;
            continue;
        }
        if (i + 5 < ni && CutQuad(vs, idx + i, texW, texH, out)) {
            i += 6;
            continue;
        }
        CutTriangle(vs, idx[i], idx[i + 1], idx[i + 2], texW, texH, out, 0);
        i += 3;
    }
    return true;
}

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
    std::vector<int> _scratchIdx;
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
    if (!o.software) {
        // Held for the life of the process, like video: the renderer's window unloads the GL driver when
        // it goes, and what the driver still holds then shows up as a leak of an unknown module.
        static const bool glHeld = SDL_GL_LoadLibrary(nullptr) == 0;
        (void)glHeld;
    }
    if (!o.software) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
    if (!_renderer) {
        // The software renderer's window surface, not an OpenGL texture presenting it: that would load
        // a GL driver (on a machine without a GPU, a whole software one: some 80 MB resident).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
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
        _scratch.assign(v, v + nv);
        if (t) {
            _scratchIdx.clear();
            if (CutForSoftware(_scratch, idx, ni, tex->Width(), tex->Height(), _scratchIdx)) {
                idx = _scratchIdx.data();
                ni = int(_scratchIdx.size());
            }
        }
        // The software renderer truncates positions and texel coordinates to whole numbers; half a
        // unit more makes that rounding, so a quad on whole pixels shows its texels exactly even
        // when float error leaves a corner a hair short. Truncation goes towards zero: a corner left
        // of or above the target is rounded here, to a whole number it keeps.
        const float du = t ? 0.5f / float(tex->Width()) : 0, dv = t ? 0.5f / float(tex->Height()) : 0;
        auto nudge = [](float p) { return p + 0.5f >= 0 ? p + 0.5f : std::floor(p + 0.5f); };
        for (BatchVertex& b : _scratch) {
            b.x = nudge(b.x);
            b.y = nudge(b.y);
            b.u = std::min(b.u + du, 1.0f);  // SDL refuses texel coordinates past the edge
            b.v = std::min(b.v + dv, 1.0f);
        }
        v = _scratch.data();
        nv = int(_scratch.size());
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

#pragma once
// The one drawing interface of the engine. The screen is addressed in design units: a 1920×1080
// area, y down, that is scaled into the window and letterboxed. A render target texture is
// addressed in its own pixels. Draws are batched; a batch ends when the texture, blend mode,
// clip or target changes, and at capture and present.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Image.h"
#include "platform/render/InputEvent.h"
#include "platform/render/Texture.h"

namespace engine {

enum class BlendMode { Alpha, Additive, Multiply, Opaque };

struct Vertex {
    Vec2 position;
    Vec2 uv;
    Color color = Color::White();
};

// Where the design area lands in the window, in pixels.
struct Viewport {
    RectI pixels;
    float scale = 1;
    constexpr bool operator==(const Viewport&) const = default;
};

struct RenderStats {
    int drawCalls = 0;     // batches handed to the backend
    int triangles = 0;
    int textureUploads = 0;
};

struct WindowOptions {
    std::string title = "slumride";
    IntSize size;  // 0×0: the largest 16:9 window that fits the desktop comfortably
    bool resizable = true;
    bool fullscreen = false;
    bool software = false;   // never try the accelerated renderer
    bool offscreen = false;  // no window at all: the software renderer into memory (tests, screenshots)
    bool vsync = true;
    bool fullscreenKeys = true;  // F11 and Alt+Enter toggle full screen
    bool headless = false;       // OpenRenderDevice: no window, no pixels (tests, the headless runner)
};

class RenderDevice {
public:
    static constexpr Vec2 kDesignSize{1920, 1080};

    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // "headless", "sdl:software", "sdl:opengl", "sdl:offscreen", ...
    virtual std::string BackendName() const = 0;
    virtual bool IsHeadless() const { return false; }
    // Whether Present() waits for the display; without it the game loop paces frames itself.
    virtual bool HasVsync() const { return false; }
    // Unique for the process's lifetime, for caches of device textures.
    std::uint64_t Id() const { return _id; }

    // --- window --------------------------------------------------------------------------------
    virtual IntSize OutputSize() const = 0;  // drawable pixels
    virtual void SetWindowSize(IntSize size) = 0;
    virtual void SetFullscreen(bool on) = 0;
    virtual bool IsFullscreen() const = 0;
    void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }
    virtual void SetTitle(std::string_view title) = 0;
    virtual void SetIcon(const Image& /*icon*/) {}

    Vec2 DesignSize() const { return kDesignSize; }
    Viewport ScreenViewport() const { return FitViewport(OutputSize(), kDesignSize); }
    Vec2 WindowToDesign(Vec2 pixels) const;
    Vec2 DesignToWindow(Vec2 design) const;
    static Viewport FitViewport(IntSize output, Vec2 design);

    // --- input ---------------------------------------------------------------------------------
    // Appends everything that happened since the last call (device events and pushed ones).
    void PollEvents(InputQueue& out);
    // Queues an event as if the device had sent it (tests, the headless driver).
    void PushEvent(InputEvent e) { _pushed.Push(std::move(e)); }
    virtual void StartTextInput(Rect /*designArea*/) { _textInput = true; }
    virtual void StopTextInput() { _textInput = false; }
    bool TextInputActive() const { return _textInput; }
    // The system clipboard (headless: one kept in memory). UTF-8.
    virtual std::string ClipboardText() const { return _clipboard; }
    virtual void SetClipboardText(std::string_view text) { _clipboard = std::string(text); }

    // --- textures ------------------------------------------------------------------------------
    TexturePtr CreateTexture(const Image& image);
    TexturePtr CreateTexture(int width, int height, const std::uint8_t* rgba = nullptr, int pitch = 0);
    TexturePtr CreateRenderTarget(int width, int height);

    // --- frame ---------------------------------------------------------------------------------
    // Targets the screen, paints the letterbox bars black and the design area `clear`.
    void BeginFrame(Color clear = Color::Black());
    void Present();
    // nullptr for the screen. Drops the clip stack (each target has its own).
    void SetRenderTarget(TexturePtr target);
    const TexturePtr& RenderTarget() const { return _target; }
    // The whole current target (on the screen: the design area).
    void Clear(Color color);

    // --- drawing -------------------------------------------------------------------------------
    // tex may be null for plain coloured geometry. Without indices, vertices are taken in threes.
    void DrawTriangles(const Texture* tex, std::span<const Vertex> vertices, std::span<const int> indices = {},
                       BlendMode blend = BlendMode::Alpha);
    void DrawQuad(const Texture* tex, Rect dst, Rect uv = {0, 0, 1, 1}, Color tint = Color::White(),
                  BlendMode blend = BlendMode::Alpha);
    // A quad `local` placed by `transform` (rotation, scale, position), corners in the usual order.
    void DrawQuad(const Texture* tex, const Affine2& transform, Rect local, Rect uv = {0, 0, 1, 1},
                  Color tint = Color::White(), BlendMode blend = BlendMode::Alpha);
    void FillRect(Rect dst, Color color, BlendMode blend = BlendMode::Alpha) { DrawQuad(nullptr, dst, {}, color, blend); }

    // --- clipping ------------------------------------------------------------------------------
    // Nested clips intersect. Coordinates as for drawing.
    void PushClip(Rect area);
    void PopClip();
    std::optional<Rect> CurrentClip() const;

    // --- capture (after drawing, before Present) -----------------------------------------------
    // Pixels of `area` of the current target: on the screen `area` is in design units and the
    // picture comes at window resolution; no area means the whole design area / target.
    Image ReadPixels(std::optional<Rect> area = std::nullopt);
    // The whole window with its letterbox bars, at window resolution.
    Image CaptureWindow();
    // The screen, whatever the current target is.
    Image CaptureScreen(std::optional<Rect> area = std::nullopt);
    TexturePtr CaptureScreenToTexture(std::optional<Rect> area = std::nullopt);
    bool CaptureScreenToPng(const std::string& path, std::optional<Rect> area = std::nullopt,
                            std::string* error = nullptr);
    // The contents of a render target texture.
    Image ReadTexture(const TexturePtr& target);

    const RenderStats& Stats() const { return _stats; }  // since BeginFrame

protected:
    RenderDevice();

    // Batched vertex as backends take it: pixel position, 8-bit colour, uv.
    struct BatchVertex {
        float x, y;
        std::uint8_t r, g, b, a;
        float u, v;
    };
    virtual TexturePtr NewTexture(int width, int height, bool renderTarget) = 0;
    // Positions are in pixels of the bound target; clip is in the same pixels (never null).
    virtual void Submit(const Texture* tex, const BatchVertex* vertices, int vertexCount, const int* indices,
                        int indexCount, BlendMode blend, const RectI& clip) = 0;
    virtual void BindTarget(Texture* target) = 0;  // null: the screen
    virtual void ClearTarget(Color color) = 0;     // whole bound target, no clip
    virtual Image ReadBoundPixels(RectI pixels) = 0;
    virtual void PresentScreen() = 0;
    // Device events into `out`.
    virtual void PollDevice(InputQueue& out) = 0;
    void CountUpload() { ++_stats.textureUploads; }

private:
    void Flush();
    void SetBatchState(const Texture* tex, BlendMode blend);
    RectI ClipPixels() const;
    RectI TargetPixels() const;
    RectI ToPixels(Rect area) const;

    std::uint64_t _id;
    TexturePtr _target;
    std::vector<RectI> _clips;  // pixels
    std::vector<Rect> _clipAreas;
    std::vector<BatchVertex> _vertices;
    std::vector<int> _indices;
    const Texture* _batchTex = nullptr;
    BlendMode _batchBlend = BlendMode::Alpha;
    Viewport _viewport;
    RenderStats _stats;
    InputQueue _pushed;
    std::string _clipboard;
    bool _textInput = false;
};

// A device that draws nothing but keeps texture sizes, clips and statistics; the output size is
// the design size unless set.
std::unique_ptr<RenderDevice> MakeHeadlessRenderDevice(IntSize outputSize = {1920, 1080});
// The SDL2 window (or an offscreen surface). Null with a reason in *error when there is no display.
std::unique_ptr<RenderDevice> MakeSdlRenderDevice(const WindowOptions& options = {}, std::string* error = nullptr);
// What the game opens: the headless device when options.headless, the SDL window otherwise. Null
// with a reason (logged too) when the window cannot be opened.
std::unique_ptr<RenderDevice> OpenRenderDevice(const WindowOptions& options = {}, std::string* error = nullptr);

}  // namespace engine

/*
 * Gathers draws into one pending batch of pixel-space vertices and indices, then hands it to the
 * backend. The draw calls end in DrawTriangles, which converts positions for the bound target and
 * appends them; Flush submits the batch with the current clip, texture and blend mode. Whatever
 * changes one of these or the target, or reads pixels, must therefore flush first, or earlier
 * draws would land with the wrong state. Captures that need another target bind it, read, and bind
 * the previous one again.
 */
#include "platform/render/RenderDevice.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/Log.h"
#include "platform/render/Png.h"

namespace engine {
namespace {

// Atomic, so devices created on different threads still get different ids.
std::atomic<std::uint64_t> g_nextDeviceId{1};

// SDL's software renderer turns quads split along the 1–3 diagonal into rectangle fills and blits.
// For plain colour that is about four times faster than rasterizing the two triangles; for textured
// quads (tinted, blended) its blit is ten times slower, so those are split the other way.
constexpr int kFillQuad[6] = {0, 1, 3, 1, 2, 3};
// Corners run 0 top left, 1 top right, 2 bottom right, 3 bottom left; this split follows the 0–2
// diagonal.
constexpr int kTexturedQuad[6] = {0, 1, 2, 0, 2, 3};

// Rectangles that don't meet give size 0, not a negative one: x 0..10 against 20..30 yields x0 =
// 20, x1 = 10 and width max(0, -10) = 0.
RectI Intersect(RectI a, RectI b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

RenderDevice::RenderDevice() : _id(g_nextDeviceId++) {}
RenderDevice::~RenderDevice() = default;

Viewport RenderDevice::FitViewport(IntSize output, Vec2 design) {
    // The default viewport has an empty rectangle but scale 1, so converting points with it
    // doesn't divide by zero.
    if (output.width <= 0 || output.height <= 0 || design.x <= 0 || design.y <= 0) return {};
    // The tighter side sets the scale and the rest becomes bars. A 1280×1024 window gives
    // min(0.667, 0.948) = 0.667, an area of 1280×720 and a top offset of (1024 - 720) / 2 = 152.
    float scale = std::min(output.width / design.x, output.height / design.y);
    int w = int(std::lround(design.x * scale)), h = int(std::lround(design.y * scale));
    return {{(output.width - w) / 2, (output.height - h) / 2, w, h}, scale};
}

Vec2 RenderDevice::WindowToDesign(Vec2 pixels) const {
    Viewport v = ScreenViewport();
    if (v.scale <= 0) return {};
    // Points over the bars fall outside the design area: in a 1280×1024 window, y = 0 becomes (0 -
    // 152) / 0.667 = -228.
    return {(pixels.x - v.pixels.x) / v.scale, (pixels.y - v.pixels.y) / v.scale};
}

Vec2 RenderDevice::DesignToWindow(Vec2 design) const {
    Viewport v = ScreenViewport();
    return {v.pixels.x + design.x * v.scale, v.pixels.y + design.y * v.scale};
}

// Device events go first, so pushed events come after them in the same poll.
void RenderDevice::PollEvents(InputQueue& out) {
    PollDevice(out);
    InputEvent e;
    while (_pushed.Pop(e)) out.Push(std::move(e));
}

TexturePtr RenderDevice::CreateTexture(const Image& image) {
    return CreateTexture(image.Width(), image.Height(), image.Data(), image.Pitch());
}

TexturePtr RenderDevice::CreateTexture(int width, int height, const std::uint8_t* rgba, int pitch) {
    if (width <= 0 || height <= 0) return nullptr;
    auto t = NewTexture(width, height, false);
    // A pitch of 0 means packed rows. With null pixels nothing is uploaded and the texture stays
    // as the backend made it.
    if (t && rgba) t->Update(rgba, pitch ? pitch : width * 4, {0, 0, width, height});
    return t;
}

TexturePtr RenderDevice::CreateRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    return NewTexture(width, height, true);
}

void RenderDevice::BeginFrame(Color clear) {
    _stats = {};
    SetRenderTarget(nullptr);
    Clear(clear);
}

void RenderDevice::Present() {
    // Pending draws belong to the target still bound, so they go out before the switch to the
    // screen.
    Flush();
    if (_target) SetRenderTarget(nullptr);
    PresentScreen();
}

void RenderDevice::SetRenderTarget(TexturePtr target) {
    // Must run before _target and the clips change, because Flush works out its clip from them.
    Flush();
    // A texture that can't be drawn into, or is no longer alive, falls back to the screen.
    if (target && (!target->IsRenderTarget() || !target->Alive())) target = nullptr;
    _target = std::move(target);
    _clips.clear();
    _clipAreas.clear();
    // Cached until the next target switch, so screen draws in between share one mapping.
    // BeginFrame comes through here and so picks up a resized window.
    _viewport = ScreenViewport();
    BindTarget(_target.get());
}

void RenderDevice::Clear(Color color) {
    // Draws already batched must reach the target before the clear, or they would appear on top of
    // it.
    Flush();
    if (_target) {
        ClearTarget(color);
        return;
    }
    const IntSize out = OutputSize();
    const bool bars = _viewport.pixels != RectI{0, 0, out.width, out.height};
    // ClearTarget paints the whole window, bars included. So with bars it paints black, and a quad
    // then colours the design area.
    ClearTarget(bars ? Color::Black() : color);
    if (bars) FillRect({0, 0, kDesignSize.x, kDesignSize.y}, color, BlendMode::Opaque);
}

RectI RenderDevice::TargetPixels() const {
    if (_target) return {0, 0, _target->Width(), _target->Height()};
    return _viewport.pixels;
}

RectI RenderDevice::ToPixels(Rect a) const {
    if (_target) {
        int x0 = int(std::lround(a.x)), y0 = int(std::lround(a.y));
        return {x0, y0, int(std::lround(a.x + a.width)) - x0, int(std::lround(a.y + a.height)) - y0};
    }
    const Viewport& v = _viewport;
    // Edges are rounded rather than sizes, so neighbouring areas share an edge. At scale 0.5, 0..3
    // and 3..6 become pixels 0..2 and 2..3, with no gap or overlap.
    int x0 = v.pixels.x + int(std::lround(a.x * v.scale)), y0 = v.pixels.y + int(std::lround(a.y * v.scale));
    int x1 = v.pixels.x + int(std::lround((a.x + a.width) * v.scale));
    int y1 = v.pixels.y + int(std::lround((a.y + a.height) * v.scale));
    return {x0, y0, x1 - x0, y1 - y0};
}

RectI RenderDevice::ClipPixels() const { return _clips.empty() ? TargetPixels() : _clips.back(); }

void RenderDevice::PushClip(Rect area) {
    // Earlier draws must go out under the old clip.
    Flush();
    if (!_clipAreas.empty()) {
        const Rect& o = _clipAreas.back();
        float x0 = std::max(o.x, area.x), y0 = std::max(o.y, area.y);
        float x1 = std::min(o.x + o.width, area.x + area.width), y1 = std::min(o.y + o.height, area.y + area.height);
        area = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    // The two stacks grow and shrink together: this one answers CurrentClip in the caller's units,
    // _clips holds the pixels the backend gets.
    _clipAreas.push_back(area);
    _clips.push_back(Intersect(ToPixels(area), ClipPixels()));
}

void RenderDevice::PopClip() {
    if (_clips.empty()) return;
    // Flushes while the clip is still on the stack, since Flush reads the top entry.
    Flush();
    _clips.pop_back();
    _clipAreas.pop_back();
}

std::optional<Rect> RenderDevice::CurrentClip() const {
    if (_clipAreas.empty()) return std::nullopt;
    return _clipAreas.back();
}

void RenderDevice::SetBatchState(const Texture* tex, BlendMode blend) {
    if (tex != _batchTex || blend != _batchBlend) {
        // Submits with the old texture and blend mode, so it has to precede the assignments.
        Flush();
        _batchTex = tex;
        _batchBlend = blend;
    }
}

void RenderDevice::Flush() {
    if (!_indices.empty()) {
        RectI clip = ClipPixels();
        // Under an empty clip nothing could show, so the batch is dropped without a backend call
        // and isn't counted in the statistics.
        if (!clip.Empty()) {
            Submit(_batchTex, _vertices.data(), int(_vertices.size()), _indices.data(), int(_indices.size()),
                   _batchBlend, clip);
            ++_stats.drawCalls;
            _stats.triangles += int(_indices.size() / 3);
        }
    }
    _vertices.clear();
    _indices.clear();
}

void RenderDevice::DrawTriangles(const Texture* tex, std::span<const Vertex> vertices, std::span<const int> indices,
                                 BlendMode blend) {
    if (tex && !tex->Alive()) return;
    if (vertices.empty()) return;
    // Comes before anything is appended, so that the new vertices can't join a batch with other
    // state.
    SetBatchState(tex, blend);
    // Keep batches to a size every backend takes in one call.
    if (_vertices.size() + vertices.size() > 60000) Flush();
    // Taken after a possible flush, which restarts numbering at 0. With 4 vertices already
    // waiting, a textured quad's 0, 1, 2, 0, 2, 3 become 4, 5, 6, 4, 6, 7.
    const int base = int(_vertices.size());
    const bool screen = !_target;
    const float s = _viewport.scale, ox = float(_viewport.pixels.x), oy = float(_viewport.pixels.y);
    for (const Vertex& v : vertices) {
        BatchVertex b;
        // Screen positions are scaled and moved past the bars; texture targets take theirs as
        // pixels.
        b.x = screen ? ox + v.position.x * s : v.position.x;
        b.y = screen ? oy + v.position.y * s : v.position.y;
        b.r = ToByte(v.color.r);
        b.g = ToByte(v.color.g);
        b.b = ToByte(v.color.b);
        b.a = ToByte(v.color.a);
        b.u = v.uv.x;
        b.v = v.uv.y;
        _vertices.push_back(b);
    }
    if (indices.empty()) {
        // Leftover vertices form no triangle: 7 vertices make 2.
        for (int i = 0; i + 2 < int(vertices.size()); i += 3) _indices.insert(_indices.end(), {base + i, base + i + 1, base + i + 2});
    } else {
        // A triangle with an index out of range is dropped whole; the rest keep their corners.
        const int n = int(vertices.size());
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const int a = indices[t], b = indices[t + 1], c = indices[t + 2];
            if (a >= 0 && a < n && b >= 0 && b < n && c >= 0 && c < n) _indices.insert(_indices.end(), {base + a, base + b, base + c});
        }
    }
}

void RenderDevice::DrawQuad(const Texture* tex, Rect d, Rect uv, Color tint, BlendMode blend) {
    const Vertex v[4] = {
        {{d.x, d.y}, {uv.x, uv.y}, tint},
        {{d.x + d.width, d.y}, {uv.x + uv.width, uv.y}, tint},
        {{d.x + d.width, d.y + d.height}, {uv.x + uv.width, uv.y + uv.height}, tint},
        {{d.x, d.y + d.height}, {uv.x, uv.y + uv.height}, tint},
    };
    DrawTriangles(tex, v, tex ? kTexturedQuad : kFillQuad, blend);
}

void RenderDevice::DrawQuad(const Texture* tex, const Affine2& xf, Rect l, Rect uv, Color tint, BlendMode blend) {
    const Vertex v[4] = {
        {xf.Apply({l.x, l.y}), {uv.x, uv.y}, tint},
        {xf.Apply({l.x + l.width, l.y}), {uv.x + uv.width, uv.y}, tint},
        {xf.Apply({l.x + l.width, l.y + l.height}), {uv.x + uv.width, uv.y + uv.height}, tint},
        {xf.Apply({l.x, l.y + l.height}), {uv.x, uv.y + uv.height}, tint},
    };
    DrawTriangles(tex, v, tex ? kTexturedQuad : kFillQuad, blend);
}

Image RenderDevice::ReadPixels(std::optional<Rect> area) {
    // Draws still waiting in the batch would otherwise be absent from the picture.
    Flush();
    RectI px = area ? Intersect(ToPixels(*area), TargetPixels()) : TargetPixels();
    if (px.Empty()) return Image();
    return ReadBoundPixels(px);
}

Image RenderDevice::CaptureScreen(std::optional<Rect> area) {
    if (!_target) return ReadPixels(area);
    // Reading the screen while a texture is bound: switch over and back; the target keeps its
    // contents but not its clip stack.
    TexturePtr keep = _target;
    // `keep` is a copy because this call overwrites _target; it also keeps the texture owned
    // meanwhile.
    SetRenderTarget(nullptr);
    Image img = ReadPixels(area);
    SetRenderTarget(keep);
    return img;
}

Image RenderDevice::CaptureWindow() {
    TexturePtr keep = _target;
    if (keep) SetRenderTarget(nullptr);
    // Needed when the screen was already bound, as no target switch has flushed then.
    Flush();
    IntSize out = OutputSize();
    // Reads the full output size instead of the viewport, which is how the bars get in.
    Image img = out.width > 0 && out.height > 0 ? ReadBoundPixels({0, 0, out.width, out.height}) : Image();
    if (keep) SetRenderTarget(keep);
    return img;
}

TexturePtr RenderDevice::CaptureScreenToTexture(std::optional<Rect> area) {
    Image img = CaptureScreen(area);
    if (img.Empty()) return nullptr;
    return CreateTexture(img);
}

bool RenderDevice::CaptureScreenToPng(const std::string& path, std::optional<Rect> area, std::string* error) {
    Image img = CaptureScreen(area);
    if (img.Empty()) {
        if (error) *error = "nothing to capture";
        return false;
    }
    return WritePngFile(path, img, {.dropAlpha = true}, error);
}

Image RenderDevice::ReadTexture(const TexturePtr& target) {
    // Without this test SetRenderTarget would fall back to the screen and the screen's pixels
    // would be returned.
    if (!target || !target->IsRenderTarget() || !target->Alive()) return Image();
    TexturePtr keep = _target;
    SetRenderTarget(target);
    Image img = ReadPixels();
    // Both switches clear the clip stack, so clips pushed before this call are gone afterwards.
    SetRenderTarget(keep);
    return img;
}

// *error is written only when the window can't be opened; on success, and for a headless device,
// it keeps its old contents.
std::unique_ptr<RenderDevice> OpenRenderDevice(const WindowOptions& options, std::string* error) {
    if (options.headless) return MakeHeadlessRenderDevice(options.size);
    std::string why;
    auto d = MakeSdlRenderDevice(options, &why);
    if (!d) LogError("RenderDevice: cannot open the window: " + why);
    else LogInfo("RenderDevice: " + d->BackendName());
    if (!d && error) *error = why;
    return d;
}

}  // namespace engine

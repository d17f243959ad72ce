// The device for tests and the headless runner: same coordinates, batching, clips and statistics
// as the SDL window, no pixels. Captures come back black at the right size.
#include <memory>

#include "platform/render/RenderDevice.h"

namespace engine {
namespace {

// Only the size and the target flag are kept. Since Alive() is constant, GlyphAtlas replaces such
// a texture only when the device changes.
class HeadlessTexture final : public Texture {
public:
    HeadlessTexture(int w, int h, bool target) : Texture(w, h, target) {}
    bool Alive() const override { return true; }
    void Update(const std::uint8_t*, int, RectI) override {}
    void SetFilter(TextureFilter) override {}
};

class HeadlessRenderDevice final : public RenderDevice {
public:
    explicit HeadlessRenderDevice(IntSize size) : _size(size) {}

    std::string BackendName() const override { return "headless"; }
    bool IsHeadless() const override { return true; }
    IntSize OutputSize() const override { return _size; }
    void SetWindowSize(IntSize size) override {
        // An invalid or unchanged size sends no event. The new size is stored before the event is
        // pushed, so whoever handles it already reads it from OutputSize().
        if (size.width <= 0 || size.height <= 0 || size == _size) return;
        _size = size;
        InputEvent e;
        e.type = InputEventType::WindowResized;
        e.size = size;
        PushEvent(e);
    }
    // Only the flag changes; the output size stays and no resize event follows.
    void SetFullscreen(bool on) override { _fullscreen = on; }
    bool IsFullscreen() const override { return _fullscreen; }
    void SetTitle(std::string_view) override {}

protected:
    TexturePtr NewTexture(int w, int h, bool target) override { return std::make_shared<HeadlessTexture>(w, h, target); }
    void Submit(const Texture*, const BatchVertex*, int, const int*, int, BlendMode, const RectI&) override {}
    // The pointer is not owned and only ever compared with null, to tell a texture target from the
    // screen.
    void BindTarget(Texture* target) override { _bound = target; }
    void ClearTarget(Color) override {}
    // A bound target reads back clear and the screen black, both at the requested size.
    Image ReadBoundPixels(RectI px) override { return Image(px.width, px.height, _bound ? Color::Clear() : Color::Black()); }
    void PresentScreen() override {}
    void PollDevice(InputQueue&) override {}

private:
    IntSize _size;
    bool _fullscreen = false;
    Texture* _bound = nullptr;
};

}  // namespace

std::unique_ptr<RenderDevice> MakeHeadlessRenderDevice(IntSize outputSize) {
    // One bad side replaces both: 0×600 becomes 1920×1080, not 1920×600.
    if (outputSize.width <= 0 || outputSize.height <= 0) outputSize = {1920, 1080};
    return std::make_unique<HeadlessRenderDevice>(outputSize);
}

}  // namespace engine

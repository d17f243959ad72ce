#include "app/CaptureImage.h"

#include <algorithm>
#include <cmath>

#include "platform/Object.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenCapture.h"
#include "platform/ui/World.h"

namespace Brinwick::Util {

engine::Rect CaptureRegion(const engine::RectTransform* target) {
    const engine::Vec2 screen = engine::RenderDevice::kDesignSize;
    if (!target) return {0, 0, screen.x, screen.y};
    engine::Vec2 corners[4];
    target->GetWorldCorners(corners);
    engine::Vec2 from = corners[0], to = corners[2];
    auto* canvas = target->gameObject().GetComponentInParent<engine::ui::Canvas>(true);
    if (canvas) canvas = canvas->rootCanvas();
    if (canvas && canvas->renderMode == engine::ui::RenderMode::Camera) {
        if (const engine::ui::Camera* cam = engine::ui::Camera::main()) {
            from = cam->WorldToScreenPoint(from);
            to = cam->WorldToScreenPoint(to);
        }
    } else if (canvas) {
        // Overlay: the canvas's world is laid over the screen (design units, y down there).
        const engine::Affine2 m = canvas->worldToDesign();
        const engine::Vec2 a = m.Apply(from), b = m.Apply(to);
        from = {a.x, screen.y - a.y};
        to = {b.x, screen.y - b.y};
    }
    engine::Rect r{from.x, from.y, to.x - from.x, to.y - from.y};
    // Pixels exist only on the screen: an overhang on the left or bottom narrows the region, one on the
    // right or top is cut off.
    if (r.x < 0) {
        r.width += r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        r.height += r.y;
        r.y = 0;
    }
    r.width = std::max(0.0f, std::min(r.width, screen.x - r.x));
    r.height = std::max(0.0f, std::min(r.height, screen.y - r.y));
    r.width = std::trunc(r.width);
    r.height = std::trunc(r.height);
    return r;
}

engine::Image CaptureNow(const engine::RectTransform* target) {
    const engine::Rect region = CaptureRegion(target);
    engine::Image picture;
    if (region.width > 0 && region.height > 0) picture = engine::ui::ScreenCapture::CaptureScreenshot(region);
    // A 24-bit picture: whatever the screen's alpha, the copy is opaque.
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* row = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x) row[x * 4 + 3] = 255;
    }
    return picture;
}

engine::Task CaptureImage(std::function<void(engine::Image)> callback, const engine::RectTransform* captureTarget,
                          bool /*mipmap*/) {
    co_await engine::EndOfFrame{};
    engine::Image picture = CaptureNow(captureTarget);
    if (callback) callback(std::move(picture));
}

}  // namespace Brinwick::Util

#pragma once
// Screen capture for the game (Brinwick::Util::CaptureImage): the picture of the whole screen or of a
// rectangle of the user interface, taken after the frame is drawn.
#include <functional>

#include "platform/Math.h"
#include "platform/Task.h"
#include "platform/render/Image.h"

namespace engine {
class RectTransform;
}

namespace Brinwick::Util {

// The screen region (design units, y up, x/y the bottom-left corner) a capture of `target` covers: the
// whole screen without a target; from the target's bottom-left to its top-right corner otherwise, through
// the main camera when its canvas draws through a camera, cut to the screen.
engine::Rect CaptureRegion(const engine::RectTransform* target);

// The picture of the region now, opaque; call after drawing (at the end of the frame).
engine::Image CaptureNow(const engine::RectTransform* target);

// Waits for the end of the frame, then hands an opaque picture of the region to `callback` (its size the
// region's, truncated to whole units, scaled to the window's pixels). `mipmap` is kept for callers that
// ask for it; pictures here have no mip levels.
engine::Task CaptureImage(std::function<void(engine::Image)> callback, const engine::RectTransform* captureTarget = nullptr,
                          bool mipmap = false);

}  // namespace Brinwick::Util

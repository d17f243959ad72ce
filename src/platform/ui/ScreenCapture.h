#pragma once
// Pictures of what the UI system drew this frame, through the device's capture. Call after
// drawing and before the frame is presented: from a task waiting for the end of the frame.
// Areas are screen rectangles (design units, y up, x/y the bottom-left corner).
#include <optional>
#include <string>

#include "platform/Math.h"
#include "platform/render/Image.h"
#include "platform/render/Texture.h"

namespace engine::ui {

struct ScreenCapture {
    static engine::Image CaptureScreenshot(std::optional<Rect> area = std::nullopt);
    static TexturePtr CaptureScreenshotAsTexture(std::optional<Rect> area = std::nullopt);
    // A PNG file; false with a reason when there is no device or the file cannot be written.
    static bool CaptureScreenshotToFile(const std::string& path, std::optional<Rect> area = std::nullopt,
                                        std::string* error = nullptr);
    // The design rectangle (y down) of a screen rectangle (y up).
    static Rect ToDesignRect(Rect screen) { return {screen.x, 1080 - screen.y - screen.height, screen.width, screen.height}; }
};

}  // namespace engine::ui

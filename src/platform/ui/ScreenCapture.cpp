/*
 * Forwards capture requests to the UI's render device, converting the optional area with
 * ToDesignRect first; without a device the calls return a default image, a null texture or false.
 */
#include "platform/ui/ScreenCapture.h"

#include "platform/render/RenderDevice.h"
#include "platform/ui/UiSystem.h"

namespace engine::ui {

static std::optional<Rect> Design(std::optional<Rect> area) {
    // An absent area is passed on as absent, leaving that case to the device.
    if (!area) return std::nullopt;
    return ScreenCapture::ToDesignRect(*area);
}

engine::Image ScreenCapture::CaptureScreenshot(std::optional<Rect> area) {
    RenderDevice* d = UiDevice();
    return d ? d->CaptureScreen(Design(area)) : engine::Image();
}

TexturePtr ScreenCapture::CaptureScreenshotAsTexture(std::optional<Rect> area) {
    RenderDevice* d = UiDevice();
    return d ? d->CaptureScreenToTexture(Design(area)) : nullptr;
}

bool ScreenCapture::CaptureScreenshotToFile(const std::string& path, std::optional<Rect> area, std::string* error) {
    RenderDevice* d = UiDevice();
    if (!d) {
        // The error pointer is optional.
        if (error) *error = "no render device: the UI is not installed";
        return false;
    }
    return d->CaptureScreenToPng(path, Design(area), error);
}

}  // namespace engine::ui

#pragma once
// The framework's face of the device's share sheet, store review and quit dialog. On the desktop a share
// saves the picture under the user's pictures folder and puts text and link on the clipboard, the review
// opens the store page in the browser, and the quit dialog is the system's message box.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Task.h"
#include "platform/render/Image.h"

namespace engine {
class RectTransform;
}

namespace Brinwick {

class OS {
public:
    // A capture of the target (the whole screen without one), with mipmaps.
    static engine::Task GetShareImage(std::function<void(engine::Image)> callback,
                                      const engine::RectTransform* captureTarget = nullptr);
    // Captures the target at the end of the frame and shares text, link and picture.
    static engine::Task ShareImage(std::string text, std::string url, const engine::RectTransform* captureTarget = nullptr);
    // With a picture (encoded first) or none; with encoded bytes. The file written, if any.
    static std::optional<std::string> Share(const std::string& text, const std::string& url,
                                            const std::optional<engine::Image>& image);
    static std::optional<std::string> Share(const std::string& text, const std::string& url,
                                            const std::vector<std::uint8_t>& attachData);

    // The store's page of the game: its app-details address with the bundle id as "id".
    static std::string ReviewURL();
    static void OpenReviewPage();
    // The desktop has no in-app review: it opens the store page.
    static engine::Task RequestReviewUI();
    // messages: title, question, the quit button and optionally the stay button. Quits when confirmed;
    // true then.
    static bool ShowExitDialog(const std::vector<std::string>& messages);

    // APP_NAME + "_Share_" + local "yyyyMMdd_HHmmss" + ".png", safe as a file name.
    static std::string ShareFileName();
};

}  // namespace Brinwick

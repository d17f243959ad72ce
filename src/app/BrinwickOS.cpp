/*
 * Turns share, review and quit requests into desktop actions through the device services. A shared
 * picture passes from capture through PNG encoding to the byte overload of Share, which writes the
 * file and then fills the clipboard. The review functions all end in the address built by
 * ReviewURL, and quitting is requested only after the dialog is confirmed.
 */
#include "app/BrinwickOS.h"

#include <cstdio>
#include <ctime>
#include <fstream>

#include "app/AppConfig.h"
#include "app/CaptureImage.h"
#include "platform/Clock.h"
#include "platform/DeviceServices.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/Png.h"

namespace Brinwick {

namespace {

constexpr const char* kStoreDetails = "https://play.google.com/store/apps/details";

// Letters, digits and "._-" stay; everything else (slashes, dots of "..", spaces) becomes "_".
std::string SafeFileName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        // Bytes from 0x80 up are kept, so the multi-byte UTF-8 characters of a Japanese name come
        // through whole.
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                           c == '_' || c >= 0x80;
        out += plain ? char(c) : '_';
    }
    // An empty name would leave the file name starting at "_Share_", hence the fallback.
    return out.empty() ? "slumride" : out;
}

// Works byte by byte, so one UTF-8 character can become several escapes: "あ" gives "%E3%81%82".
std::string PercentEncode(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' || c == '.' ||
            c == '~') {
            out += char(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace

std::string OS::ShareFileName() {
    const std::int64_t utc = engine::Clock().UtcNowMicros();
    // The local offset is added by hand and gmtime_r then splits the sum without applying a zone
    // again. With an offset of 32400 seconds, 15:30:00 UTC becomes 00:30:00 of the next day.
    const std::time_t local = std::time_t(utc / 1'000'000 + engine::Clock().LocalOffsetSeconds(utc));
    std::tm tm{};
    gmtime_r(&local, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &tm);
    return SafeFileName(AppConfig::Data().buildInfo.APP_NAME) + "_Share_" + stamp + ".png";
}

engine::Task OS::GetShareImage(std::function<void(engine::Image)> callback, const engine::RectTransform* captureTarget) {
    return Util::CaptureImage(std::move(callback), captureTarget, true);
}

engine::Task OS::ShareImage(std::string text, std::string url, const engine::RectTransform* captureTarget) {
    // Waits until the frame is drawn before capturing. Text and link are held by value across the
    // wait, but captureTarget is a bare pointer and must stay alive until then.
    co_await engine::EndOfFrame{};
    Share(text, url, std::optional<engine::Image>(Util::CaptureNow(captureTarget)));
}

std::optional<std::string> OS::Share(const std::string& text, const std::string& url,
                                     const std::optional<engine::Image>& image) {
    // The explicitly typed empty vector selects the byte overload, which then writes no file and
    // only sets the clipboard.
    if (!image || image->Empty()) return Share(text, url, std::vector<std::uint8_t>{});
    return Share(text, url, engine::EncodePng(*image, {.dropAlpha = true}));
}

std::optional<std::string> OS::Share(const std::string& text, const std::string& url,
                                     const std::vector<std::uint8_t>& attachData) {
    engine::DeviceServices& device = engine::Device();
    std::optional<std::string> written;
    if (!attachData.empty()) {
        const auto path = device.PicturesFolder() / ShareFileName();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(attachData.data()), std::streamsize(attachData.size()));
        // When the stream reports a failure, the answer stays empty but the text and link still
        // reach the clipboard.
        if (out.good()) written = path.string();
        else engine::LogWarning("share: cannot write " + path.string());
    }
    std::string clip = text;
    // The link goes on its own line after the text; with empty text it stands alone, without a
    // leading line break.
    if (!url.empty()) clip += (clip.empty() ? "" : "\n") + url;
    device.SetClipboardText(clip);
    return written;
}

std::string OS::ReviewURL() {
    return std::string(kStoreDetails) + "?id=" + PercentEncode(AppConfig::Data().buildInfo.APP_BUNDLE_ID);
}

void OS::OpenReviewPage() {
    std::string error;
    if (!engine::Device().OpenURL(ReviewURL(), &error)) engine::LogWarning("review page: " + error);
}

engine::Task OS::RequestReviewUI() {
    OpenReviewPage();
    co_return;
}

bool OS::ShowExitDialog(const std::vector<std::string>& messages) {
    // Entries missing at the end of the list take defaults: a list of two gives title and question
    // with the buttons "OK" and "Cancel".
    auto at = [&](std::size_t i, const char* fallback) { return i < messages.size() ? messages[i] : std::string(fallback); };
    engine::ConfirmDialog dialog{at(0, ""), at(1, ""), at(2, "OK"), at(3, "Cancel")};
    if (!engine::Device().Confirm(dialog)) return false;
    engine::Engine::RequestQuit();
    return true;
}

}  // namespace Brinwick

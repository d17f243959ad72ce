#pragma once
// The device's own services that are no drawing: the clipboard, opening an address in the browser,
// where the user keeps pictures, and a native confirmation dialog. The desktop implementation talks to
// SDL, the XDG folders and xdg-open; tests put a fake in its place where a real dialog or browser would
// get in the way.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct ConfirmDialog {
    std::string title;
    std::string message;
    std::string confirm;  // the button that agrees
    std::string cancel;   // the button that backs out (also Escape)
};

class DeviceServices {
public:
    virtual ~DeviceServices() = default;
    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(std::string_view text) = 0;
    // Only http, https and mailto addresses; false with a reason otherwise or when nothing could open it.
    virtual bool OpenURL(std::string_view url, std::string* error = nullptr) = 0;
    // Where shared pictures go (created when missing).
    virtual std::filesystem::path PicturesFolder() = 0;
    // Blocks until answered; true when the user agreed. False when no dialog can be shown.
    virtual bool Confirm(const ConfirmDialog& dialog) = 0;
    // Keeps the screen from going dark while on (the ending plays for minutes without a touch).
    virtual void SetKeepScreenOn(bool on) { _keepScreenOn = on; }
    bool keepScreenOn() const { return _keepScreenOn; }

private:
    bool _keepScreenOn = false;
};

// The process's device services: the desktop ones unless another was set.
DeviceServices& Device();
// Replaces them (tests); null goes back to the desktop ones.
void SetDevice(std::unique_ptr<DeviceServices> device);
std::unique_ptr<DeviceServices> MakeDesktopDevice();

// The XDG pictures folder: $XDG_PICTURES_DIR, else XDG_PICTURES_DIR of user-dirs.dirs in
// $XDG_CONFIG_HOME (or ~/.config), else ~/Pictures. `env` reads the environment (tests pass their own).
std::filesystem::path XdgPicturesFolder(const std::function<std::optional<std::string>(const char*)>& env);
// Whether OpenURL would hand the address on: a known scheme and no control characters.
bool IsOpenableUrl(std::string_view url);

}  // namespace engine

/*
 * Provides the desktop's clipboard, link opening, pictures folder, screen saver control and
 * confirmation dialog through SDL, a spawned xdg-open and the XDG folder settings. Callers reach
 * them through Device(), which creates the desktop implementation on demand unless SetDevice has
 * put another in the shared slot. The clipboard and screen saver calls check that SDL video is up
 * before touching SDL.
 */
#include "platform/DeviceServices.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/Log.h"

extern char** environ;

namespace engine {

namespace {

std::optional<std::string> GetEnv(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to an empty string reads as unset, so the fallbacks in XdgPicturesFolder
    // apply to it too.
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

// "$HOME/Pictures" → /home/me/Pictures; user-dirs.dirs allows only $HOME at the start.
std::string ExpandHome(std::string value, const std::string& home) {
    if (value.starts_with("$HOME")) return home + value.substr(5);
    if (value.starts_with("${HOME}")) return home + value.substr(7);
    return value;
}

class DesktopDevice : public DeviceServices {
public:
    std::string ClipboardText() override {
        // Without video, or when SDL reports no text, the answer is the text last set through this
        // object.
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
            char* t = SDL_GetClipboardText();
            std::string out = t ? t : "";
            // SDL allocates the returned string, so it is copied first and released with SDL's own
            // function.
            SDL_free(t);
            return out;
        }
        return _clipboard;
    }
    void SetClipboardText(std::string_view text) override {
        // Kept before SDL is tried, so the text can still be read back without video, and because
        // SDL needs the null-terminated string that a string_view does not promise.
        _clipboard = std::string(text);
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(_clipboard.c_str()) != 0)
            LogWarning(std::string("clipboard: ") + SDL_GetError());
    }
    bool OpenURL(std::string_view url, std::string* error) override {
        if (!IsOpenableUrl(url)) {
            if (error) *error = "not an http, https or mailto address: " + std::string(url);
            return false;
        }
        // No shell: the address is one argument of xdg-open, whatever it contains.
        std::string arg(url);
        std::vector<char*> argv{const_cast<char*>("xdg-open"), arg.data(), nullptr};
        pid_t pid = 0;
        // posix_spawnp returns the error number itself rather than setting errno. Success means
        // that xdg-open started, not that a page was shown.
        if (int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ); rc != 0) {
            if (error) *error = "xdg-open could not start (" + std::to_string(rc) + ")";
            return false;
        }
        // The child must be waited for or it stays a zombie; a detached thread does that without
        // blocking the caller. The pid is captured by value because this function returns first.
        std::thread([pid] {
            int status = 0;
            waitpid(pid, &status, 0);
        }).detach();
        return true;
    }
    std::filesystem::path PicturesFolder() override {
        std::filesystem::path p = XdgPicturesFolder(GetEnv);
        // A folder that cannot be created raises no exception here; the path is returned all the
        // same.
        std::error_code ec;
        std::filesystem::create_directories(p, ec);
        return p;
    }
    void SetKeepScreenOn(bool on) override {
        DeviceServices::SetKeepScreenOn(on);
        // Only once video is up; before that there is no screen saver to hold back.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
        if (on)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
    bool Confirm(const ConfirmDialog& d) override {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, d.cancel.c_str()},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, d.confirm.c_str()},
        };
        SDL_MessageBoxData box{};
        box.flags = SDL_MESSAGEBOX_INFORMATION;
        // The dialog's parent is the window of the current GL context, else the focused one; a
        // null window gives a dialog without a parent.
        box.window = SDL_GL_GetCurrentWindow();
        if (!box.window) box.window = SDL_GetKeyboardFocus();
        box.title = d.title.c_str();
        box.message = d.message.c_str();
        box.numbuttons = 2;
        box.buttons = buttons;
        // Button 1 is confirm and 0 is cancel. SDL reports -1 when the dialog is closed without a
        // choice, so that counts as a refusal, as does a dialog that fails to show.
        int pressed = -1;
        if (SDL_ShowMessageBox(&box, &pressed) != 0) {
            LogWarning(std::string("confirmation dialog: ") + SDL_GetError());
            return false;
        }
        return pressed == 1;
    }

private:
    std::string _clipboard;
};

std::unique_ptr<DeviceServices>& Slot() {
    static std::unique_ptr<DeviceServices> device;
    return device;
}

}  // namespace

std::unique_ptr<DeviceServices> MakeDesktopDevice() { return std::make_unique<DesktopDevice>(); }

DeviceServices& Device() {
    auto& d = Slot();
    // An empty slot is refilled here, so SetDevice with null brings the desktop device back on the
    // next call. Replacing the device destroys the old one, so don't keep this reference across
    // SetDevice.
    if (!d) d = MakeDesktopDevice();
    return *d;
}

void SetDevice(std::unique_ptr<DeviceServices> device) { Slot() = std::move(device); }

std::filesystem::path XdgPicturesFolder(const std::function<std::optional<std::string>(const char*)>& env) {
    const std::string home = env("HOME").value_or(".");
    if (auto direct = env("XDG_PICTURES_DIR")) return ExpandHome(*direct, home);
    const std::filesystem::path config =
        env("XDG_CONFIG_HOME") ? std::filesystem::path(*env("XDG_CONFIG_HOME")) : std::filesystem::path(home) / ".config";
    // If the file is missing, the loop does not run and the result is Pictures under the home
    // folder.
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        constexpr std::string_view key = "XDG_PICTURES_DIR=";
        if (!line.starts_with(key)) continue;
        std::string value = line.substr(key.size());
        // The length test keeps a lone quote from matching as both ends, which would make size() -
        // 2 wrap around.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Trailing slashes go before the comparison, since paths with and without one differ: with
        // home /home/me, "$HOME/" becomes /home/me/ and then /home/me, is recognised as home and
        // is passed over.
        value = ExpandHome(value, home);
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        // A pictures folder set to the home folder itself means "no separate folder" to XDG.
        if (!value.empty() && value.front() == '/' && std::filesystem::path(value) != std::filesystem::path(home))
            return value;
    }
    return std::filesystem::path(home) / "Pictures";
}

bool IsOpenableUrl(std::string_view url) {
    // Read as unsigned so that UTF-8 bytes from 0x80 up are not negative and pass; control
    // characters are refused.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return false;
    for (std::string_view scheme : {"https://", "http://", "mailto:"})
        if (url.starts_with(scheme) && url.size() > scheme.size()) return true;
    return false;
}

}  // namespace engine

#pragma once
// Draws the generated art and makes it the sprites of the UI: every definition under assets/art/
// becomes a sprite of the same name on atlas textures of the device.
#include <string>
#include <vector>

namespace engine {
class RenderDevice;
}

namespace engine::art {

struct ArtInstallStats {
    int sprites = 0;
    int pages = 0;
    double milliseconds = 0;
};

// The files drawn only when asked for (the picture-book pages: most of the pixels and of the time).
inline const std::vector<std::string>& DeferredArtFiles() {
    static const std::vector<std::string> files{"ehon"};
    return files;
}

// False with a message naming the file, the sprite and the field when a definition is wrong; the
// sprites already registered stay as they were. The deferred files wait for InstallDeferredArt.
bool InstallGeneratedArt(RenderDevice& device, std::string& error, ArtInstallStats* stats = nullptr,
                         const std::string& folder = "art", const std::vector<std::string>& deferred = DeferredArtFiles());
// Draws and registers a deferred file ("ehon"); true at once when it is already installed.
bool InstallDeferredArt(RenderDevice& device, const std::string& stem, std::string& error,
                        ArtInstallStats* stats = nullptr);

}  // namespace engine::art

#pragma once
// Draws the generated art and makes it the sprites of the UI: every definition under assets/art/
// becomes a sprite of the same name on atlas textures of the device.
#include <string>

namespace engine {
class RenderDevice;
}

namespace engine::art {

struct ArtInstallStats {
    int sprites = 0;
    int pages = 0;
    double milliseconds = 0;
};

// False with a message naming the file, the sprite and the field when a definition is wrong; the
// sprites already registered stay as they were.
bool InstallGeneratedArt(RenderDevice& device, std::string& error, ArtInstallStats* stats = nullptr,
                         const std::string& folder = "art");

}  // namespace engine::art

#pragma once
// Draws the generated art and makes it the sprites of the UI: every definition under assets/art/
// becomes a sprite of the same name on atlas textures of the device.
#include <memory>
#include <string>
#include <vector>

#include "platform/art/ArtBook.h"

namespace engine {
class RenderDevice;
}
namespace engine::ui {
struct Sprite;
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

// A deferred file drawn and packed without the device, so that any thread may make it: the pictures
// sit on the atlas pages; the sprites keep their names, pivots and borders (their pictures are empty).
struct DrawnArt {
    std::vector<ArtSprite> sprites;
    Atlas atlas;
    double milliseconds = 0;
};
// Draws a deferred file ("ehon") with `emoji` as the emoji source, on the calling thread; an exception
// thrown by `emoji` stops the drawing and leaves this function (the file is then gone for this run). Only one
// drawing may run at a time, and InstallDeferredArt not beside it. A file drawn before is packed again
// from the pictures the art keeps; one installed by InstallDeferredArt too.
bool DrawDeferredArt(const std::string& stem, EmojiSource emoji, DrawnArt& out, std::string& error);
// On the main thread: makes the pages textures and registers nothing; answers the sprites, in the
// order of art.sprites.
std::vector<std::shared_ptr<ui::Sprite>> MakeSprites(RenderDevice& device, const DrawnArt& art);

}  // namespace engine::art

#pragma once
// The baked art at run time: the build draws every definition file of assets/art/ into an atlas
// (PNG pages and an index, see AtlasIndex.h); the game reads only the small indexes at start-up and
// loads an atlas page the first time one of its sprites is asked for by name (a scene file's sprite
// field, SpriteLibrary::Find, a SpriteRef). Sprite names stay those of the definitions. The picture
// book asks for the pages of the pictures it shows and gives them back when it closes.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class RenderDevice;
}

namespace engine::art {

// The folder the build bakes the atlases into (the baked root's "art").
std::filesystem::path BakedArtDir();

// Reads the list of atlases ("atlases.txt") and every index under `dir`, and makes SpriteLibrary load
// an atlas when a sprite of it is first looked up. False with `error` saying what is missing and how
// to build it. `device` must outlive CloseBakedArt.
bool OpenBakedArt(RenderDevice& device, const std::filesystem::path& dir, std::string& error);
inline bool OpenBakedArt(RenderDevice& device, std::string& error) { return OpenBakedArt(device, BakedArtDir(), error); }
// Forgets the indexes, the loaded atlases' sprites and any pending decode.
void CloseBakedArt();
bool BakedArtOpen();

// The atlas (definition file stem) a sprite is baked into; empty when none.
std::string AtlasOf(std::string_view sprite);
std::vector<std::string> AtlasNames();
// The names of the sprites baked into an atlas, in its index's order.
std::vector<std::string> AtlasSprites(std::string_view atlas);

// Loads an atlas now, on the calling (main) thread: decodes its pages, makes textures, registers its
// sprites. True at once when it is loaded already; waits for a pending background decode of it.
// AtlasLoaded: every page of it is loaded.
bool LoadAtlas(std::string_view atlas, std::string& error);
bool LoadAtlases(const std::vector<std::string>& atlases, std::string& error);
bool AtlasLoaded(std::string_view atlas);

// Decodes the pages on a background thread and registers the sprites on the main thread at the start
// of a later frame. Answers at once; asking again for a pending or loaded atlas does nothing.
void RequestAtlases(const std::vector<std::string>& atlases);
// True when every named atlas is loaded (a failed decode counts as done; its error is logged).
bool AtlasesReady(const std::vector<std::string>& atlases);
// Registers the sprites of finished background decodes (called every frame start; tests may call it).
void PumpBakedArt();

// Drops an atlas's sprites from the library; its textures go when the last user lets go. A later
// lookup loads it again.
void UnloadAtlas(std::string_view atlas);

// The same for the pages that hold the named sprites (other sprites on those pages go with them).
// Names nobody bakes are ignored.
bool LoadSprites(const std::vector<std::string>& sprites, std::string& error);
void RequestSprites(const std::vector<std::string>& sprites);
// True when the pages of every named sprite are loaded (a page that failed counts as done).
bool SpritesReady(const std::vector<std::string>& sprites);
// Drops the pages of the named sprites, decoding or loaded; other pages on their way go on.
void UnloadSprites(const std::vector<std::string>& sprites);

struct BakedArtStats {
    int atlases = 0;         // known
    int loaded = 0;          // with a page loaded now
    int pages = 0;           // loaded now
    long long pixelBytes = 0;  // of the loaded pages
};
BakedArtStats GetBakedArtStats();

}  // namespace engine::art

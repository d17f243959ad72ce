#pragma once
// The index written beside a baked atlas: its page pictures and, for every sprite, where it sits,
// its pivot and its 9-slice border. The build writes it (slumride-bake art), the game reads it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Image.h"

namespace engine::art {

struct ArtSprite;
struct Atlas;

struct AtlasIndexSprite {
    std::string name;
    int page = 0;
    RectI rect;
    Vec2 pivot{0.5f, 0.5f};
    float border[4] = {0, 0, 0, 0};
};

struct AtlasIndex {
    std::string stem;  // the definition file's name without ".json": "ui", "ehon"
    struct Page {
        std::string file;  // beside the index
        int width = 0, height = 0;
    };
    std::vector<Page> pages;
    std::vector<AtlasIndexSprite> sprites;
    // A picture to a page: its pages load only when a picture is asked for by name, never ahead.
    bool onePerPage = false;
};

// "<stem>.atlas.json", the pages "<stem>-<n>.png".
std::filesystem::path AtlasIndexPath(const std::filesystem::path& dir, const std::string& stem);

// Writes the pages, then the index (so an index on disk always has its pages). False with `error`.
bool WriteAtlas(const std::filesystem::path& dir, const std::string& stem, const std::vector<ArtSprite>& sprites,
                const Atlas& atlas, std::string& error);
std::optional<AtlasIndex> ReadAtlasIndex(const std::filesystem::path& file, std::string& error);

}  // namespace engine::art

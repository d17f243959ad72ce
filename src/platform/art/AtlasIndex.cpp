/*
 * Turns packed art into page PNGs plus a JSON index, and turns such an index back into an
 * AtlasIndex. WriteAtlas writes the pages first and puts the index in place last by renaming a
 * temporary file, so the index never names a page that is still unwritten. ReadAtlasIndex reads
 * the same keys back and refuses a sprite whose page number is out of range, which lets its
 * callers index per-page arrays by that number without a test. Both report failure through the
 * returned value and `error`, and neither keeps state between calls.
 */
#include "platform/art/AtlasIndex.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/Assets.h"
#include "platform/art/ArtBook.h"
#include "platform/render/Png.h"

namespace engine::art {

using json = nlohmann::json;

std::filesystem::path AtlasIndexPath(const std::filesystem::path& dir, const std::string& stem) {
    return dir / (stem + ".atlas.json");
}

bool WriteAtlas(const std::filesystem::path& dir, const std::string& stem, const std::vector<ArtSprite>& sprites,
                const Atlas& atlas, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    json index;
    index["stem"] = stem;
    json pages = json::array();
    for (std::size_t i = 0; i < atlas.pages.size(); ++i) {
        const std::string file = stem + "-" + std::to_string(i) + ".png";
        // Fast compression: the build writes these often, the game reads them at every start.
        if (!WritePngFile((dir / file).string(), atlas.pages[i], {.dropAlpha = false, .level = 3, .fastFilters = true}, &error)) {
            error = (dir / file).string() + ": " + error;
            return false;
        }
        pages.push_back({{"file", file}, {"width", atlas.pages[i].Width()}, {"height", atlas.pages[i].Height()}});
    }
    index["pages"] = std::move(pages);
    // Written only for such atlases; ReadAtlasIndex takes a missing key as false.
    if (atlas.onePerPage) index["onePagePerSprite"] = true;
    json list = json::array();
    // Sprite i sits at placement i, so `placements` must be in the order of `sprites` and at least
    // as long.
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const ArtSprite& s = sprites[i];
        const AtlasPlacement& p = atlas.placements[i];
        list.push_back({{"name", s.name},
                        {"page", p.page},
                        {"rect", {p.rect.x, p.rect.y, p.rect.width, p.rect.height}},
                        {"pivot", {s.pivot.x, s.pivot.y}},
                        {"border", {s.border[0], s.border[1], s.border[2], s.border[3]}}});
    }
    index["sprites"] = std::move(list);
    const auto target = AtlasIndexPath(dir, stem);
    // The text goes to a ".part" file first, so a write that breaks off leaves an earlier index
    // untouched. The inner block ends before the rename because closing the stream flushes what it
    // still buffers.
    const auto tmp = std::filesystem::path(target.string() + ".part");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << index.dump(1);
        if (!out) {
            error = tmp.string() + ": cannot write";
            return false;
        }
    }
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        error = target.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::optional<AtlasIndex> ReadAtlasIndex(const std::filesystem::path& file, std::string& error) {
    auto text = ReadFileText(file, &error);
    if (!text) return std::nullopt;
    // at() and get() throw on a missing key or a wrong type, so the one handler below covers the
    // whole document and no half-read index gets out.
    try {
        json doc = json::parse(*text);
        AtlasIndex index;
        index.stem = doc.at("stem").get<std::string>();
        index.onePerPage = doc.value("onePagePerSprite", false);
        for (auto& p : doc.at("pages")) index.pages.push_back({p.at("file").get<std::string>(), p.at("width").get<int>(), p.at("height").get<int>()});
        for (auto& s : doc.at("sprites")) {
            AtlasIndexSprite e;
            e.name = s.at("name").get<std::string>();
            e.page = s.at("page").get<int>();
            auto r = s.at("rect");
            e.rect = {r.at(0).get<int>(), r.at(1).get<int>(), r.at(2).get<int>(), r.at(3).get<int>()};
            e.pivot = {s.at("pivot").at(0).get<float>(), s.at("pivot").at(1).get<float>()};
            for (int i = 0; i < 4; ++i) e.border[i] = s.at("border").at(static_cast<std::size_t>(i)).get<float>();
            // With two pages, 0 and 1 pass and 2 is refused.
            if (e.page < 0 || static_cast<std::size_t>(e.page) >= index.pages.size()) {
                error = file.string() + ": sprite \"" + e.name + "\" names a page the atlas does not have";
                return std::nullopt;
            }
            index.sprites.push_back(std::move(e));
        }
        return index;
    } catch (const json::exception& e) {
        error = file.string() + ": damaged atlas index: " + e.what();
        return std::nullopt;
    }
}

}  // namespace engine::art

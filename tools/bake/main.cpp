// slumride-bake: the build's asset baker. Run by the build, not by hand (but it may be).
//   slumride-bake art --assets DIR --out DIR [--depfile FILE] STEM
// draws the definition file DIR/art/STEM.json (and the files whose sprites it uses) into atlas
// pages OUT/STEM-<n>.png and the index OUT/STEM.atlas.json; the depfile names every file read, so
// the build bakes again exactly when one of them changes.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/art/ArtBook.h"
#include "platform/art/AtlasIndex.h"
#include "platform/render/Text.h"

namespace {

namespace fs = std::filesystem;
using engine::art::ArtSprite;

int Usage() {
    std::fputs("usage: slumride-bake art --assets DIR --out DIR [--depfile FILE] STEM\n", stderr);
    return 2;
}

// The sprites the file itself keeps, in file order (building blocks and other files' sprites are not its atlas).
std::vector<std::string> KeptNames(const fs::path& file, std::string& error) {
    auto text = engine::ReadFileText(file, &error);
    if (!text) return {};
    auto doc = nlohmann::ordered_json::parse(*text, nullptr, false);
    std::vector<std::string> names;
    if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_object()) return names;
    for (auto& [name, def] : doc["sprites"].items())
        if (!def.is_object() || def.value("keep", true)) names.push_back(name);
    return names;
}

long long Area(const engine::art::Atlas& a) {
    long long n = 0;
    for (auto& p : a.pages) n += static_cast<long long>(p.Width()) * p.Height();
    return n;
}

int BakeArt(const fs::path& assets, const fs::path& out, const std::string& depfile, const std::string& stem) {
    auto t0 = std::chrono::steady_clock::now();
    engine::SetAssetRoot(assets);
    std::string error;
    auto needs = engine::art::ArtFileNeeds("art", stem, error);
    if (needs.empty()) {
        std::fprintf(stderr, "slumride-bake: %s\n", error.c_str());
        return 1;
    }
    engine::art::ArtBook book([](std::string_view emoji, int px) { return engine::TextSystem::Shared().RenderEmoji(emoji, px); });
    if (!book.AddFolderOnly("art", needs, error)) {
        std::fprintf(stderr, "slumride-bake: %s\n", error.c_str());
        return 1;
    }
    auto names = KeptNames(assets / "art" / (stem + ".json"), error);
    if (!error.empty()) {
        std::fprintf(stderr, "slumride-bake: %s\n", error.c_str());
        return 1;
    }
    std::vector<ArtSprite> sprites;
    for (auto& n : names)
        if (const ArtSprite* s = book.Find(n)) sprites.push_back(*s);
    // 2048 is the largest texture every renderer we meet takes (SDL's software renderer draws
    // larger ones with visible seams).
    engine::art::Atlas atlas = engine::art::PackAtlas(sprites, 2048);
    if (!engine::art::WriteAtlas(out, stem, sprites, atlas, error)) {
        std::fprintf(stderr, "slumride-bake: %s\n", error.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::ofstream d(depfile, std::ios::trunc);
        d << engine::art::AtlasIndexPath(out, stem).string() << ":";
        for (auto& n : needs) d << " " << (assets / "art" / (n + ".json")).string();
        d << "\n";
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("slumride-bake: art %s: %zu sprites on %zu pages (%.1f MB) in %.0f ms\n", stem.c_str(), sprites.size(),
                atlas.pages.size(), static_cast<double>(Area(atlas)) * 4 / 1e6, ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string mode = argv[1];
    fs::path assets, out;
    std::string depfile;
    std::vector<std::string> rest;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](auto& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        if (a == "--assets") {
            if (!value(assets)) return Usage();
        } else if (a == "--out") {
            if (!value(out)) return Usage();
        } else if (a == "--depfile") {
            if (!value(depfile)) return Usage();
        } else {
            rest.push_back(a);
        }
    }
    if (assets.empty() || out.empty() || rest.size() != 1) return Usage();
    if (mode == "art") return BakeArt(assets, out, depfile, rest[0]);
    return Usage();
}

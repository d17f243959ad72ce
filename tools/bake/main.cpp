// slumride-bake: the build's asset baker. Run by the build, not by hand (but it may be).
//   slumride-bake art --assets DIR --out DIR [--depfile FILE] STEM
// draws the definition file DIR/art/STEM.json (and the files whose sprites it uses) into atlas
// pages OUT/STEM-<n>.png and the index OUT/STEM.atlas.json; the depfile names every file read, so
// the build bakes again exactly when one of them changes.
//   slumride-bake sound --assets DIR --out DIR [--depfile FILE] STEM
// renders every sound of DIR/sound/STEM.json (one, or one per variant) into OUT/<name>.ogg and
// writes the index OUT/STEM.sounds.json (kind, channels, rate, frames, loop points).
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
#include "platform/audio/SoundDefinition.h"
#include "platform/audio/SoundRenderer.h"
#include "platform/audio/Vorbis.h"
#include "platform/render/Text.h"

namespace {

namespace fs = std::filesystem;
using engine::art::ArtSprite;

int Usage() {
    std::fputs("usage: slumride-bake art|sound --assets DIR --out DIR [--depfile FILE] STEM\n", stderr);
    return 2;
}

// The sprites the file itself keeps, in file order (building blocks and other files' sprites are not its atlas),
// and whether it asks for a page per picture ("onePagePerSprite": true).
std::vector<std::string> KeptNames(const fs::path& file, std::string& error, bool& onePerPage) {
    auto text = engine::ReadFileText(file, &error);
    if (!text) return {};
    auto doc = nlohmann::ordered_json::parse(*text, nullptr, false);
    std::vector<std::string> names;
    onePerPage = doc.is_object() && doc.value("onePagePerSprite", false);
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
    bool onePerPage = false;
    auto names = KeptNames(assets / "art" / (stem + ".json"), error, onePerPage);
    if (!error.empty()) {
        std::fprintf(stderr, "slumride-bake: %s\n", error.c_str());
        return 1;
    }
    std::vector<ArtSprite> sprites;
    for (auto& n : names)
        if (const ArtSprite* s = book.Find(n)) sprites.push_back(*s);
    // 2048 is the largest texture every renderer we meet takes (SDL's software renderer draws
    // larger ones with visible seams).
    engine::art::Atlas atlas = engine::art::PackAtlas(sprites, 2048, 2, onePerPage);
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

bool WriteWhole(const fs::path& file, const std::string& bytes, std::string& error) {
    const fs::path tmp = file.string() + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) {
            error = tmp.string() + ": cannot write";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) error = file.string() + ": " + ec.message();
    return !ec;
}

int BakeSound(const fs::path& assets, const fs::path& out, const std::string& depfile, const std::string& stem) {
    constexpr int kRate = 44100;
    auto t0 = std::chrono::steady_clock::now();
    const fs::path dir = assets / "sound";
    std::string error;
    std::vector<engine::synth::SoundDefinition> defs;
    try {
        engine::synth::InstrumentPresets presets;
        if (auto text = engine::ReadFileText(dir / "instruments.json", &error))
            presets = engine::synth::ParseInstrumentPresets("instruments.json", *text);
        auto text = engine::ReadFileText(dir / (stem + ".json"), &error);
        if (!text) {
            std::fprintf(stderr, "slumride-bake: %s\n", error.c_str());
            return 1;
        }
        defs = engine::synth::ParseSoundFile(stem + ".json", *text, presets);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "slumride-bake: %s\n", e.what());
        return 1;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    nlohmann::json list = nlohmann::json::array();
    std::size_t bytes = 0;
    for (const auto& def : defs) {
        std::shared_ptr<engine::AudioClip> clip;
        if (def.music) {
            clip = engine::AudioClip::MakePending(def.name, 2, kRate, engine::synth::MusicFrames(def, kRate));
            engine::synth::RenderMusicInto(def, *clip);
        } else {
            clip = engine::synth::RenderSound(def, kRate);
        }
        // Music plays for hours under everything: transparent enough at ~110 kbit/s; effects are short.
        auto ogg = engine::vorbis::Encode(*clip, def.music ? 0.3f : 0.5f, error);
        const std::string file = def.name + ".ogg";
        if (!ogg || !WriteWhole(out / file, *ogg, error)) {
            std::fprintf(stderr, "slumride-bake: %s: %s\n", def.name.c_str(), error.c_str());
            return 1;
        }
        bytes += ogg->size();
        list.push_back({{"name", def.name},
                        {"music", def.music},
                        {"file", file},
                        {"channels", clip->Channels()},
                        {"rate", kRate},
                        {"frames", clip->Frames()},
                        {"loopStart", clip->LoopStart()},
                        {"loopEnd", clip->LoopEnd()}});
    }
    if (!WriteWhole(out / (stem + ".sounds.json"), nlohmann::json{{"sounds", list}}.dump(1), error)) {
        std::fprintf(stderr, "slumride-bake: %s\n", error.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::ofstream d(depfile, std::ios::trunc);
        d << (out / (stem + ".sounds.json")).string() << ": " << (dir / (stem + ".json")).string() << " "
          << (dir / "instruments.json").string() << "\n";
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("slumride-bake: sound %s: %zu sounds, %.1f kB in %.0f ms\n", stem.c_str(), defs.size(), bytes / 1e3, ms);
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
    if (mode == "sound") return BakeSound(assets, out, depfile, rest[0]);
    return Usage();
}

// slumride-soundgen: renders the game's generated sounds to WAV files and prints their figures.
//   slumride-soundgen [--assets DIR] [--out DIR] [--list] [NAME ...]   (no names: every sound)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/SoundDefinition.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/audio/WavFile.h"
#include "slumride_paths.h"

// Parses the arguments, loads the sound library, then either lists it or renders each requested
// sound in turn, timing it and writing it as a WAV file. A definition error while loading ends the
// run with status 1, whereas an unknown name or failed write is only counted, so the remaining
// sounds are still handled.
int main(int argc, char** argv) {
    std::string assets = std::string(SLUMRIDE_ASSET_DIR) + "/sound";
    std::string out = ".";
    bool listOnly = false;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--assets" && i + 1 < argc) {
            // The extra ++i consumes the value so it isn't taken for a sound name: in "--out wav
            // kick", i moves from 1 to 2 and the loop resumes at "kick".
            assets = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--list") {
            listOnly = true;
        } else if (a == "--help" || a == "-h") {
            std::printf("usage: slumride-soundgen [--assets DIR] [--out DIR] [--list] [NAME ...]\n");
            return 0;
        } else {
            names.push_back(a);
        }
    }
    std::unique_ptr<engine::SoundLibrary> lib;
    try {
        lib = engine::SoundLibrary::Load(assets);
    } catch (const engine::synth::SoundDefinitionError& e) {
        std::fprintf(stderr, "soundgen: %s\n", e.what());
        return 1;
    }
    if (names.empty()) names = lib->Names();
    if (listOnly) {
        // Walks the whole library, so names given beside --list don't narrow the listing.
        for (const auto& n : lib->Names())
            std::printf("%s\t%s\n", n.c_str(), lib->IsMusic(n) ? "music" : "effect");
        return 0;
    }
    std::error_code ec;
    // Creates missing parents too; passing ec keeps a filesystem error from throwing.
    std::filesystem::create_directories(out, ec);
    int failures = 0;
    std::printf("%-24s %8s %7s %7s %9s\n", "name", "seconds", "peak", "rms", "render-ms");
    for (const auto& n : names) {
        if (!lib->Has(n)) {
            std::fprintf(stderr, "soundgen: no sound named \"%s\"\n", n.c_str());
            ++failures;
            continue;
        }
        const auto t0 = std::chrono::steady_clock::now();
        auto clip = lib->Clip(n);
        // Waiting before the clock is read makes ms include rendering still running after Clip
        // returns, and it must precede the reads of the clip below.
        lib->WaitForRendering();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::string error;
        const std::string path = out + "/" + n + ".wav";
        if (!engine::WriteWav(*clip, path, &error)) {
            std::fprintf(stderr, "soundgen: %s\n", error.c_str());
            ++failures;
            continue;
        }
        std::printf("%-24s %8.3f %7.3f %7.3f %9.1f\n", n.c_str(), clip->LengthSeconds(), clip->Peak(),
                    clip->Rms(), ms);
    }
    // Collapsed to 0 or 1 because POSIX keeps only the low 8 bits of an exit status, where 256
    // failures would read as success.
    return failures == 0 ? 0 : 1;
}

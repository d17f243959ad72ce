#pragma once
// The game's generated sounds by name. Two forms: the baked one the game uses (Ogg Vorbis files the
// build rendered from assets/sound/: effects decoded to 16-bit on first request, music streamed while
// it plays), and the definitions themselves, rendered by our synthesizer on first request (tools,
// tests; effects on the spot, music as a clip that a background worker fills, silent but with exact
// positions until it is ready).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundDefinition.h"

namespace engine {

class SoundLibrary {
public:
    // Reads every *.json in `folder`; "instruments.json" holds the shared instrument presets.
    // Bad content throws synth::SoundDefinitionError naming the file and the place (tools).
    static std::unique_ptr<SoundLibrary> Load(const std::string& folder, int sampleRate = 44100);
    // The game's form: a file that cannot be read is left out and its problem added to `problems`
    // (file and place), so one bad sound costs that sound, not the start of the game.
    static std::unique_ptr<SoundLibrary> LoadSkippingBad(const std::string& folder, std::vector<std::string>& problems,
                                                         int sampleRate = 44100);
    // The baked sounds of `dir` (its "sounds.txt" names the index files). An index or file that cannot
    // be read costs its sounds, noted in `problems`.
    static std::unique_ptr<SoundLibrary> LoadBaked(const std::string& dir, std::vector<std::string>& problems);
    // From definitions already parsed (tests, tools).
    SoundLibrary(std::vector<synth::SoundDefinition> defs, int sampleRate);
    ~SoundLibrary();
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    // Null for an unknown name. An effect not made yet is made now (or waited for, when a worker
    // is at it); music returns at once as a clip that fills in the background.
    AudioClipPtr Clip(std::string_view name);
    // Starts making every sound in the background, effects first, so later requests are instant.
    // Does not wait.
    void PrepareAll();
    bool Has(std::string_view name) const;
    bool IsMusic(std::string_view name) const;
    std::vector<std::string> Names() const;  // in name order
    const synth::SoundDefinition* Definition(std::string_view name) const;
    int SampleRate() const { return _rate; }

    // Blocks until every sound asked for or prepared so far is rendered (tools, tests, benchmarks).
    void WaitForRendering();
    bool IsBaked() const { return _baked; }
    // Bytes the clips made so far keep in memory (PCM, or the compressed file of streamed music).
    std::size_t ResidentBytes() const;

private:
    enum class State { Idle, Queued, Rendering, Ready };
    struct Baked {
        std::string file;  // the .ogg
        int channels = 2;
        std::int64_t frames = 0, loopStart = 0, loopEnd = 0;
    };
    struct Entry {
        synth::SoundDefinition def;
        std::shared_ptr<AudioClip> clip;  // music: pending from the first request; effects: once made
        State state = State::Idle;
        Baked baked;
    };
    SoundLibrary() = default;
    std::shared_ptr<AudioClip> Make(Entry& e);  // without _mutex
    void Enqueue(Entry& e, bool front);  // with _mutex held
    void Worker();

    int _rate = 44100;
    bool _baked = false;
    std::map<std::string, Entry, std::less<>> _entries;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::condition_variable _made;
    std::deque<Entry*> _queue;
    int _busy = 0;
    std::atomic<bool> _cancel{false};
    std::vector<std::thread> _workers;
};

// What is missing of the baked sounds under `dir` (empty when nothing), with how to build it.
std::string MissingBakedSounds(const std::string& dir);
std::string BakedSoundDir();

// The process-wide library, loaded on first use: the baked sounds when the build made them, else the
// definitions under the asset folder.
SoundLibrary& Sounds();
void SetSounds(std::unique_ptr<SoundLibrary> library);

}  // namespace engine

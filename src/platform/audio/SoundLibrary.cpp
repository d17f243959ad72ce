/*
 * Keeps a table of named sounds and hands out their audio clips, made from parsed definitions or
 * read from baked files. A loader fills the table once; after that an entry moves from Idle
 * through Queued and Rendering to Ready, or straight from Idle to Ready when the caller's own
 * thread makes the clip. One mutex guards the queue, the states and the clip pointers, and up to
 * two worker threads drain the queue. Rendered music is handed out while still being filled,
 * whereas an effect is returned once it is finished. The queue holds raw pointers to entries, so
 * entries must not be removed while workers run.
 */
#include "platform/audio/SoundLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/audio/SoundRenderer.h"
#include "platform/audio/Vorbis.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw synth::SoundDefinitionError(p.filename().string() + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
constexpr const char* kPresetsFile = "instruments.json";
}  // namespace

namespace {
// With `problems` a bad file is noted there and skipped; without, it throws.
std::vector<synth::SoundDefinition> ReadDefinitions(const fs::path& dir, std::vector<std::string>* problems) {
    // Runs one read step and tells whether it succeeded. Without a problem list the exception
    // passes through to the caller, so a false result occurs only in the skipping mode.
    auto attempt = [&](auto&& read) {
        if (!problems) {
            read();
            return true;
        }
        try {
            read();
            return true;
        } catch (const std::exception& e) {
            problems->push_back(e.what());
            return false;
        }
    };
    synth::InstrumentPresets presets;
    // The presets file is optional. If it is bad in skipping mode, the presets stay empty and the
    // sound files are still parsed against that empty set.
    if (fs::exists(dir / kPresetsFile))
        attempt([&] { presets = synth::ParseInstrumentPresets(kPresetsFile, ReadFile(dir / kPresetsFile)); });
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.is_regular_file() && e.path().extension() == ".json" && e.path().filename() != kPresetsFile)
            files.push_back(e.path());
    }
    // The iterator reports a folder that cannot be opened through ec and yields no entries, so the
    // loop above did nothing in that case.
    if (ec) {
        synth::SoundDefinitionError listing(dir.string() + ": cannot be listed (" + ec.message() + ")");
        if (!problems) throw listing;
        problems->push_back(listing.what());
    }
    // Directory order is unspecified. Sorting makes it predictable which of two files defining the
    // same name comes first and is kept.
    std::sort(files.begin(), files.end());
    std::vector<synth::SoundDefinition> defs;
    std::set<std::string> names;
    for (const fs::path& f : files) {
        std::vector<synth::SoundDefinition> parsed;
        if (!attempt([&] { parsed = synth::ParseSoundFile(f.filename().string(), ReadFile(f), presets); })) continue;
        for (auto& d : parsed) {
            // Checked here only in skipping mode, where the first definition wins. In strict mode
            // duplicates pass through and the SoundLibrary constructor throws on them.
            if (problems && !names.insert(d.name).second) {
                problems->push_back(f.filename().string() + ": the sound \"" + d.name + "\" is defined twice");
                continue;
            }
            defs.push_back(std::move(d));
        }
    }
    return defs;
}
}  // namespace

std::unique_ptr<SoundLibrary> SoundLibrary::Load(const std::string& folder, int sampleRate) {
    return std::make_unique<SoundLibrary>(ReadDefinitions(folder, nullptr), sampleRate);
}

std::unique_ptr<SoundLibrary> SoundLibrary::LoadSkippingBad(const std::string& folder,
                                                            std::vector<std::string>& problems, int sampleRate) {
    return std::make_unique<SoundLibrary>(ReadDefinitions(folder, &problems), sampleRate);
}

std::string BakedSoundDir() {
    return (BakedRoot() / "sound").string();
}

// Returns an empty string when sounds.txt and the index of every stem it lists exist, otherwise a
// message naming what is absent. With the stems "ui" and "rain" and only ui.sounds.json present,
// the message names rain.sounds.json. The audio files that the indexes point to are not checked.
std::string MissingBakedSounds(const std::string& dir) {
    const fs::path d(dir);
    std::string error;
    auto list = ReadFileText(d / "sounds.txt", &error);
    std::string missing;
    if (!list) {
        missing = (d / "sounds.txt").string();
    } else {
        std::istringstream lines(*list);
        for (std::string stem; std::getline(lines, stem);)
            if (!stem.empty() && !fs::exists(d / (stem + ".sounds.json"))) missing += (missing.empty() ? "" : ", ") + (d / (stem + ".sounds.json")).string();
    }
    if (missing.empty()) return {};
    return "the baked sounds are missing (" + missing +
           "); build them with `cmake --build --preset default` (the slumride_baked_sound target), or point "
           "SLUMRIDE_BAKED at a folder that holds them";
}

// Fills the table from the indexes without opening any audio. A failure is added to problems and
// loading goes on, so the result is a usable library even if it is empty. Entries read before an
// index turns out damaged are kept.
std::unique_ptr<SoundLibrary> SoundLibrary::LoadBaked(const std::string& dir, std::vector<std::string>& problems) {
    std::unique_ptr<SoundLibrary> lib(new SoundLibrary());
    lib->_baked = true;
    const fs::path d(dir);
    std::string error;
    auto list = ReadFileText(d / "sounds.txt", &error);
    if (!list) {
        problems.push_back(MissingBakedSounds(dir));
        return lib;
    }
    std::istringstream lines(*list);
    for (std::string stem; std::getline(lines, stem);) {
        if (stem.empty()) continue;
        const fs::path indexFile = d / (stem + ".sounds.json");
        auto text = ReadFileText(indexFile, &error);
        if (!text) {
            problems.push_back(error);
            continue;
        }
        try {
            auto index = nlohmann::json::parse(*text);
            for (auto& e : index.at("sounds")) {
                Entry entry;
                // Only name, file and music are set in a baked entry's definition; tempo,
                // instruments and the rest keep their defaults, which is also what Definition()
                // then returns.
                entry.def.name = e.at("name").get<std::string>();
                entry.def.file = stem + ".json";
                entry.def.music = e.at("music").get<bool>();
                entry.baked.file = (d / e.at("file").get<std::string>()).string();
                entry.baked.channels = e.at("channels").get<int>();
                entry.baked.frames = e.at("frames").get<std::int64_t>();
                entry.baked.loopStart = e.at("loopStart").get<std::int64_t>();
                entry.baked.loopEnd = e.at("loopEnd").get<std::int64_t>();
                lib->_rate = e.at("rate").get<int>();
                // Copied first because the entry, with its name inside, is moved from in the next
                // statement.
                const std::string name = entry.def.name;
                if (!lib->_entries.try_emplace(name, std::move(entry)).second)
                    problems.push_back(indexFile.string() + ": the sound \"" + name + "\" is baked twice");
            }
        } catch (const std::exception& ex) {
            problems.push_back(indexFile.string() + ": damaged sound index: " + ex.what());
        }
    }
    return lib;
}

// Clip calls this with _mutex held and Worker calls it without, so it must not lock the mutex
// itself. Baked music keeps its encoded bytes in a streamed clip, while a baked effect is decoded
// whole to 16-bit samples.
std::shared_ptr<AudioClip> SoundLibrary::Make(Entry& e) {
    if (!_baked) return synth::RenderSound(e.def, _rate);
    std::string error;
    auto bytes = ReadFileText(e.baked.file, &error);
    std::shared_ptr<AudioClip> clip;
    if (bytes && e.def.music) {
        clip = AudioClip::MakeStreamed(e.def.name, e.baked.channels, _rate, e.baked.frames,
                                       std::make_shared<const std::string>(std::move(*bytes)));
    } else if (bytes) {
        clip = vorbis::DecodeInt16(e.def.name, *bytes, error);
    }
    if (!clip) {
        ReportError("sound " + e.def.name + ": " + error);
        // Silence of the right length keeps positions and callers working.
        clip = AudioClip::MakeInt16(e.def.name, e.baked.channels, _rate,
                                    std::vector<std::int16_t>(static_cast<std::size_t>(e.baked.frames * e.baked.channels)));
    }
    clip->SetLoopPoints(e.baked.loopStart, e.baked.loopEnd);
    return clip;
}

std::size_t SoundLibrary::ResidentBytes() const {
    std::lock_guard lock(_mutex);
    std::size_t n = 0;
    // A rendered music clip exists before it is complete and a worker fills it without the lock,
    // so it counts only once Ready. A baked clip is stored only when finished.
    for (const auto& [name, e] : _entries)
        if (e.clip && (e.state == State::Ready || _baked)) n += e.clip->ResidentBytes();
    return n;
}

SoundLibrary::SoundLibrary(std::vector<synth::SoundDefinition> defs, int sampleRate) : _rate(sampleRate) {
    for (auto& d : defs) {
        // The name is copied because the definition is moved into the entry before the insertion
        // is tried.
        const std::string name = d.name;
        auto [it, fresh] = _entries.try_emplace(name, Entry{std::move(d), nullptr});
        if (!fresh) throw synth::SoundDefinitionError(it->second.def.file + ": the sound \"" + name + "\" is defined twice");
    }
}

SoundLibrary::~SoundLibrary() {
    {
        // Setting _cancel under the lock keeps a worker from missing the wake-up between testing
        // its condition and going to sleep. The joins must come after the lock is released, since
        // workers need it to finish.
        std::lock_guard lock(_mutex);
        _cancel = true;
        _queue.clear();
    }
    _wake.notify_all();
    _made.notify_all();
    for (auto& t : _workers) t.join();
}

// Returns null for an unknown name. The lock is held while a clip is made here, so other callers
// and the workers' bookkeeping wait meanwhile.
AudioClipPtr SoundLibrary::Clip(std::string_view name) {
    std::unique_lock lock(_mutex);
    auto it = _entries.find(name);
    if (it == _entries.end()) return nullptr;
    Entry& e = it->second;
    if (_baked) {
        // Reading a file and decoding an effect take milliseconds; a worker may be at it already.
        if (e.state == State::Queued) {
            // Taken off the queue so that no worker makes the same clip again.
            std::erase(_queue, &e);
            e.state = State::Idle;
        }
        if (e.state == State::Idle) {
            e.clip = Make(e);
            e.state = State::Ready;
        }
        _made.wait(lock, [&] { return e.state == State::Ready || _cancel; });
        return e.clip;
    }
    // Does not wait: Enqueue has already stored a pending clip, and the worker writes the music
    // into that same object.
    if (e.def.music) {
        if (e.state == State::Idle) Enqueue(e, false);
        return e.clip;
    }
    if (e.state == State::Queued) {
        // Asked for before its turn: make it here rather than wait behind the queue.
        std::erase(_queue, &e);
        e.state = State::Idle;
    }
    if (e.state == State::Idle) {
        // Small enough to make now (milliseconds); the lock keeps a worker from making it twice.
        e.clip = synth::RenderSound(e.def, _rate);
        e.state = State::Ready;
        return e.clip;
    }
    // Passes at once if the clip is Ready; otherwise a worker is rendering it and will signal
    // _made.
    _made.wait(lock, [&] { return e.state == State::Ready || _cancel; });
    return e.clip;
}

void SoundLibrary::PrepareAll() {
    std::lock_guard lock(_mutex);
    // Effects go to the front and music to the back. Visiting effect a, music m, effect b leaves
    // the queue as b, a, m, so quick effects are not held up by long music.
    for (auto& [name, e] : _entries) {
        // Baked music streams: nothing to make ahead.
        if (e.state == State::Idle && !(_baked && e.def.music)) Enqueue(e, !e.def.music);
    }
}

// The caller must hold _mutex and pass an Idle entry.
void SoundLibrary::Enqueue(Entry& e, bool front) {
    if (e.def.music && !_baked) e.clip = AudioClip::MakePending(e.def.name, 2, _rate, synth::MusicFrames(e.def, _rate));
    e.state = State::Queued;
    if (front) {
        _queue.push_front(&e);
    } else {
        _queue.push_back(&e);
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Workers start only as work appears. On 8 cores the first entry starts one; a second, queued
    // while the first is still waiting or rendering, makes the sum 2 and starts another. With one
    // or two cores, or an unknown count, there is a single worker.
    const std::size_t wanted = std::min<std::size_t>(cores > 2 ? 2 : 1, _queue.size() + static_cast<std::size_t>(_busy));
    while (_workers.size() < wanted) _workers.emplace_back([this] { Worker(); });
    _wake.notify_one();
}

void SoundLibrary::Worker() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _cancel || !_queue.empty(); });
        if (_cancel) return;
        Entry* e = _queue.front();
        _queue.pop_front();
        e->state = State::Rendering;
        ++_busy;
        // Rendering runs unlocked so that other sounds can be requested meanwhile. The Rendering
        // state set above keeps Clip from touching this entry until the lock is taken again.
        lock.unlock();
        std::shared_ptr<AudioClip> made;
        try {
            if (e->def.music && !_baked) {
                // Gets a pointer to _cancel because the destructor can set it during a long
                // render.
                synth::RenderMusicInto(e->def, *e->clip, &_cancel);
            } else {
                made = Make(*e);
            }
        } catch (const std::exception& ex) {
            LogError(std::string("sound ") + e->def.name + ": " + ex.what());
        }
        lock.lock();
        if (made) e->clip = std::move(made);
        // Set after a failure too, or callers waiting in Clip would stay blocked. An effect that
        // failed to render then has a null clip.
        e->state = State::Ready;
        --_busy;
        _made.notify_all();
        // An empty queue is not enough, as the other worker may still be rendering.
        if (_queue.empty() && _busy == 0) _idle.notify_all();
    }
}

void SoundLibrary::WaitForRendering() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _cancel || (_queue.empty() && _busy == 0); });
}

// Has, IsMusic, Names and Definition read without the lock, which relies on the names and
// definitions staying unchanged after loading.
bool SoundLibrary::Has(std::string_view name) const { return _entries.find(name) != _entries.end(); }

bool SoundLibrary::IsMusic(std::string_view name) const {
    auto it = _entries.find(name);
    return it != _entries.end() && it->second.def.music;
}

std::vector<std::string> SoundLibrary::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, e] : _entries) out.push_back(name);
    return out;
}

const synth::SoundDefinition* SoundLibrary::Definition(std::string_view name) const {
    auto it = _entries.find(name);
    return it == _entries.end() ? nullptr : &it->second.def;
}

namespace {
std::unique_ptr<SoundLibrary>& SoundsSlot() {
    static std::unique_ptr<SoundLibrary> s;
    return s;
}
}  // namespace

// Loads on the first call, and again after SetSounds was given a null pointer. Baked sounds are
// used only if none of their indexes is missing; otherwise the definitions are read and rendered.
SoundLibrary& Sounds() {
    auto& s = SoundsSlot();
    if (!s) {
        std::vector<std::string> problems;
        const std::string baked = BakedSoundDir();
        if (MissingBakedSounds(baked).empty())
            s = SoundLibrary::LoadBaked(baked, problems);
        else
            s = SoundLibrary::LoadSkippingBad(AssetPath("sound").string(), problems);
        for (const auto& p : problems) ReportError("sound left out: " + p);
    }
    return *s;
}

// Replacing the library destroys the old one, which joins its workers and invalidates references
// obtained earlier from Sounds().
void SetSounds(std::unique_ptr<SoundLibrary> library) { SoundsSlot() = std::move(library); }

}  // namespace engine

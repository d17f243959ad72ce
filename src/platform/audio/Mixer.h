#pragma once
// Our mixer: float stereo at one rate, any number of sources, a master volume and a limiter that
// keeps the sum inside [-1, 1]. The game talks to it on the main thread; a backend calls Render
// from the audio thread (or Skip, when nothing is heard). Both sides take one short lock, so a
// main-thread call never sees half a mix block.
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/audio/AudioSource.h"

namespace engine {

class Mixer {
public:
    static constexpr int kDefaultSampleRate = 44100;
    static constexpr int kChannels = 2;

    explicit Mixer(int sampleRate = kDefaultSampleRate);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int SampleRate() const;

    AudioSource CreateSource();

    void SetMasterVolume(float volume);  // 0 … 1
    float MasterVolume() const;

    // Mixes `frames` interleaved stereo frames into `out`, overwriting it, and advances every voice.
    void Render(float* out, int frames);
    // Advances every voice exactly as Render would, without producing sound.
    void Skip(std::int64_t frames);
    // Frames rendered or skipped since creation: the mixer's own clock.
    std::int64_t FramesProcessed() const;

    // Voices that would sound now (main voices playing plus one-shots), for diagnostics and tests.
    int ActiveVoices() const;

    // Holding this makes a group of calls land between two mix blocks, e.g. reading one source's
    // position and starting another there. Hold it briefly: the audio thread waits on it.
    std::unique_lock<std::recursive_mutex> Lock();

private:
    std::shared_ptr<audio_detail::MixerCore> _core;
};

}  // namespace engine

#pragma once
// A playing place for clips in the mixer: one main voice (looping or not) plus any number of
// overlapping one-shots, all under the source's volume, mute and pause. A move-only handle; the
// source goes away with it. Main thread only.
#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"

namespace engine {

namespace audio_detail {
struct MixerCore;
}

class AudioSource {
public:
    AudioSource() = default;  // an empty handle: setters do nothing, getters answer defaults
    ~AudioSource();
    AudioSource(AudioSource&& other) noexcept;
    AudioSource& operator=(AudioSource&& other) noexcept;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    bool Valid() const { return _core != nullptr; }

    // Setting a clip stops the main voice and rewinds it; one-shots keep playing.
    void SetClip(AudioClipPtr clip);
    AudioClipPtr Clip() const;

    void SetLoop(bool loop);
    bool Loop() const;

    // 0 … 1.
    void SetVolume(float volume);
    float Volume() const;

    // Muted sources keep playing and advancing, unheard.
    void SetMute(bool mute);
    bool Mute() const;

    // Plays the main voice from its current position (a no-op while it plays); resumes when paused.
    void Play();
    // Stops the main voice and rewinds it to 0; one-shots are cut too.
    void Stop();
    // Holds every voice of the source where it is; UnPause (or Play) goes on from there.
    void Pause();
    void UnPause();
    bool IsPlaying() const;  // main voice started and not paused
    bool IsPaused() const;

    // Play position of the main voice in frames (samples per channel) and in seconds. Setting clamps
    // into the clip; a non-looping voice that reached its end is back at 0.
    std::int64_t TimeSamples() const;
    void SetTimeSamples(std::int64_t frames);
    double Time() const;
    void SetTime(double seconds);

    // Plays a clip once on top of whatever the source plays; several may overlap.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
    int PlayingOneShots() const;

private:
    friend class Mixer;
    AudioSource(std::shared_ptr<audio_detail::MixerCore> core, std::uint32_t slot, std::uint32_t generation)
        : _core(std::move(core)), _slot(slot), _generation(generation) {}
    void Release();

    std::shared_ptr<audio_detail::MixerCore> _core;
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;
};

}  // namespace engine

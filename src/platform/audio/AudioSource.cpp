/*
 * Controls one source in the mixer through a handle made of the shared core, a slot number and a
 * generation. Most calls go through Change or WithSource, which lock the core, look the source up
 * and run a small callback on its state. No sound is mixed here; the calls set flags, positions
 * and voices in that state. An empty handle, or one whose source is no longer found, changes
 * nothing and reads as a default.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioStream.h"
#include "platform/audio/MixerCore.h"

namespace engine {

using audio_detail::SourceState;

namespace {
// The fallback must have the type the callback yields. The result is taken while the lock is held,
// so callbacks must return values, not references into the state.
template <typename Core, typename F>
auto WithSource(Core* core, std::uint32_t slot, std::uint32_t gen, F&& f, decltype(f(std::declval<SourceState&>())) fallback) {
    if (!core) return fallback;
    std::lock_guard lock(core->mutex);
    SourceState* s = core->Find(slot, gen);
    if (!s) return fallback;
    return f(*s);
}

template <typename Core, typename F>
void Change(Core* core, std::uint32_t slot, std::uint32_t gen, F&& f) {
    if (!core) return;
    std::lock_guard lock(core->mutex);
    if (SourceState* s = core->Find(slot, gen)) f(*s);
}
}  // namespace

AudioSource::~AudioSource() { Release(); }

AudioSource::AudioSource(AudioSource&& other) noexcept
    : _core(std::move(other._core)), _slot(other._slot), _generation(other._generation) {
    other._core.reset();
}

AudioSource& AudioSource::operator=(AudioSource&& other) noexcept {
    if (this != &other) {
        // Gives up the source held so far, which would otherwise stay in use with no handle to
        // reach it. The check above keeps a self-move from releasing its own source.
        Release();
        _core = std::move(other._core);
        _slot = other._slot;
        _generation = other._generation;
        other._core.reset();
    }
    return *this;
}

void AudioSource::Release() {
    if (!_core) return;
    {
        // The inner block ends the lock before _core is reset, since this handle may hold the last
        // reference and the mutex lives in the core.
        std::lock_guard lock(_core->mutex);
        if (SourceState* s = _core->Find(_slot, _generation)) {
            s->used = false;
            s->clip.reset();
            s->cursor.reset();
            s->oneShots.clear();
            s->playing = false;
        }
    }
    _core.reset();
}

void AudioSource::SetClip(AudioClipPtr clip) {
    Change(_core.get(), _slot, _generation, [&](SourceState& s) {
        s.clip = std::move(clip);
        // Made from the stored clip, since the parameter has been moved from. Loop, volume and
        // mute carry over to the new clip.
        s.cursor = audio_detail::CursorFor(s.clip, 0, s.loop);
        s.position = 0;
        s.playing = false;
        s.paused = false;
        s.lastGain = -1.0f;
    });
}

AudioClipPtr AudioSource::Clip() const {
    return WithSource(_core.get(), _slot, _generation, [](SourceState& s) { return s.clip; }, AudioClipPtr{});
}

void AudioSource::SetLoop(bool loop) {
    Change(_core.get(), _slot, _generation, [&](SourceState& s) { s.loop = loop; });
}
bool AudioSource::Loop() const {
    return WithSource(_core.get(), _slot, _generation, [](SourceState& s) { return s.loop; }, false);
}

void AudioSource::SetVolume(float volume) {
    // clamp would let NaN through, as its comparisons are all false. Infinity also ends up silent,
    // not at full volume.
    if (!std::isfinite(volume)) volume = 0.0f;
    Change(_core.get(), _slot, _generation, [&](SourceState& s) { s.volume = std::clamp(volume, 0.0f, 1.0f); });
}
float AudioSource::Volume() const {
    return WithSource(_core.get(), _slot, _generation, [](SourceState& s) { return s.volume; }, 0.0f);
}

void AudioSource::SetMute(bool mute) {
    Change(_core.get(), _slot, _generation, [&](SourceState& s) { s.mute = mute; });
}
bool AudioSource::Mute() const {
    return WithSource(_core.get(), _slot, _generation, [](SourceState& s) { return s.mute; }, false);
}

void AudioSource::Play() {
    Change(_core.get(), _slot, _generation, [](SourceState& s) {
        // Cleared before the early return, so that Play also resumes a paused voice. The position
        // is left alone, so a start after SetTimeSamples begins there.
        s.paused = false;
        if (!s.clip || s.playing) return;
        s.playing = true;
        s.lastGain = -1.0f;  // start at full gain: a fresh start has no earlier level to ramp from
    });
}

void AudioSource::Stop() {
    Change(_core.get(), _slot, _generation, [](SourceState& s) {
        s.playing = false;
        s.paused = false;
        // Frames buffered further on are of no use after the rewind. The test needs the old
        // position, so it comes before the reset.
        if (s.cursor && s.position != 0) s.cursor->Prime(0, s.loop);
        s.position = 0;
        s.oneShots.clear();
    });
}

void AudioSource::Pause() {
    // playing stays as it was, which is how UnPause can go on from the same place.
    Change(_core.get(), _slot, _generation, [](SourceState& s) { s.paused = true; });
}
void AudioSource::UnPause() {
    Change(_core.get(), _slot, _generation, [](SourceState& s) { s.paused = false; });
}

bool AudioSource::IsPlaying() const {
    // One-shots do not count: a source with nothing but one-shots answers false.
    return WithSource(_core.get(), _slot, _generation, [](SourceState& s) { return s.playing && !s.paused; }, false);
}
bool AudioSource::IsPaused() const {
    return WithSource(_core.get(), _slot, _generation, [](SourceState& s) { return s.paused; }, false);
}

std::int64_t AudioSource::TimeSamples() const {
    return WithSource(_core.get(), _slot, _generation, [](SourceState& s) { return s.position; }, std::int64_t{0});
}

void AudioSource::SetTimeSamples(std::int64_t frames) {
    Change(_core.get(), _slot, _generation, [&](SourceState& s) {
        const std::int64_t len = s.clip ? s.clip->Frames() : 0;
        // The last valid frame is len - 1: in a clip of 1000 frames, 5000 becomes 999 and -5
        // becomes 0. Without a clip the position is 0.
        s.position = len > 0 ? std::clamp<std::int64_t>(frames, 0, len - 1) : 0;
        if (s.cursor) s.cursor->Prime(s.position, s.loop);
    });
}

double AudioSource::Time() const {
    if (!_core) return 0.0;
    return static_cast<double>(TimeSamples()) / _core->sampleRate;
}

void AudioSource::SetTime(double seconds) {
    if (!_core || !std::isfinite(seconds)) return;
    // The small addition keeps a time read from Time() from landing a frame early. At a rate of
    // 100, frame 29 reads as 0.29, and 0.29 * 100 comes out just below 29, which floor alone would
    // turn into 28.
    SetTimeSamples(static_cast<std::int64_t>(std::floor(seconds * _core->sampleRate + 1e-6)));
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip || clip->Frames() == 0) return;
    if (!std::isfinite(volumeScale)) volumeScale = 0.0f;
    Change(_core.get(), _slot, _generation, [&](SourceState& s) {
        // New one-shots go to the back, so at the limit the oldest one is cut off to make room.
        if (s.oneShots.size() >= audio_detail::kMaxOneShotsPerSource) s.oneShots.erase(s.oneShots.begin());
        // Must come before the push, which moves clip away. The volume scale has a floor of 0 but
        // no ceiling.
        auto cursor = audio_detail::CursorFor(clip, 0, false);
        s.oneShots.push_back({std::move(clip), std::move(cursor), 0, std::max(0.0f, volumeScale), -1.0f});
    });
}

int AudioSource::PlayingOneShots() const {
    return WithSource(_core.get(), _slot, _generation,
                      [](SourceState& s) { return static_cast<int>(s.oneShots.size()); }, 0);
}

}  // namespace engine

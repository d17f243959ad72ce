/*
 * Mixes the sources of one shared core into float stereo and keeps their positions moving. Render
 * sums each source's main voice and one-shots through Advance, which splits a block at loop or
 * clip ends and hands each piece to Accumulate, and then limits the sum. Skip moves the same
 * positions without sound. Calls that touch the changing state of the core hold its mutex, so a
 * block and a game call never interleave.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioStream.h"
#include "platform/audio/MixerCore.h"

namespace engine {

namespace audio_detail {
// A streamed clip without encoded data also gets null, and Accumulate then plays silence. Priming
// comes before registering, so the first frames are decoded before the cursor joins the background
// thread's list.
std::shared_ptr<StreamCursor> CursorFor(const AudioClipPtr& clip, std::int64_t pos, bool loop) {
    if (!clip || clip->GetStorage() != AudioClip::Storage::Streamed || !clip->Encoded()) return nullptr;
    auto c = std::make_shared<StreamCursor>(clip);
    c->Prime(pos, loop);
    RegisterStream(c);
    return c;
}
}  // namespace audio_detail

using audio_detail::MixerCore;
using audio_detail::StreamCursor;
using audio_detail::SourceState;
using audio_detail::Voice;

namespace {

// Gain changes glide over this many frames so that volume steps and mutes do not click.
constexpr int kRampFrames = 128;
// The limiter holds peaks at this level and lets go with this time constant.
constexpr float kLimit = 0.97f;
constexpr double kLimiterReleaseSeconds = 0.08;

// Adds clip frames [pos, pos+count) to out (stereo) with a gain that moves from g0 to g1 over the
// first kRampFrames frames. `rampPos` counts frames already ramped within this block.
template <class Sample>
void AddSamples(const Sample* src, float unit, int ch, int count, float* out, float g0, float g1, int& rampPos) {
    for (int i = 0; i < count; ++i, ++rampPos) {
        // The ramp position runs on across calls, because a loop can split one block into several
        // pieces. With g0 = 0 and g1 = 1, frame 32 gets 32 / 128 = 0.25.
        const float g = (rampPos >= kRampFrames ? g1 : g0 + (g1 - g0) * (static_cast<float>(rampPos) / kRampFrames)) * unit;
        if (ch == 2) {
            out[2 * i] += static_cast<float>(src[2 * i]) * g;
            out[2 * i + 1] += static_cast<float>(src[2 * i + 1]) * g;
        } else {
            out[2 * i] += static_cast<float>(src[i]) * g;
            out[2 * i + 1] += static_cast<float>(src[i]) * g;
        }
    }
}

void Accumulate(const AudioClip& clip, StreamCursor* cursor, bool loop, std::int64_t pos, int count, float* out, float g0,
                float g1, int& rampPos) {
    const int ch = clip.Channels();
    constexpr float kInt16 = 1.0f / 32768.0f;
    if (clip.GetStorage() == AudioClip::Storage::Int16) {
        AddSamples(clip.Data16() + pos * ch, kInt16, ch, count, out, g0, g1, rampPos);
        return;
    }
    if (clip.GetStorage() == AudioClip::Storage::Streamed) {
        if (!cursor) {
            // Counting the silent frames keeps the ramp in step for the pieces that follow.
            rampPos += count;
            return;
        }
        // Grows to the largest block once; the audio thread does not allocate after that.
        thread_local std::vector<std::int16_t> buf;
        if (buf.size() < static_cast<std::size_t>(count * ch)) buf.resize(static_cast<std::size_t>(count * ch));
        cursor->Take(pos, count, loop, buf.data());
        AddSamples(buf.data(), kInt16, ch, count, out, g0, g1, rampPos);
        return;
    }
    const float* data = clip.Data();
    if (!data) {
        rampPos += count;
        return;  // pending: silent, but the position still moves
    }
    const float* src = data + pos * ch;
    for (int i = 0; i < count; ++i, ++rampPos) {
        const float g = rampPos >= kRampFrames ? g1 : g0 + (g1 - g0) * (static_cast<float>(rampPos) / kRampFrames);
        if (ch == 2) {
            out[2 * i] += src[2 * i] * g;
            out[2 * i + 1] += src[2 * i + 1] * g;
        } else {
            out[2 * i] += src[i] * g;
            out[2 * i + 1] += src[i] * g;
        }
    }
}

// Moves one voice `frames` ahead, mixing into out when it is not null. Answers false when the voice
// ended (a non-looping clip ran out; its position is then back at 0).
bool Advance(const AudioClip& clip, StreamCursor* cursor, std::int64_t& pos, bool loop, std::int64_t frames, float* out,
             float g0, float g1) {
    const std::int64_t len = clip.Frames();
    // The voice ends here, since a looping one would find no frames to count off below and never
    // finish.
    if (len <= 0) {
        pos = 0;
        return false;
    }
    int rampPos = 0;
    std::int64_t done = 0;
    while (done < frames) {
        // A looping voice turns back at LoopEnd, but one already past it plays on to the clip's
        // end first. With a loop of 100 to 1000, position 900 and 512 frames, 100 frames are mixed
        // up to 1000, then 412 from 100 on, which leaves the position at 512.
        const std::int64_t end = (loop && pos < clip.LoopEnd()) ? clip.LoopEnd() : len;
        const std::int64_t chunk = std::min(frames - done, end - pos);
        if (chunk > 0) {
            if (out) Accumulate(clip, cursor, loop, pos, static_cast<int>(chunk), out + done * 2, g0, g1, rampPos);
            pos += chunk;
            done += chunk;
        }
        // Checked even when the block is exactly used up, so a voice that finishes on its last
        // frame is reported as ended in this block.
        if (pos >= end) {
            if (!loop) {
                pos = 0;
                return false;
            }
            pos = clip.LoopStart();
        }
    }
    return true;
}

// Skipping far ahead in a loop jumps whole laps instead of walking them.
bool SkipLooping(const AudioClip& clip, std::int64_t& pos, std::int64_t frames) {
    const std::int64_t lapStart = clip.LoopStart();
    const std::int64_t lapEnd = clip.LoopEnd();
    const std::int64_t lap = lapEnd - lapStart;
    // Whole laps cancel out: with a loop of 100 to 1000, position 950 and 2000 frames, 1950 frames
    // lie past the end, 1950 % 900 = 150, and the position becomes 250. A voice that stays short
    // of the loop end, or starts beyond it, is walked by Advance instead.
    if (pos < lapEnd && pos + frames >= lapEnd && lap > 0) {
        const std::int64_t over = pos + frames - lapEnd;
        pos = lapStart + over % lap;
        return true;
    }
    return Advance(clip, nullptr, pos, true, frames, nullptr, 0, 0);
}

float TargetGain(const MixerCore& core, const SourceState& s, float scale) {
    // Mute is a gain of zero, not a stop: the voice goes on advancing while it cannot be heard.
    return s.mute ? 0.0f : core.master * s.volume * scale;
}

}  // namespace

Mixer::Mixer(int sampleRate) : _core(std::make_shared<MixerCore>(sampleRate > 0 ? sampleRate : kDefaultSampleRate)) {}

Mixer::~Mixer() = default;

int Mixer::SampleRate() const { return _core->sampleRate; }

AudioSource Mixer::CreateSource() {
    std::lock_guard lock(_core->mutex);
    auto& list = _core->sources;
    std::uint32_t slot = 0;
    while (slot < list.size() && list[slot].used) ++slot;
    if (slot == list.size()) list.emplace_back();
    SourceState& s = list[slot];
    // The generation survives the reset of the slot, so a handle to its earlier owner fails in
    // Find: a slot left at generation 5 is handed out as 6.
    const std::uint32_t gen = s.generation + 1;
    s = SourceState{};
    s.generation = gen;
    s.used = true;
    return AudioSource(_core, slot, gen);
}

void Mixer::SetMasterVolume(float volume) {
    // std::clamp lets NaN through, and a NaN gain would spoil the whole mix.
    if (!std::isfinite(volume)) volume = 0.0f;
    std::lock_guard lock(_core->mutex);
    _core->master = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::MasterVolume() const {
    std::lock_guard lock(_core->mutex);
    return _core->master;
}

void Mixer::Render(float* out, int frames) {
    if (frames <= 0) return;
    std::memset(out, 0, sizeof(float) * static_cast<std::size_t>(frames) * kChannels);
    std::lock_guard lock(_core->mutex);
    MixerCore& core = *_core;
    for (SourceState& s : core.sources) {
        if (!s.used || s.paused) continue;
        if (s.playing && s.clip) {
            const float target = TargetGain(core, s, 1.0f);
            // A voice not mixed before starts straight at its target; a running one glides from
            // the gain its last block ended on.
            const float from = s.lastGain < 0 ? target : s.lastGain;
            s.playing = Advance(*s.clip, s.cursor.get(), s.position, s.loop, frames, out, from, target);
            s.lastGain = target;
        }
        for (Voice& v : s.oneShots) {
            const float target = TargetGain(core, s, v.scale);
            const float from = v.lastGain < 0 ? target : v.lastGain;
            // Dropping the clip only marks the voice. It is erased after the loop, so the
            // iteration is not disturbed.
            if (!Advance(*v.clip, v.cursor.get(), v.position, false, frames, out, from, target)) v.clip.reset();
            v.lastGain = target;
        }
        std::erase_if(s.oneShots, [](const Voice& v) { return !v.clip; });
    }
    // Peak limiter: instant attack, smooth release, so the sum never leaves [-kLimit, kLimit].
    const float release = static_cast<float>(1.0 - std::exp(-1.0 / (kLimiterReleaseSeconds * core.sampleRate)));
    float g = core.limiterGain;
    for (int i = 0; i < frames; ++i) {
        float& l = out[2 * i];
        float& r = out[2 * i + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        // Recovery comes first and the cap second, so the current frame is already held down: a
        // peak of 1.94 at g = 1 gives g = 0.97 / 1.94 = 0.5. Both channels share one gain, which
        // keeps the stereo balance.
        g += (1.0f - g) * release;
        if (peak * g > kLimit) g = kLimit / peak;
        l *= g;
        r *= g;
    }
    core.limiterGain = g;
    core.processed += frames;
}

void Mixer::Skip(std::int64_t frames) {
    if (frames <= 0) return;
    std::lock_guard lock(_core->mutex);
    MixerCore& core = *_core;
    for (SourceState& s : core.sources) {
        if (!s.used || s.paused) continue;
        if (s.playing && s.clip) {
            s.playing = s.loop ? SkipLooping(*s.clip, s.position, frames)
                               : Advance(*s.clip, nullptr, s.position, false, frames, nullptr, 0, 0);
            // Keeps a later Render from gliding out of a gain that is no longer current.
            s.lastGain = TargetGain(core, s, 1.0f);
        }
        for (Voice& v : s.oneShots) {
            if (!Advance(*v.clip, nullptr, v.position, false, frames, nullptr, 0, 0)) v.clip.reset();
        }
        std::erase_if(s.oneShots, [](const Voice& v) { return !v.clip; });
    }
    core.limiterGain = 1.0f;
    core.processed += frames;
}

std::int64_t Mixer::FramesProcessed() const {
    std::lock_guard lock(_core->mutex);
    return _core->processed;
}

int Mixer::ActiveVoices() const {
    std::lock_guard lock(_core->mutex);
    int n = 0;
    for (const SourceState& s : _core->sources) {
        if (!s.used || s.paused) continue;
        n += (s.playing ? 1 : 0) + static_cast<int>(s.oneShots.size());
    }
    return n;
}

// The mutex is recursive, so the thread holding this can go on calling the mixer's own locking
// methods.
std::unique_lock<std::recursive_mutex> Mixer::Lock() { return std::unique_lock(_core->mutex); }

}  // namespace engine

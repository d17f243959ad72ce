#pragma once
// Internal state of the mixer shared by Mixer and AudioSource handles. Not for the game.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine::audio_detail {

class StreamCursor;

// A cursor for a streamed clip (primed at `pos`), null for the others.
std::shared_ptr<StreamCursor> CursorFor(const AudioClipPtr& clip, std::int64_t pos, bool loop);

struct Voice {
    AudioClipPtr clip;
    std::shared_ptr<StreamCursor> cursor;
    std::int64_t position = 0;
    float scale = 1.0f;     // one-shot volume scale
    float lastGain = -1.0f; // gain used at the end of the previous block; <0 = not started yet
};

struct SourceState {
    std::uint32_t generation = 0;
    bool used = false;
    AudioClipPtr clip;
    std::shared_ptr<StreamCursor> cursor;
    std::int64_t position = 0;
    bool loop = false;
    float volume = 1.0f;
    bool mute = false;
    bool playing = false;
    bool paused = false;
    float lastGain = -1.0f;
    std::vector<Voice> oneShots;
};

struct MixerCore {
    explicit MixerCore(int rate) : sampleRate(rate) {}
    mutable std::recursive_mutex mutex;
    const int sampleRate;
    float master = 1.0f;
    float limiterGain = 1.0f;
    std::int64_t processed = 0;
    std::vector<SourceState> sources;

    // Null when the handle is stale.
    SourceState* Find(std::uint32_t slot, std::uint32_t generation) {
        if (slot >= sources.size()) return nullptr;
        SourceState& s = sources[slot];
        return (s.used && s.generation == generation) ? &s : nullptr;
    }
};

// Most one-shots a single source keeps; the oldest gives way.
constexpr std::size_t kMaxOneShotsPerSource = 24;

}  // namespace engine::audio_detail

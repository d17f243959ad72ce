#pragma once
// Renders a sound definition into PCM: the synthesizer behind the game's generated music and effects.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundDefinition.h"

namespace engine::synth {

// Frames of a rendered music clip: its whole song, which is also its loop. Known before rendering.
std::int64_t MusicFrames(const SoundDefinition& def, int sampleRate);

// A finished stereo clip. Music loops seamlessly (tails fold back onto the start); effects end when
// their sound has died away.
std::shared_ptr<AudioClip> RenderSound(const SoundDefinition& def, int sampleRate);

// Fills a pending music clip made with MusicFrames frames and marks it ready. Answers false (and
// leaves it pending) when `cancel` became true on the way.
bool RenderMusicInto(const SoundDefinition& def, AudioClip& clip, const std::atomic<bool>* cancel = nullptr);

}  // namespace engine::synth

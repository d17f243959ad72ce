#pragma once
// Writes a clip as a 16-bit PCM WAV file, for listening to and inspecting generated sound.
#include <string>

#include "platform/audio/AudioClip.h"

namespace engine {

// Answers false (with the reason in `error`) when the file cannot be written or the clip is pending.
bool WriteWav(const AudioClip& clip, const std::string& path, std::string* error = nullptr);

}  // namespace engine

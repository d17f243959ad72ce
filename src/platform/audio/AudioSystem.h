#pragma once
// The process-wide audio: one mixer and the backend chosen at boot. The SDL device when one opens,
// the silent backend otherwise or when SLUMRIDE_AUDIO=silent. The engine's frame loop calls
// Advance with unscaled seconds every frame, so silent runs keep positions moving.
#include <memory>
#include <string>

#include "platform/audio/Mixer.h"

namespace engine {

class AudioBackend;

class AudioSystem {
public:
    // Device when possible (see above); never fails.
    static std::unique_ptr<AudioSystem> Boot();
    static std::unique_ptr<AudioSystem> MakeSilent(int sampleRate = Mixer::kDefaultSampleRate);

    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    Mixer& GetMixer() { return *_mixer; }
    const char* BackendName() const;
    bool IsSilent() const;
    void Advance(double unscaledSeconds);

private:
    AudioSystem();
    std::unique_ptr<Mixer> _mixer;
    std::unique_ptr<AudioBackend> _backend;  // after the mixer: closed first
};

// Boots on first use.
AudioSystem& Audio();
// Has the frame loop advance the process-wide audio by each frame's unscaled seconds (a device
// ignores it). Audio() and SetAudio() do it themselves; later calls do nothing.
void AttachAudioToFrameLoop();
// Replaces the process-wide audio (tests install a silent one); null shuts it down.
void SetAudio(std::unique_ptr<AudioSystem> audio);

}  // namespace engine

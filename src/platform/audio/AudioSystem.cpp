/*
 * Keeps one process-wide mixer with its backend in a function-local slot, filled on first use or
 * replaced from outside. Booting tries the SDL device and falls back to the silent backend on the
 * same mixer. A single frame-start handler feeds elapsed time to whatever the slot holds.
 */
#include "platform/audio/AudioSystem.h"

#include <cstdlib>
#include <string_view>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/AudioBackend.h"

namespace engine {

AudioSystem::AudioSystem() = default;

AudioSystem::~AudioSystem() {
    _backend.reset();  // stop the callback before the mixer goes
    _mixer.reset();
}

std::unique_ptr<AudioSystem> AudioSystem::MakeSilent(int sampleRate) {
    std::unique_ptr<AudioSystem> a(new AudioSystem());
    a->_mixer = std::make_unique<Mixer>(sampleRate);
    // The backend refers to the mixer, so the mixer must exist first and outlive it.
    a->_backend = std::make_unique<SilentAudioBackend>(*a->_mixer);
    return a;
}

std::unique_ptr<AudioSystem> AudioSystem::Boot() {
    const char* choice = std::getenv("SLUMRIDE_AUDIO");
    if (choice && std::string_view(choice) == "silent") {
        LogInfo("audio: silent (SLUMRIDE_AUDIO=silent)");
        return MakeSilent();
    }
    std::unique_ptr<AudioSystem> a(new AudioSystem());
    a->_mixer = std::make_unique<Mixer>();
    std::string error;
    a->_backend = OpenSdlAudioBackend(*a->_mixer, &error);
    if (!a->_backend) {
        LogInfo("audio: silent (" + error + ")");
        a->_backend = std::make_unique<SilentAudioBackend>(*a->_mixer);
    }
    return a;
}

const char* AudioSystem::BackendName() const { return _backend->Name(); }
bool AudioSystem::IsSilent() const { return !_backend->IsDevice(); }
void AudioSystem::Advance(double unscaledSeconds) { _backend->Advance(unscaledSeconds); }

namespace {
std::unique_ptr<AudioSystem>& AudioSlot() {
    static std::unique_ptr<AudioSystem> a;
    return a;
}
}  // namespace

// After SetAudio(nullptr) the slot is empty, so the next call here boots again.
AudioSystem& Audio() {
    auto& a = AudioSlot();
    if (!a) {
        a = AudioSystem::Boot();
        AttachAudioToFrameLoop();
    }
    return *a;
}

void SetAudio(std::unique_ptr<AudioSystem> audio) {
    AudioSlot() = std::move(audio);
    AttachAudioToFrameLoop();
}

void AttachAudioToFrameLoop() {
    static bool attached = false;
    // A second handler would advance a silent backend twice per frame and run its positions at
    // double speed.
    if (attached) return;
    attached = true;
    // Never boots the device from here: no audio yet means nothing to advance.
    Engine::onFrameStart().Add([] {
        // The slot is looked up each frame, so a replaced audio is picked up without registering
        // again.
        if (auto& a = AudioSlot()) a->Advance(Time::unscaledDeltaTime());
    });
}

}  // namespace engine

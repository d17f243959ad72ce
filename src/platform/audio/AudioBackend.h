#pragma once
// What drives the mixer: the sound device's callback thread, or nothing audible at all (headless
// runs and tests), where positions move with the engine's unscaled clock instead.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Mixer;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // True when a device pulls the mixer on its own thread.
    virtual bool IsDevice() const = 0;
    // Called every frame with unscaled seconds. The silent backend advances the mixer by exactly
    // that much (fractions of a frame carry over); a device ignores it.
    virtual void Advance(double unscaledSeconds) = 0;
};

class SilentAudioBackend final : public AudioBackend {
public:
    explicit SilentAudioBackend(Mixer& mixer) : _mixer(mixer) {}
    const char* Name() const override { return "silent"; }
    bool IsDevice() const override { return false; }
    void Advance(double unscaledSeconds) override;

private:
    Mixer& _mixer;
    double _carry = 0.0;  // frames not yet advanced
};

// Opens the default sound device through SDL and lets its callback pull the mixer. Null, with the
// reason in `error`, when no device opens. The mixer must outlive the backend.
std::unique_ptr<AudioBackend> OpenSdlAudioBackend(Mixer& mixer, std::string* error = nullptr);

}  // namespace engine

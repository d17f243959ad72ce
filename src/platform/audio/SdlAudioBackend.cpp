// The sound device through SDL. SDL stays inside this file.
#include <SDL.h>

#include <string>

#include "platform/Log.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/Mixer.h"

namespace engine {
namespace {

class SdlAudioBackend final : public AudioBackend {
public:
    explicit SdlAudioBackend(Mixer& mixer) : _mixer(mixer) {}
    ~SdlAudioBackend() override {
        if (_device != 0) SDL_CloseAudioDevice(_device);  // waits for a running callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    const char* Name() const override { return "sdl"; }
    bool IsDevice() const override { return true; }
    void Advance(double) override {}

    // Answers an empty string on success.
    std::string Open() {
        SDL_AudioSpec want{};
        want.freq = _mixer.SampleRate();
        want.format = AUDIO_F32SYS;
        want.channels = Mixer::kChannels;
        want.samples = 1024;  // ~23 ms at 44.1 kHz: quick enough for taps, safe on slow machines
        want.callback = &SdlAudioBackend::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No allowed changes: SDL converts our float stereo to whatever the hardware takes.
        _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (_device == 0) return std::string("SDL audio device: ") + SDL_GetError();
        SDL_PauseAudioDevice(_device, 0);
        return {};
    }

private:
    static void Callback(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<SdlAudioBackend*>(user);
        const int frames = bytes / static_cast<int>(sizeof(float) * Mixer::kChannels);
        self->_mixer.Render(reinterpret_cast<float*>(stream), frames);
    }

    Mixer& _mixer;
    SDL_AudioDeviceID _device = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlAudioBackend(Mixer& mixer, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    // From here the backend owns one reference to the audio subsystem.
    auto backend = std::make_unique<SdlAudioBackend>(mixer);
    std::string why = backend->Open();
    if (!why.empty()) {
        if (error) *error = std::move(why);
        return nullptr;
    }
    LogInfo(std::string("audio: SDL device open (") + SDL_GetCurrentAudioDriver() + ")");
    return backend;
}

}  // namespace engine

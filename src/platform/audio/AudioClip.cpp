#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> interleaved)
    : _name(std::move(name)), _channels(channels), _rate(sampleRate), _pcm(std::move(interleaved)) {
    if (channels < 1 || channels > 2) throw std::invalid_argument("AudioClip " + _name + ": 1 or 2 channels");
    if (sampleRate <= 0) throw std::invalid_argument("AudioClip " + _name + ": bad sample rate");
    _frames = static_cast<std::int64_t>(_pcm.size()) / channels;
    _pcm.resize(static_cast<std::size_t>(_frames * channels));
    _loopEnd = _frames;
    _ready.store(true, std::memory_order_release);
}

AudioClip::AudioClip(Pending, std::string name, int channels, int sampleRate, std::int64_t frames)
    : _name(std::move(name)), _channels(channels), _rate(sampleRate), _frames(std::max<std::int64_t>(0, frames)) {
    if (channels < 1 || channels > 2) throw std::invalid_argument("AudioClip " + _name + ": 1 or 2 channels");
    if (sampleRate <= 0) throw std::invalid_argument("AudioClip " + _name + ": bad sample rate");
    _loopEnd = _frames;
    // Allocated now so that filling it never reallocates under a reader.
    _pcm.assign(static_cast<std::size_t>(_frames * channels), 0.0f);
}

std::shared_ptr<AudioClip> AudioClip::MakePending(std::string name, int channels, int sampleRate,
                                                  std::int64_t frames) {
    return std::shared_ptr<AudioClip>(new AudioClip(Pending{}, std::move(name), channels, sampleRate, frames));
}

void AudioClip::SetLoopPoints(std::int64_t start, std::int64_t end) {
    end = std::clamp<std::int64_t>(end, 0, _frames);
    start = std::clamp<std::int64_t>(start, 0, end);
    if (end - start < 1) {  // an empty region would never advance; loop the whole clip instead
        start = 0;
        end = _frames;
    }
    _loopStart = start;
    _loopEnd = end;
}

float AudioClip::Peak() const {
    if (!IsReady()) return 0.0f;
    float p = 0.0f;
    for (float s : _pcm) p = std::max(p, std::fabs(s));
    return p;
}

float AudioClip::Rms() const {
    if (!IsReady() || _pcm.empty()) return 0.0f;
    double sum = 0.0;
    for (float s : _pcm) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(_pcm.size())));
}

}  // namespace engine

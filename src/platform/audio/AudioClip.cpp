/*
 * Builds clips in their three storages and answers questions about their samples and loop region.
 * A clip that is complete when built gets its frame count, loop end and storage first and the
 * ready flag last, with release order, so a thread that sees IsReady() also sees the rest. A
 * pending clip knows its length at once but stays unready until whoever fills the buffer calls
 * MarkReady().
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> interleaved)
    : _name(std::move(name)), _channels(channels), _rate(sampleRate), _pcm(std::move(interleaved)) {
    if (channels < 1 || channels > 2) throw std::invalid_argument("AudioClip " + _name + ": 1 or 2 channels");
    if (sampleRate <= 0) throw std::invalid_argument("AudioClip " + _name + ": bad sample rate");
    // A trailing partial frame is cut off: 7 stereo samples make 3 frames, and the buffer shrinks
    // to 6.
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
    // make_shared cannot reach the private constructor, so the object is created with new.
    return std::shared_ptr<AudioClip>(new AudioClip(Pending{}, std::move(name), channels, sampleRate, frames));
}

std::shared_ptr<AudioClip> AudioClip::MakeInt16(std::string name, int channels, int sampleRate,
                                                std::vector<std::int16_t> interleaved) {
    // Starting from an empty pending clip brings the argument checks along: past this line
    // channels is 1 or 2, so it can serve as a divisor.
    auto clip = std::shared_ptr<AudioClip>(new AudioClip(Pending{}, std::move(name), channels, sampleRate, 0));
    clip->_pcm16 = std::move(interleaved);
    clip->_frames = static_cast<std::int64_t>(clip->_pcm16.size()) / channels;
    clip->_pcm16.resize(static_cast<std::size_t>(clip->_frames * channels));
    clip->_loopEnd = clip->_frames;
    clip->_storage = Storage::Int16;
    clip->MarkReady();
    return clip;
}

// Nothing is decoded here. The clip is ready at once with both sample buffers empty, so Data() and
// Data16() answer null, and Peak() and Rms() answer 0.
std::shared_ptr<AudioClip> AudioClip::MakeStreamed(std::string name, int channels, int sampleRate, std::int64_t frames,
                                                   std::shared_ptr<const std::string> encoded) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip(Pending{}, std::move(name), channels, sampleRate, 0));
    clip->_frames = std::max<std::int64_t>(0, frames);
    clip->_loopEnd = clip->_frames;
    clip->_encoded = std::move(encoded);
    clip->_storage = Storage::Streamed;
    clip->MarkReady();
    return clip;
}

std::size_t AudioClip::ResidentBytes() const {
    return _pcm.size() * sizeof(float) + _pcm16.size() * sizeof(std::int16_t) + (_encoded ? _encoded->size() : 0);
}

void AudioClip::SetLoopPoints(std::int64_t start, std::int64_t end) {
    // The end is limited first because the start is then limited to it. In a clip of 1000 frames,
    // (200, 5000) becomes [200, 1000), while (600, 300) collapses to [300, 300) and falls back to
    // [0, 1000).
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
    // Dividing by 32768 maps -32768 to exactly 1 and 32767 to just under it.
    for (std::int16_t s : _pcm16) p = std::max(p, std::fabs(static_cast<float>(s) / 32768.0f));
    return p;
}

float AudioClip::Rms() const {
    if (!IsReady() || (_pcm.empty() && _pcm16.empty())) return 0.0f;
    // Summed in double, since a long clip adds up very many small squares that a float total would
    // lose. All channels are pooled; samples of 0.5 and -0.5 give 0.5.
    double sum = 0.0;
    for (float s : _pcm) sum += static_cast<double>(s) * s;
    for (std::int16_t s : _pcm16) sum += (static_cast<double>(s) / 32768.0) * (static_cast<double>(s) / 32768.0);
    return static_cast<float>(std::sqrt(sum / static_cast<double>(_pcm.size() + _pcm16.size())));
}

}  // namespace engine

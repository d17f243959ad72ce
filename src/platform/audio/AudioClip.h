#pragma once
// A clip of PCM at the mixer's rate, with optional loop points, held one of three ways: interleaved
// floats (what the synthesizer makes), interleaved 16-bit samples (baked effects, decoded at load), or
// a compressed stream that each playing voice decodes a few seconds ahead (baked music). Clips are
// shared between the game and the audio thread through shared_ptr<const AudioClip>.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    // Frames are samples per channel. The loop region defaults to the whole clip.
    AudioClip(std::string name, int channels, int sampleRate, std::vector<float> interleaved);

    // A clip whose PCM is produced later (a render job): the length is known now, the samples read as
    // silence until MarkReady(). Positions stay exact meanwhile.
    static std::shared_ptr<AudioClip> MakePending(std::string name, int channels, int sampleRate,
                                                  std::int64_t frames);
    static std::shared_ptr<AudioClip> MakeInt16(std::string name, int channels, int sampleRate,
                                                std::vector<std::int16_t> interleaved);
    // `encoded` is a whole Ogg Vorbis file of exactly `frames` frames.
    static std::shared_ptr<AudioClip> MakeStreamed(std::string name, int channels, int sampleRate, std::int64_t frames,
                                                   std::shared_ptr<const std::string> encoded);

    enum class Storage { Float, Int16, Streamed };
    Storage GetStorage() const { return _storage; }

    const std::string& Name() const { return _name; }
    int Channels() const { return _channels; }
    int SampleRate() const { return _rate; }
    std::int64_t Frames() const { return _frames; }
    double LengthSeconds() const { return static_cast<double>(_frames) / _rate; }

    // Loop region [LoopStart, LoopEnd) in frames; a looping source plays the intro once, then the region.
    std::int64_t LoopStart() const { return _loopStart; }
    std::int64_t LoopEnd() const { return _loopEnd; }
    void SetLoopPoints(std::int64_t start, std::int64_t end);

    bool IsReady() const { return _ready.load(std::memory_order_acquire); }
    // Null while pending, and for the other storages.
    const float* Data() const { return IsReady() && _storage == Storage::Float ? _pcm.data() : nullptr; }
    const std::int16_t* Data16() const { return _storage == Storage::Int16 ? _pcm16.data() : nullptr; }
    const std::shared_ptr<const std::string>& Encoded() const { return _encoded; }
    // Bytes of PCM or compressed data the clip keeps in memory.
    std::size_t ResidentBytes() const;

    // For the renderer filling a pending clip: write, then MarkReady (once).
    std::vector<float>& MutablePcm() { return _pcm; }
    void MarkReady() { _ready.store(true, std::memory_order_release); }

    // Largest absolute sample value, and the root mean square over all samples (0 while pending).
    float Peak() const;
    float Rms() const;

private:
    struct Pending {};
    AudioClip(Pending, std::string name, int channels, int sampleRate, std::int64_t frames);

    std::string _name;
    int _channels;
    int _rate;
    std::int64_t _frames;
    std::int64_t _loopStart = 0;
    std::int64_t _loopEnd;
    std::vector<float> _pcm;
    std::vector<std::int16_t> _pcm16;
    std::shared_ptr<const std::string> _encoded;
    Storage _storage = Storage::Float;
    std::atomic<bool> _ready{false};
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine

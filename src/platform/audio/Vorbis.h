#pragma once
// Ogg Vorbis files of our clips, through libvorbis: the build encodes the synthesized sounds once; the
// game decodes effects whole to 16-bit and streams music (AudioStream.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine::vorbis {

// A whole file in memory. `quality` is libvorbis's -0.1 … 1 (0.4 is about 128 kbit/s stereo).
std::optional<std::string> Encode(const AudioClip& clip, float quality, std::string& error);

struct Info {
    int channels = 0;
    int sampleRate = 0;
    std::int64_t frames = 0;
};
std::optional<Info> Probe(const std::string& encoded, std::string& error);

// The whole file as a 16-bit clip.
std::shared_ptr<AudioClip> DecodeInt16(const std::string& name, const std::string& encoded, std::string& error);

// A decoder over a file in memory that reads from any frame on. Not thread-safe; one per reader.
class Decoder {
public:
    explicit Decoder(std::shared_ptr<const std::string> encoded);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool Ok() const { return _ok; }
    int Channels() const { return _channels; }
    int SampleRate() const { return _rate; }
    std::int64_t Frames() const { return _frames; }
    bool Seek(std::int64_t frame);
    // Up to `frames` frames of interleaved 16-bit samples from the current place; 0 at the end or on error.
    int Read(std::int16_t* out, int frames);

private:
    struct File;
    std::shared_ptr<const std::string> _encoded;
    std::unique_ptr<File> _file;
    std::size_t _offset = 0;
    bool _ok = false;
    int _channels = 0;
    int _rate = 0;
    std::int64_t _frames = 0;
    friend struct DecoderIo;
};

}  // namespace engine::vorbis

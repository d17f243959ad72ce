/*
 * Builds the whole WAV file in a byte vector, header first and samples after, and writes it out in
 * one go. The Put helpers append little-endian numbers and four-letter tags, so the order of the
 * calls is the layout of the file. A clip without data is refused before anything is opened.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace engine {
namespace {
void Put16(std::vector<char>& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xff));
    b.push_back(static_cast<char>(v >> 8));
}
void Put32(std::vector<char>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutTag(std::vector<char>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
}  // namespace

bool WriteWav(const AudioClip& clip, const std::string& path, std::string* error) {
    const float* data = clip.Data();
    if (!data) {
        if (error) *error = "clip " + clip.Name() + " is not rendered yet";
        return false;
    }
    const auto samples = static_cast<std::uint32_t>(clip.Frames() * clip.Channels());
    const auto channels = static_cast<std::uint16_t>(clip.Channels());
    const auto rate = static_cast<std::uint32_t>(clip.SampleRate());
    std::vector<char> b;
    b.reserve(44 + samples * 2u);
    PutTag(b, "RIFF");
    // Counts the bytes after this field: 36 of header plus two per sample. 1000 stereo frames are
    // 2000 samples, so this holds 4036 and the file has 4044 bytes.
    Put32(b, 36 + samples * 2u);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * 2u);
    Put16(b, static_cast<std::uint16_t>(channels * 2));
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, samples * 2u);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // Clamping first keeps the scaled value within 16 bits: 1.5 becomes 32767 and -1 becomes
        // -32767.
        const float s = std::clamp(data[i], -1.0f, 1.0f);
        Put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lrint(s * 32767.0f))));
    }
    std::ofstream out(path, std::ios::binary);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine

#pragma once
// Music streamed from its compressed file: each voice playing a streamed clip has a cursor that a
// background thread keeps a few seconds ahead of the play position, following the loop. The audio
// thread only copies decoded frames out; where it asks for a place the cursor does not hold (a jump),
// it hears silence while the cursor starts over there. A jump made by the game (SetTimeSamples, a
// rewind) decodes its first fraction of a second at once, so a hand-over between tempo versions is
// heard at the new place on the next block. Not for the game: the mixer uses it.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Vorbis.h"

namespace engine::audio_detail {

class StreamCursor {
public:
    static constexpr int kAheadFrames = 44100 * 3;  // what the background keeps decoded
    static constexpr int kPrimeFrames = 8192;       // what a jump by the game decodes at once

    explicit StreamCursor(AudioClipPtr clip);
    ~StreamCursor();

    // Audio thread: `count` interleaved frames of the clip from `pos` into `out` (the clip's channels).
    // Frames not decoded yet read as silence. `pos` .. pos+count stays inside one lap.
    void Take(std::int64_t pos, int count, bool loop, std::int16_t* out);
    // Main thread: play from `pos` next, with the first frames decoded now.
    void Prime(std::int64_t pos, bool loop);
    // Background: decodes towards kAheadFrames; true when it did some work.
    bool Fill();

    std::int64_t Buffered() const;
    int Channels() const { return _channels; }

private:
    void Restart(std::int64_t pos);  // with _m held
    std::int64_t Wrap(std::int64_t pos) const;

    AudioClipPtr _clip;
    int _channels;
    mutable std::mutex _m;         // ring and positions: held briefly by every side
    std::mutex _decoding;          // the decoder: background and Prime
    vorbis::Decoder _decoder;
    std::vector<std::int16_t> _ring;
    int _capacity;
    int _head = 0;
    int _size = 0;
    std::int64_t _next = 0;        // clip frame at the ring's head
    std::int64_t _decodeAt = 0;    // clip frame after the ring's last
    bool _seek = true;             // the decoder must seek to _decodeAt first
    bool _loop = true;
    std::uint64_t _epoch = 0;      // moves on every restart, so a decode begun before it is dropped
};

// The background thread's list of cursors; a cursor joins on creation and leaves on destruction.
void RegisterStream(const std::shared_ptr<StreamCursor>& cursor);

}  // namespace engine::audio_detail

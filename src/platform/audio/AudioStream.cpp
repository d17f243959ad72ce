/*
 * Decodes compressed clips ahead of playback into a ring buffer per cursor. One background thread
 * calls Fill on the registered cursors until they have enough, while Take copies frames out and
 * Prime fills the beginning on the calling thread. _decoding guards the decoder, and _m guards the
 * ring and the positions. A jump raises _epoch, which tells a Fill already under way to drop its
 * chunk.
 */
#include "platform/audio/AudioStream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace engine::audio_detail {

namespace {

class Streamer {
public:
    ~Streamer() {
        {
            // Set under the lock, so the worker cannot miss the notification between testing the
            // flag and starting to wait.
            std::lock_guard lock(_m);
            _stop = true;
        }
        _wake.notify_all();
        if (_thread.joinable()) _thread.join();
    }
    void Add(const std::shared_ptr<StreamCursor>& c) {
        std::lock_guard lock(_m);
        _cursors.push_back(c);
        // The thread starts with the first cursor, so a run without streams has none.
        if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
        _wake.notify_all();
    }

private:
    void Run() {
        std::unique_lock lock(_m);
        while (!_stop) {
            // Strong references keep the cursors alive while the lock is dropped, and Add need not
            // wait for decoding.
            std::vector<std::shared_ptr<StreamCursor>> live;
            std::erase_if(_cursors, [](auto& w) { return w.expired(); });
            for (auto& w : _cursors)
                if (auto c = w.lock()) live.push_back(std::move(c));
            lock.unlock();
            bool worked = true;
            // Top every cursor up, a chunk each in turn, so one long decode does not starve the others.
            while (worked) {
                worked = false;
                // Fill stands on the left so that it runs for every cursor, even after an earlier
                // one has reported work.
                for (auto& c : live) worked = c->Fill() || worked;
                if (_stop) break;
            }
            // Without this the worker would keep abandoned cursors alive while it sleeps.
            live.clear();
            lock.lock();
            // The audio thread takes ~23 ms per block; a few seconds are decoded ahead.
            _wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return _stop.load(); });
        }
    }
    std::mutex _m;
    std::condition_variable _wake;
    std::vector<std::weak_ptr<StreamCursor>> _cursors;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

Streamer& TheStreamer() {
    static Streamer s;
    return s;
}

constexpr int kChunk = 4096;

}  // namespace

void RegisterStream(const std::shared_ptr<StreamCursor>& cursor) {
    TheStreamer().Add(cursor);
}

// The clip must not be null. The ring has room for a chunk beyond kAheadFrames because Fill starts
// only below that mark and adds at most kChunk, so unread frames are not overwritten.
StreamCursor::StreamCursor(AudioClipPtr clip)
    : _clip(std::move(clip)), _channels(_clip->Channels()), _decoder(_clip->Encoded()), _capacity(kAheadFrames + kChunk) {
    _ring.resize(static_cast<std::size_t>(_capacity) * static_cast<std::size_t>(_channels));
}

StreamCursor::~StreamCursor() = default;

// With a loop region of [100, 500), position 530 becomes 130; the remainder also handles positions
// several rounds past the end.
std::int64_t StreamCursor::Wrap(std::int64_t pos) const {
    if (_loop && pos >= _clip->LoopEnd() && _clip->LoopEnd() > _clip->LoopStart())
        return _clip->LoopStart() + (pos - _clip->LoopEnd()) % (_clip->LoopEnd() - _clip->LoopStart());
    return pos;
}

// The caller must hold _m. Nothing is decoded here; the next Fill seeks to pos.
void StreamCursor::Restart(std::int64_t pos) {
    _size = 0;
    _head = 0;
    _next = pos;
    _decodeAt = pos;
    _seek = true;
    ++_epoch;
}

void StreamCursor::Take(std::int64_t pos, int count, bool loop, std::int16_t* out) {
    std::lock_guard lock(_m);
    _loop = loop;
    if (pos != _next) Restart(pos);
    const int n = std::min(count, _size);
    for (int i = 0; i < n;) {
        // Copies up to the end of the ring, then from its start: capacity 10, head 8 and 5 frames
        // make runs of 2 and 3.
        const int run = std::min(n - i, _capacity - _head);
        std::memcpy(out + static_cast<std::ptrdiff_t>(i) * _channels, _ring.data() + static_cast<std::ptrdiff_t>(_head) * _channels,
                    sizeof(std::int16_t) * static_cast<std::size_t>(run * _channels));
        _head = (_head + run) % _capacity;
        i += run;
    }
    _size -= n;
    // With 200 frames buffered of 512 wanted at position 1000, 312 are silent and decoding
    // restarts at 1512, so the stream stays in time instead of lagging.
    if (n < count) {
        std::memset(out + static_cast<std::ptrdiff_t>(n) * _channels, 0, sizeof(std::int16_t) * static_cast<std::size_t>((count - n) * _channels));
        // Ran dry: start over where the voice will be next.
        Restart(Wrap(pos + count));
        return;
    }
    _next = Wrap(pos + count);
}

// Adds at most one chunk. False means enough is buffered, the end is reached, or a seek or read
// failed. _m is held only at the beginning and the end, so Take does not wait for a decode.
bool StreamCursor::Fill() {
    std::lock_guard decoding(_decoding);
    std::uint64_t epoch;
    std::int64_t at;
    bool seek, loop;
    {
        std::lock_guard lock(_m);
        if (_size >= kAheadFrames) return false;
        epoch = _epoch;
        at = _decodeAt;
        seek = _seek;
        loop = _loop;
    }
    const std::int64_t end = loop ? _clip->LoopEnd() : _clip->Frames();
    if (at >= end) {
        if (!loop) return false;
        at = _clip->LoopStart();
        seek = true;
    }
    if (seek && !_decoder.Seek(at)) return false;
    // Stops at the end, so that no frame beyond the loop region enters the ring.
    const int want = static_cast<int>(std::min<std::int64_t>(kChunk, end - at));
    std::int16_t buf[kChunk * 2];
    const int got = _decoder.Read(buf, want);
    std::lock_guard lock(_m);
    if (epoch != _epoch) return true;  // a jump came meanwhile: this chunk belongs nowhere
    if (got <= 0) return false;
    for (int i = 0; i < got; ++i) {
        const int slot = (_head + _size + i) % _capacity;
        std::memcpy(_ring.data() + static_cast<std::ptrdiff_t>(slot) * _channels, buf + static_cast<std::ptrdiff_t>(i) * _channels,
                    sizeof(std::int16_t) * static_cast<std::size_t>(_channels));
    }
    _size += got;
    _decodeAt = at + got;
    _seek = false;
    // The decoder already stands at the next frame after a read; the jump back to the loop start
    // needs a seek.
    if (loop && _decodeAt >= _clip->LoopEnd()) {
        _decodeAt = _clip->LoopStart();
        _seek = true;
    }
    return true;
}

void StreamCursor::Prime(std::int64_t pos, bool loop) {
    {
        std::lock_guard lock(_m);
        _loop = loop;
        Restart(pos);
    }
    // Fill locks _m itself, so the block above must have released it. A clip that ends before
    // kPrimeFrames leaves through the break.
    while (Buffered() < kPrimeFrames)
        if (!Fill()) break;
}

std::int64_t StreamCursor::Buffered() const {
    std::lock_guard lock(_m);
    return _size;
}

}  // namespace engine::audio_detail

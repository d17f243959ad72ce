#pragma once
// The wall clock and the local time zone, injectable so tests decide what "now" is.
#include <chrono>
#include <cstdint>
#include <memory>

namespace engine {

class WallClock {
public:
    virtual ~WallClock() = default;
    // Microseconds since 1970-01-01 UTC.
    virtual std::int64_t UtcNowMicros() const = 0;
    // Offset of local time from UTC at the given instant, in seconds (east positive).
    virtual int LocalOffsetSeconds(std::int64_t utcMicros) const = 0;
};

WallClock& Clock();
void SetClock(std::unique_ptr<WallClock> clock);
std::unique_ptr<WallClock> MakeSystemClock();

// A clock that only moves when told to; the local offset is fixed.
class FakeClock : public WallClock {
public:
    explicit FakeClock(std::int64_t utcMicros = 1'767'225'600'000'000 /* 2026-01-01 */, int offset = 9 * 3600)
        : _now(utcMicros), _offset(offset) {}
    std::int64_t UtcNowMicros() const override { return _now; }
    int LocalOffsetSeconds(std::int64_t) const override { return _offset; }
    void Set(std::int64_t utcMicros) { _now = utcMicros; }
    void Advance(double seconds) { _now += static_cast<std::int64_t>(seconds * 1e6); }
    void SetOffset(int seconds) { _offset = seconds; }

private:
    std::int64_t _now;
    int _offset;
};

}  // namespace engine

#pragma once
// Time values in the forms a .NET program writes and reads, because saves move between devices:
// spans are signed 64-bit counts of 100 ns ticks written in the constant ("c") text form
// ("[-][d.]hh:mm:ss[.fffffff]"); instants are ticks since 0001-01-01 00:00 UTC, stored in the 64-bit
// binary date form (ticks in the low 62 bits, bit 62 = UTC kind, bit 63 = local kind).
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

class TimeExtensions {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;
    static constexpr std::int64_t MaxSpan = std::numeric_limits<std::int64_t>::max();
    static constexpr std::int64_t MinSpan = std::numeric_limits<std::int64_t>::min();
    // Ticks of 1970-01-01 00:00 UTC and of the last instant of 9999-12-31.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;
    static constexpr std::int64_t MaxDateTicks = 3'155'378'975'999'999'999;

    // --- spans ---
    // "c" form: days only when not zero, the fraction only when not zero (then always seven digits).
    static std::string ToConstantText(std::int64_t span);
    // Reads "[ws][-]{ d | [d.]h[h]:m[m][:s[s][.f{1,7}]] }[ws]" with hours < 24, minutes and seconds < 60;
    // none for anything else or a value outside the span range.
    static std::optional<std::int64_t> ParseSpan(std::string_view text);
    // Seconds or minutes rounded half away from zero to whole milliseconds, as TimeSpan.FromSeconds does;
    // none for NaN or a value outside the span range.
    static std::optional<std::int64_t> FromSeconds(double seconds);
    static std::optional<std::int64_t> FromMinutes(double minutes);
    static double TotalSeconds(std::int64_t span) { return static_cast<double>(span) / TicksPerSecond; }
    static double TotalMinutes(std::int64_t span) { return static_cast<double>(span) / TicksPerMinute; }
    // Span arithmetic clamped to the span range: a deadline at the largest span stays "never".
    static std::int64_t Add(std::int64_t a, std::int64_t b);
    static std::int64_t Subtract(std::int64_t a, std::int64_t b);

    // --- instants ---
    static std::int64_t FromUnixMicros(std::int64_t micros) { return UnixEpochTicks + micros * 10; }
    static std::int64_t ToUnixMicros(std::int64_t ticks) { return (ticks - UnixEpochTicks) / 10; }
    // The engine's wall clock as UTC ticks.
    static std::int64_t UtcNowTicks();
    // Whole days since 0001-01-01: equal for instants on the same UTC calendar date.
    static std::int64_t UtcDay(std::int64_t ticks) { return ticks / TicksPerDay; }
    // The binary form of a UTC instant (bit 62 set).
    static std::int64_t ToBinaryUtc(std::int64_t utcTicks);
    // The binary form of an instant without kind (both top bits clear).
    static std::int64_t ToBinaryUnspecified(std::int64_t ticks);
    // The instant of a binary date as UTC ticks: UTC and unspecified values as they stand, local values
    // by the UTC ticks they carry; none for ticks outside 0001-01-01 .. 9999-12-31.
    static std::optional<std::int64_t> FromBinary(std::int64_t data);
    // The decimal text of a binary date, and back (none for anything but a whole 64-bit decimal).
    static std::string BinaryText(std::int64_t data);
    static std::optional<std::int64_t> ParseBinaryText(std::string_view text);
};

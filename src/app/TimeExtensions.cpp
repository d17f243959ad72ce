/*
 * Converts time spans and instants between tick counts, text and a packed binary date. Parsing
 * refuses malformed or out-of-range input with an empty optional, whereas span arithmetic clamps.
 * A span written as text reads back as the same tick count, down to the smallest one. Packing
 * works on unsigned bits, so the kind flags can occupy the top of the number without signed
 * overflow.
 */
#include "app/TimeExtensions.h"

#include <charconv>
#include <cmath>

#include "platform/Clock.h"

namespace {

// The low 62 bits hold the ticks; the largest date, about 3.16e18, fits below 2^62, about 4.61e18.
constexpr std::uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFULL;
constexpr std::uint64_t kUtcBit = 0x4000'0000'0000'0000ULL;
constexpr std::uint64_t kLocalBit = 0x8000'0000'0000'0000ULL;
constexpr std::int64_t kTicksCeiling = 0x4000'0000'0000'0000LL;

// Needs a value below 100; a larger one would produce a character that is not a digit.
void AppendTwoDigits(std::string& out, std::uint64_t v) {
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads 1..maxDigits decimal digits at text[pos]; advances pos.
std::optional<std::uint64_t> ReadDigits(std::string_view text, std::size_t& pos, std::size_t maxDigits,
                                        std::size_t* count = nullptr) {
    std::uint64_t v = 0;
    std::size_t n = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // A surplus digit fails the whole read instead of ending it, so "0:123" is refused rather
        // than read as 12 minutes.
        if (n == maxDigits) return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(text[pos] - '0');
        ++pos;
        ++n;
    }
    if (n == 0) return std::nullopt;
    if (count) *count = n;
    return v;
}

std::optional<std::int64_t> Interval(double value, double scale) {
    if (std::isnan(value)) return std::nullopt;
    // Adding half and then truncating in the cast rounds away from zero: 1.0625 seconds is 1062.5
    // ms, becomes 1063 and gives 10,630,000 ticks; the negative gives -10,630,000.
    const double millis = value * scale + (value >= 0 ? 0.5 : -0.5);
    constexpr double limit = static_cast<double>(TimeExtensions::MaxSpan / TimeExtensions::TicksPerMillisecond);
    // Must come before the cast, since converting an out-of-range double to an integer is
    // undefined. Infinities are refused here too.
    if (!(millis < limit) || !(millis > -limit)) return std::nullopt;
    return static_cast<std::int64_t>(millis) * TimeExtensions::TicksPerMillisecond;
}

}  // namespace

// Splits the magnitude from days downward, each remainder feeding the next unit: 54,005,000,000
// ticks give "01:30:00.5000000".
std::string TimeExtensions::ToConstantText(std::int64_t span) {
    std::string out;
    // The magnitude in unsigned arithmetic, so that the smallest span has one too.
    std::uint64_t mag = static_cast<std::uint64_t>(span);
    if (span < 0) {
        out += '-';
        mag = ~mag + 1;
    }
    const std::uint64_t days = mag / TicksPerDay;
    std::uint64_t rest = mag % TicksPerDay;
    if (days != 0) {
        out += std::to_string(days);
        out += '.';
    }
    AppendTwoDigits(out, rest / TicksPerHour);
    rest %= TicksPerHour;
    out += ':';
    AppendTwoDigits(out, rest / TicksPerMinute);
    rest %= TicksPerMinute;
    out += ':';
    AppendTwoDigits(out, rest / TicksPerSecond);
    rest %= TicksPerSecond;
    if (rest != 0) {
        char digits[7];
        // Filling from the right keeps leading zeros: a remainder of 1,000 ticks becomes
        // "0001000".
        for (int i = 6; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        out += '.';
        out.append(digits, 7);
    }
    return out;
}

std::optional<std::int64_t> TimeExtensions::ParseSpan(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    std::size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++pos;

    // Days stand alone, or before "." ahead of the clock part; a first number before ":" is hours.
    auto first = ReadDigits(text, pos, 8);
    if (!first) return std::nullopt;
    std::uint64_t days = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
    if (pos == text.size()) {
        days = *first;
    } else {
        // After a day count the clock part is required: "1.02:03" is one day, two hours and three
        // minutes, but "1.02" is refused at the colon check.
        if (text[pos] == '.') {
            days = *first;
            ++pos;
            auto h = ReadDigits(text, pos, 2);
            if (!h) return std::nullopt;
            hours = *h;
        } else {
            if (*first > 99) return std::nullopt;
            hours = *first;
        }
        if (pos >= text.size() || text[pos] != ':') return std::nullopt;
        ++pos;
        auto m = ReadDigits(text, pos, 2);
        if (!m) return std::nullopt;
        minutes = *m;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            auto s = ReadDigits(text, pos, 2);
            if (!s) return std::nullopt;
            seconds = *s;
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                std::size_t n = 0;
                auto f = ReadDigits(text, pos, 7, &n);
                if (!f) return std::nullopt;
                fraction = *f;
                // Scales a short fraction to ticks: ".5" has one digit, so 5 is multiplied six
                // times to 5,000,000.
                for (; n < 7; ++n) fraction *= 10;
            }
        }
        if (pos != text.size()) return std::nullopt;
    }
    if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
    // More days than the range holds are refused before they are multiplied: 21,350,399 days and more
    // would wrap even an unsigned 64-bit number. Below that bound the sum stays under 2^64.
    if (days > static_cast<std::uint64_t>(MaxSpan) / TicksPerDay) return std::nullopt;
    const std::uint64_t mag = days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute +
                              seconds * TicksPerSecond + fraction;
    // The negative side reaches one tick further than the positive one.
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(MaxSpan) + 1 : static_cast<std::uint64_t>(MaxSpan);
    if (mag > limit) return std::nullopt;
    // Negating in unsigned form lets a magnitude of 2^63 become MinSpan without signed overflow.
    if (negative) return static_cast<std::int64_t>(~mag + 1);
    return static_cast<std::int64_t>(mag);
}

std::optional<std::int64_t> TimeExtensions::FromSeconds(double seconds) { return Interval(seconds, 1000.0); }
std::optional<std::int64_t> TimeExtensions::FromMinutes(double minutes) { return Interval(minutes, 60'000.0); }

std::int64_t TimeExtensions::Add(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // A sum overflows only when both signs agree, so the sign of b tells which end was passed.
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? MaxSpan : MinSpan;
    return r;
}

std::int64_t TimeExtensions::Subtract(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // Here the signs differ: taking away a negative number overflows upward.
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? MaxSpan : MinSpan;
    return r;
}

std::int64_t TimeExtensions::UtcNowTicks() { return FromUnixMicros(engine::Clock().UtcNowMicros()); }

std::int64_t TimeExtensions::ToBinaryUtc(std::int64_t utcTicks) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(utcTicks) & kTicksMask) | kUtcBit);
}

std::int64_t TimeExtensions::ToBinaryUnspecified(std::int64_t ticks) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) & kTicksMask);
}

// The kind is not returned, so a caller cannot tell a UTC value from an unspecified one
// afterwards.
std::optional<std::int64_t> TimeExtensions::FromBinary(std::int64_t data) {
    const std::uint64_t bits = static_cast<std::uint64_t>(data);
    auto ticks = static_cast<std::int64_t>(bits & kTicksMask);
    // A local value carries UTC ticks, wrapped below zero for the first day.
    if (bits & kLocalBit) {
        // Restores the wrapped negative count, for example 2^62 - 1 to -1, which the range check
        // below then refuses.
        if (ticks > kTicksCeiling - TicksPerDay) ticks -= kTicksCeiling;
    }
    if (ticks < 0 || ticks > MaxDateTicks) return std::nullopt;
    return ticks;
}

std::string TimeExtensions::BinaryText(std::int64_t data) { return std::to_string(data); }

std::optional<std::int64_t> TimeExtensions::ParseBinaryText(std::string_view text) {
    // from_chars accepts a minus sign but no plus, so a leading plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Comparing the end pointer refuses trailing characters such as "12x"; unlike span parsing,
    // surrounding spaces are refused too.
    if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

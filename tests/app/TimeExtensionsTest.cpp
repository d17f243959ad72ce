/*
 * Checks the tick arithmetic for time spans and dates: text forms, conversion from seconds and
 * minutes, clamped sums, binary dates and UTC days. A tick is 100 ns, so a millisecond has 10,000.
 * Spans and dates are plain 64-bit integers, and parsers and conversions report unusable input
 * through an empty optional. The expected values follow .NET, whose stored texts and numbers have
 * to read back unchanged.
 */
#include "app/TimeExtensions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TE = TimeExtensions;

struct SpanCase {
    std::int64_t ticks;
    const char* text;
};

// Texts as a .NET program writes them with TimeSpan.ToString("c").
const SpanCase kSpans[] = {
    {0, "00:00:00"},
    {1, "00:00:00.0000001"},
    {-1, "-00:00:00.0000001"},
    {30 * TE::TicksPerMinute, "00:30:00"},
    {-90 * TE::TicksPerMinute, "-01:30:00"},
    {1 * TE::TicksPerDay + 2 * TE::TicksPerHour + 3 * TE::TicksPerMinute + 45'000'000, "1.02:03:04.5000000"},
    {TE::TicksPerDay - 1, "23:59:59.9999999"},
    {-(3 * TE::TicksPerDay + 250 * TE::TicksPerMillisecond), "-3.00:00:00.2500000"},
    {TE::MaxSpan, "10675199.02:48:05.4775807"},
    {TE::MinSpan, "-10675199.02:48:05.4775808"},
};

TEST(TimeExtensions, SpanTextRoundTripsKnownValues) {
    // Both directions are checked from the same row. The sign covers the whole span, the day part
    // is left out when zero, and a fraction is written with seven digits. 45,000,000 ticks are 4.5
    // s and appear as 04.5000000.
    for (const auto& c : kSpans) {
        EXPECT_EQ(TE::ToConstantText(c.ticks), c.text);
        EXPECT_EQ(TE::ParseSpan(c.text), c.ticks) << c.text;
    }
}

TEST(TimeExtensions, ParsesTheGeneralFormsAndRejectsTheRest) {
    // Fraction digits count from the left, so .5 is half a second, not five ticks.
    EXPECT_EQ(TE::ParseSpan("1.02:03:04.5"), TE::ParseSpan("1.02:03:04.5000000"));
    EXPECT_EQ(TE::ParseSpan(" 2:03 "), 2 * TE::TicksPerHour + 3 * TE::TicksPerMinute);
    // A number on its own means days, while two parts mean hours and minutes.
    EXPECT_EQ(TE::ParseSpan("5"), 5 * TE::TicksPerDay);
    EXPECT_EQ(TE::ParseSpan("-0:00:01"), -TE::TicksPerSecond);
    EXPECT_EQ(TE::ParseSpan("-0"), 0);
    // A fraction may have at most seven digits, and hours, minutes and seconds must stay below 24,
    // 60 and 60. 21,350,399 days exceed 2^64 ticks by about 18.4 hours, so a wrapped product would
    // pass for a small valid span. The range therefore has to be checked before multiplying.
    for (const char* bad : {"", " ", "-", "abc", "24:00:00", "00:60:00", "00:00:60", "1.2.3", "1:2:3:4",
                            "00:00:00.", "00:00:00.12345678", "10675199.02:48:05.4775808",
                            "-10675199.02:48:05.4775809", "123456789", "00:00:00x", "+00:00:01", "1.:00",
                            // Day counts past the range, around where 64-bit arithmetic wraps.
                            "10675200", "-10675200.00:00:00", "21350398.00:00:00", "21350399", "21350399.00:00:00",
                            "-21350399.00:00:01", "42700798.23:59:59", "99999999.23:59:59.9999999"})
        EXPECT_FALSE(TE::ParseSpan(bad).has_value()) << '"' << bad << '"';
}

TEST(TimeExtensions, SecondsAndMinutesRoundToWholeMilliseconds) {
    // As a float 0.02 is slightly below 0.02, so cutting would give 19 ms where rounding gives 20.
    EXPECT_EQ(TE::FromSeconds(0.02f), 20 * TE::TicksPerMillisecond);  // a physics step as a float
    EXPECT_EQ(TE::FromSeconds(0.00049), 0);
    EXPECT_EQ(TE::FromSeconds(-0.0006), -TE::TicksPerMillisecond);
    EXPECT_EQ(TE::FromMinutes(10), 10 * TE::TicksPerMinute);
    EXPECT_EQ(TE::FromMinutes(-1.5), -90 * TE::TicksPerSecond);
    // NaN and values beyond the tick range have no span, and the result is empty instead of
    // clamped.
    EXPECT_FALSE(TE::FromSeconds(std::nan("")).has_value());
    EXPECT_FALSE(TE::FromMinutes(1e300).has_value());
    EXPECT_FALSE(TE::FromSeconds(-1e300).has_value());
}

TEST(TimeExtensions, SpanArithmeticClampsAtTheEnds) {
    EXPECT_EQ(TE::Add(TE::MaxSpan, 1), TE::MaxSpan);
    EXPECT_EQ(TE::Add(TE::MinSpan, -1), TE::MinSpan);
    EXPECT_EQ(TE::Subtract(TE::MinSpan, 1), TE::MinSpan);
    // The true result is 2^63, one tick more than the largest span, so it is clamped.
    EXPECT_EQ(TE::Subtract(0, TE::MinSpan), TE::MaxSpan);
    EXPECT_EQ(TE::Add(5, -7), -2);
}

TEST(TimeExtensions, BinaryDatesMatchDotNet) {
    // new DateTime(2000, 1, 1, 0, 0, 0, DateTimeKind.Utc): Ticks and ToBinary().
    const std::int64_t y2k = 630'822'816'000'000'000;
    // The UTC kind is stored as bit 62, so the number is the ticks plus 4,611,686,018,427,387,904.
    // An unspecified kind adds no bits, and reading strips the flags.
    EXPECT_EQ(TE::ToBinaryUtc(y2k), 5'242'508'834'427'387'904);
    EXPECT_EQ(TE::ToBinaryUnspecified(y2k), y2k);
    EXPECT_EQ(TE::FromBinary(5'242'508'834'427'387'904), y2k);
    EXPECT_EQ(TE::FromBinary(y2k), y2k);
    // The same instant written by a local-kind DateTime (bit 63, UTC ticks inside).
    EXPECT_EQ(TE::FromBinary(-8'592'549'220'854'775'808), y2k);
    // Ticks beyond 9999-12-31 are no date.
    EXPECT_FALSE(TE::FromBinary(TE::ToBinaryUtc(TE::MaxDateTicks + 1)).has_value());
    EXPECT_EQ(TE::FromBinary(TE::ToBinaryUtc(TE::MaxDateTicks)), TE::MaxDateTicks);

    // Ticks start at year 1 and Unix time at 1970, which is 621,355,968,000,000,000 ticks later.
    // The microseconds times 10 are added to that.
    EXPECT_EQ(TE::FromUnixMicros(1'767'225'600'000'000), 639'028'224'000'000'000);  // 2026-01-01 UTC
    EXPECT_EQ(TE::ToUnixMicros(639'028'224'000'000'000), 1'767'225'600'000'000);
    EXPECT_EQ(TE::BinaryText(TE::ToBinaryUtc(639'028'224'000'000'000)), "5250714242427387904");
    EXPECT_EQ(TE::ParseBinaryText("-8592549220854775808"), -8'592'549'220'854'775'808);
    EXPECT_FALSE(TE::ParseBinaryText("").has_value());
    EXPECT_FALSE(TE::ParseBinaryText("12x").has_value());
    // Twenty nines do not fit into 64 bits and are refused, not wrapped.
    EXPECT_FALSE(TE::ParseBinaryText("99999999999999999999").has_value());
}

TEST(TimeExtensions, UtcDayChangesAtMidnightUtc) {
    const std::int64_t midnight = 639'028'224'000'000'000;
    // A single tick before midnight still belongs to the previous day.
    EXPECT_EQ(TE::UtcDay(midnight - 1) + 1, TE::UtcDay(midnight));
    EXPECT_EQ(TE::UtcDay(midnight), TE::UtcDay(midnight + TE::TicksPerDay - 1));
}

}  // namespace

/*
 * Tests the frame byte helpers: hex byte parsing and formatting, reading the bytes of a packet
 * line, signed and unsigned field readers set against the general little-endian reader, and
 * conversions between Unix times, civil dates and their text. FrameBytes counts its bytes from 1.
 * The unsigned readers throw OverflowError, caught as ScanError, for values above their signed
 * type's maximum.
 */
#include "ingest/frame_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orvex {
namespace {

// Stores the values at consecutive indices from a, so bytesAt(5, {0xFF, 0x7F}) sets bytes 5 and 6.
FrameBytes bytesAt(int a, std::initializer_list<std::uint8_t> values) {
    FrameBytes b;
    for (const std::uint8_t v : values) b.set(a++, v);
    return b;
}

TEST(ParseHexByte, ReadsDigitsPrefixesAndAbsorbsBadInput) {
    // Parsing stops at the first character that is no hex digit ("1G" gives 1, "G1" gives 0),
    // takes 0x, &h and &H prefixes, ignores surrounding blanks, and gives 0 for empty text, a sign
    // or a value above 255 such as "100".
    const std::vector<std::pair<std::string, int>> cases = {
        {"ff", 255},  {"FF", 255}, {"1G", 1}, {"G1", 0}, {"", 0},   {"0x1A", 26}, {"&h1a", 26},
        {"&H1A", 26}, {"100", 0},  {" 5", 5}, {"5 ", 5}, {"0X", 0}, {"-1", 0},    {"00", 0}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseHexByte(text), expected) << "text \"" << text << "\"";
    }
}

TEST(HexByteText, TwoUpperCaseDigits) {
    EXPECT_EQ(hexByteText(10), "0A");
    EXPECT_EQ(hexByteText(255), "FF");
    EXPECT_EQ(hexByteText(0), "00");
}

TEST(ParseFrameBytes, TakesColumnsOfEachByteAndToleratesShortLines) {
    // Bytes 1 to 4 are written by hand and the loop adds bytes 5 to 32, each as a blank and two
    // digits.
    std::string line = "PACKET 02 11 22 1B";
    for (int i = 5; i <= 32; ++i)
        line.append(" ").append(hexByteText(static_cast<std::uint8_t>(i)));
    const FrameBytes b = parseFrameBytes(line);
    EXPECT_EQ(b.raw(1), 0x02);
    EXPECT_EQ(b.raw(4), 0x1B);
    EXPECT_EQ(b.raw(32), 32);
    // This line ends inside byte 3, whose single digit "2" still reads as 2; byte 4 has no text at
    // all and reads 0.
    const FrameBytes shortLine = parseFrameBytes("PACKET 02 11 2");
    EXPECT_EQ(shortLine.raw(1), 0x02);
    EXPECT_EQ(shortLine.raw(3), 0x02);  // one digit left
    EXPECT_EQ(shortLine.raw(4), 0);
}

TEST(FieldReaders, SignedWordsInBothByteOrders) {
    // The LE reader takes the low byte at the index and the high byte after it, so 00 80 gives
    // -32768; the BE reader takes them the other way round, so 01 00 gives 256.
    EXPECT_EQ(readInt16LE(bytesAt(5, {0xFF, 0xFF}), 5), -1);
    EXPECT_EQ(readInt16LE(bytesAt(5, {0x00, 0x80}), 5), -32768);
    EXPECT_EQ(readInt16LE(bytesAt(5, {0xFF, 0x7F}), 5), 32767);
    EXPECT_EQ(readInt16BE(bytesAt(17, {0x80, 0x00}), 17), -32768);
    EXPECT_EQ(readInt16BE(bytesAt(17, {0x01, 0x00}), 17), 256);
}

TEST(FieldReaders, UnsignedReadersRaiseOverflowAboveTheirSignedType) {
    // Values up to 0x7FFF or 0x7FFFFFFF pass; one more sets the top bit and throws.
    EXPECT_EQ(readUInt16LE(bytesAt(15, {0xFF, 0x7F}), 15), 32767);
    EXPECT_THROW(readUInt16LE(bytesAt(15, {0x00, 0x80}), 15), OverflowError);
    EXPECT_EQ(readUInt32LE(bytesAt(5, {0xFF, 0xFF, 0xFF, 0x7F}), 5), 2147483647);
    EXPECT_THROW(readUInt32LE(bytesAt(5, {0x00, 0x00, 0x00, 0x80}), 5), OverflowError);
    // The message must name the value that was refused, 2147483648.
    try {
        readUInt32LE(bytesAt(5, {0x00, 0x00, 0x00, 0x80}), 5);
    } catch (const ScanError& e) {  // the scans catch the common base
        EXPECT_NE(std::string(e.what()).find("2147483648"), std::string::npos);
    }
}

// The field readers assemble integers; the general reader sums doubles. Every 16-bit pair and a
// spread of 32-bit words must read alike, overflow included.
TEST(FieldReaders, EqualTheGeneralLittleEndianReader) {
    // All 65536 pairs: the general reader's signed result must equal both 16-bit readers, and its
    // unsigned result above 32767 must make readUInt16LE throw.
    for (unsigned w = 0; w <= 0xFFFF; ++w) {
        const auto lo = static_cast<std::uint8_t>(w & 0xFF);
        const auto hi = static_cast<std::uint8_t>(w >> 8);
        const std::uint8_t le[] = {lo, hi};
        const std::uint8_t be[] = {hi, lo};
        const FrameBytes b = bytesAt(9, {lo, hi});
        ASSERT_EQ(readInt16LE(b, 9), static_cast<float>(readLittleEndian(le, 1, 1, 2, false)));
        ASSERT_EQ(readInt16BE(b, 9), static_cast<float>(readLittleEndian(be, 1, 1, 2, false)));
        const double u = readLittleEndian(le, 1, 1, 2, true);
        if (u > 32767) {
            ASSERT_THROW(readUInt16LE(b, 9), OverflowError) << w;
        } else {
            ASSERT_EQ(readUInt16LE(b, 9), u) << w;
        }
    }
    // A linear congruential sequence gives 100000 repeatable 32-bit words. They are stored at
    // index 29, so they fill bytes 29 to 32, with the lowest byte first.
    std::uint32_t x = 12345;
    for (int n = 0; n < 100000; ++n) {
        x = x * 1664525u + 1013904223u;
        const std::uint8_t le[] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                                   static_cast<std::uint8_t>(x >> 16),
                                   static_cast<std::uint8_t>(x >> 24)};
        const FrameBytes b = bytesAt(29, {le[0], le[1], le[2], le[3]});
        const double u = readLittleEndian(le, 1, 1, 4, true);
        if (u > 2147483647.0) {
            ASSERT_THROW(readUInt32LE(b, 29), OverflowError) << x;
        } else {
            ASSERT_EQ(readUInt32LE(b, 29), u) << x;
        }
    }
}

TEST(ReadLittleEndian, OneByteIsUnsignedAndOnlyTheTopByteIsSigned) {
    const std::uint8_t one[] = {200};
    // A single byte is never sign-extended: 200 stays 200.
    EXPECT_EQ(readLittleEndian(one, 1, 1, 1, false), 200);
    // With more than one byte, only the most significant byte carries the sign. FF FF FF reads -1
    // when signed and 16777215 when unsigned. In 00 80 01 the 0x80 is a middle byte, so the result
    // is 0x018000.
    const std::uint8_t three[] = {0xFF, 0xFF, 0xFF};
    EXPECT_EQ(readLittleEndian(three, 1, 1, 3, false), -1);
    EXPECT_EQ(readLittleEndian(three, 1, 1, 3, true), 16777215);
    const std::uint8_t mid[] = {0x00, 0x80, 0x01};
    EXPECT_EQ(readLittleEndian(mid, 1, 1, 3, false), 0x018000);
    // From index 2 to the end, the bytes 80 01 read 0x0180.
    EXPECT_EQ(readLittleEndian(mid, 1, 2, 0, false), 0x0180);  // last 0: the highest index
}

TEST(ReadLittleEndian, ReversedRangeWarnsOutsideIndexGivesZero) {
    const std::uint8_t buffer[] = {1, 2, 3, 4};
    std::vector<std::string> shown;
    const RangeWarningHook hook = [&](const std::string& text) { shown.push_back(text); };
    // A start above the end or a negative start calls the hook and returns -1.
    EXPECT_EQ(readLittleEndian(buffer, 1, 3, 2, true, hook), -1);
    EXPECT_EQ(readLittleEndian(buffer, 1, -1, 2, true, hook), -1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Start record can not be greater then End record...!");
    // Indices outside the buffer give 0 without calling the hook, as the count still at two shows.
    EXPECT_EQ(readLittleEndian(buffer, 1, 0, 2, true, hook), 0);  // index 0 is outside 1..4
    EXPECT_EQ(readLittleEndian(buffer, 1, 3, 9, true, hook), 0);
    EXPECT_EQ(shown.size(), 2u);
}

TEST(UnixSecondsToDate, RoundsHalfToEvenAndKeepsTheSigned32BitRange) {
    // Halves round to even (2.5 gives 2, 3.5 gives 4), and -1 falls on the previous day. Seconds
    // outside the signed 32-bit range give the zero date, 30.12.1899.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "01.01.1970 00:00:00"},
        {2147483647, "19.01.2038 03:14:07"},
        {2147483648.0, "30.12.1899 00:00:00"},
        {2.5, "01.01.1970 00:00:02"},
        {3.5, "01.01.1970 00:00:04"},
        {-1, "31.12.1969 23:59:59"},
        {-2147483648.0, "13.12.1901 20:45:52"},
        {-2147483649.0, "30.12.1899 00:00:00"},
        {1331942400.4999, "17.03.2012 00:00:00"}};
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(frameTimeText(unixSecondsToDate(seconds)), text) << seconds;
    }
}

// The integer conversion of receive times against the one through doubles it replaces: the
// halves either way of zero and of the 32-bit limits, and random times of several magnitudes.
TEST(UnixMillisecondsToDate, EqualsTheConversionThroughDoubles) {
    // Halves on both sides of zero, of the 32-bit second limits and at the int64 extremes, which a
    // double cannot hold exactly; both conversions must still agree.
    std::vector<std::int64_t> ms = {0,
                                    499,
                                    500,
                                    501,
                                    1500,
                                    2500,
                                    -499,
                                    -500,
                                    -501,
                                    -1500,
                                    -2500,
                                    999,
                                    -999,
                                    1000,
                                    -1000,
                                    1331942400500LL,
                                    1331942401500LL,
                                    1331942400499LL,
                                    2147483647499LL,
                                    2147483647500LL,
                                    2147483648000LL,
                                    -2147483648500LL,
                                    -2147483648499LL,
                                    -2147483649000LL,
                                    INT64_MAX,
                                    INT64_MIN,
                                    999'999'999'999'999'500LL};
    std::mt19937_64 random(7);
    // Random times at three magnitudes up to 4e15 ms. Each one is paired with a time cut to whole
    // seconds toward zero and moved 500 ms up.
    for (const std::int64_t scale : {1000LL, 10'000'000'000'000LL, 4'000'000'000'000'000LL}) {
        std::uniform_int_distribution<std::int64_t> pick(-scale, scale);
        for (int n = 0; n < 20000; ++n) {
            const std::int64_t t = pick(random);
            ms.push_back(t);
            ms.push_back(t - t % 1000 + 500);  // a half exactly
        }
    }
    for (const std::int64_t t : ms) {
        EXPECT_EQ(unixMillisecondsToDate(t), unixSecondsToDate(static_cast<double>(t) / 1000)) << t;
    }
}

TEST(CivilDates, ValidatesMonthLengthsAndLeapYears) {
    // Leap years follow the Gregorian rule: 2000 and 2012 are leap years, 1900 is not. Month 13,
    // hour 24 and day 0 are refused.
    EXPECT_TRUE(isValidCivil(2012, 2, 29, 23, 59, 59));
    EXPECT_FALSE(isValidCivil(2013, 2, 29, 0, 0, 0));
    EXPECT_FALSE(isValidCivil(1900, 2, 29, 0, 0, 0));
    EXPECT_TRUE(isValidCivil(2000, 2, 29, 0, 0, 0));
    EXPECT_FALSE(isValidCivil(2012, 4, 31, 0, 0, 0));
    EXPECT_FALSE(isValidCivil(2012, 13, 1, 0, 0, 0));
    EXPECT_FALSE(isValidCivil(2012, 1, 1, 24, 0, 0));
    EXPECT_FALSE(isValidCivil(2012, 1, 0, 0, 0, 0));
    // Seconds count from the Unix epoch, and 30.12.1899 midnight matches kZeroDate.
    EXPECT_EQ(civilToSeconds(1970, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(civilToSeconds(1899, 12, 30, 0, 0, 0), kZeroDate.seconds);
}

}  // namespace
}  // namespace orvex

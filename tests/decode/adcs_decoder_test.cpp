/*
 * Checks the ADCS housekeeping, ADCS sensor and sun sensor decoders by putting bytes at numbered
 * frame positions and comparing each converted parameter with an expected text or number.
 * expectTexts takes rows of parameter index, byte overrides and expected text, plus the decimal
 * separator used for formatting. Bytes that are not set are zero, so a row with no overrides
 * checks a conversion's zero reading. Counters must throw OverflowError once their top byte has
 * bit 7 set.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "decode/decoder_test_support.h"
#include "decode/packet_decoder.h"

namespace orvex {
namespace {

using test::Bytes;
using test::expectTexts;
using test::frameWith;
using test::TextRow;

TEST(AdcsHousekeepingDecoderTest, ValueTexts) {
    // The nonzero rows for 135 rise by 125/128 per count, and 128 gives 75, yet the empty row
    // gives "0", so a zero reading is handled apart from the linear formula. 162 reads bytes 10–11
    // low byte first, so 0x05,0xA0 prints as 0xA005.
    expectTexts(adcsHousekeepingDecoder(),
                {
                    {135, {}, "0"},
                    {135, {{17, 1}}, "-49.0234375"},
                    {135, {{17, 128}}, "75"},
                    {135, {{17, 255}}, "199.0234375"},
                    {136, {}, "-3.0368"},
                    {136, {{16, 100}}, "54.3832"},
                    {162, {{10, 0x05}, {11, 0xA0}}, "0xA005"},
                    {163, {{9, 0x0A}}, "0x0A"},
                    {164, {{5, 0x10}, {6, 0x27}}, "10000"},
                    {165, {{15, 0xC8}}, "200"},
                },
                '.');
}

TEST(AdcsHousekeepingDecoderTest, BoardTemperatureOfZeroReadingIsWhole) {
    // A zero reading yields Value::whole rather than a real, which is why its text has no
    // fractional part.
    EXPECT_EQ(convertParameter(adcsHousekeepingDecoder(), 135, FrameBytes{}), Value::whole(0));
}

TEST(AdcsSensorsDecoderTest, WordsAndFieldConversions) {
    // 133, 137 and 139 read their two bytes low byte first (0x12,0x34 at 9–10 gives 0x3412 =
    // 13330), while 141–146 read high byte first. 144 adds its signed word times 0.8069 to 3120,
    // so 0xFFFF (−1) gives 3119.1931 and 0x03E8 (1000) gives 3926.9.
    expectTexts(adcsSensorsDecoder(),
                {
                    {133, {{5, 0x34}, {6, 0x12}}, "4660"},
                    {133, {{5, 0xFF}, {6, 0xFF}}, "-1"},
                    {133, {{5, 0x00}, {6, 0x80}}, "-32768"},
                    {137, {{9, 0x12}, {10, 0x34}}, "13330"},
                    {139, {{13, 0xFE}, {14, 0xFF}}, "-2"},
                    {141, {{19, 0x12}, {20, 0x34}}, "4660"},
                    {142, {{21, 0x80}, {22, 0x00}}, "-32768"},
                    {143, {{17, 0x00}, {18, 0x05}}, "5"},
                    {144, {}, "3120"},
                    {144, {{25, 0xFF}, {26, 0xFF}}, "3119.1931"},
                    {144, {{25, 0x03}, {26, 0xE8}}, "3926.9"},
                    {145, {}, "434"},
                    {145, {{27, 0xFF}, {28, 0xFF}}, "433.1984"},
                    {146, {}, "3035"},
                    {146, {{23, 0x00}, {24, 0x64}}, "3117.31"},
                },
                '.');
}

TEST(AdcsSensorsDecoderTest, GyroRates) {
    struct Row {
        ParameterIndex index;
        int firstByte;
        std::int16_t word;
        double expected;
    };
    const Row rows[] = {
        {134, 7, 0, -6869.776292},  {134, 7, 2188, 0.287466},   {138, 11, 2188, -98.038185},
        {140, 15, 2188, 47.126344}, {138, 11, 0, -6643.075933}, {140, 15, -1, -6406.669746},
    };
    for (const Row& row : rows) {
        // The signed test word is split into a low-byte-first pair starting at firstByte, so −1
        // becomes 0xFF,0xFF.
        const auto word = static_cast<std::uint16_t>(row.word);
        const FrameBytes frame =
            frameWith({{row.firstByte, static_cast<std::uint8_t>(word & 0xFF)},
                       {row.firstByte + 1, static_cast<std::uint8_t>(word >> 8)}});
        const Value value = convertParameter(adcsSensorsDecoder(), row.index, frame);
        // Gyro rates are reals with long fractions, so they are compared within 5e-7 instead of by
        // text.
        EXPECT_NEAR(value.asReal(), row.expected, 5e-7)
            << "index " << row.index << " word " << row.word;
    }
}

TEST(SunSensorsDecoderTest, ValueTexts) {
    // 195–198 share one conversion on different bytes: 0xC8 gives 1340.6897 and zero gives 0.2097.
    // 201 prints bytes 10–11 as hex, taking the high byte from byte 11.
    expectTexts(sunSensorsDecoder(),
                {
                    {193, {{15, 255}}, "1646.688"},
                    {194, {{13, 255}}, "1646.688"},
                    {195, {}, "0.2097"},
                    {195, {{11, 0xC8}}, "1340.6897"},
                    {196, {{12, 0xC8}}, "1340.6897"},
                    {197, {{14, 0xC8}}, "1340.6897"},
                    {198, {{16, 0xC8}}, "1340.6897"},
                    {201, {{10, 0x07}, {11, 0xC8}}, "0xC807"},
                    {202, {{9, 0x0A}}, "0x0A"},
                    {203, {{5, 0x10}, {6, 0x27}}, "10000"},
                },
                '.');
}

TEST(AdcsDecodersTest, CommaDecimalSeparator) {
    // The separator replaces only the decimal point, and the digits match the '.' rows above.
    expectTexts(adcsSensorsDecoder(), {{144, {{25, 0xFF}, {26, 0xFF}}, "3119,1931"}}, ',');
    expectTexts(sunSensorsDecoder(), {{195, {}, "0,2097"}}, ',');
}

TEST(AdcsDecodersTest, TimerCountersAboveSignedRangeOverflow) {
    // Only byte 8 is set, to 0x80. Both counters read it as their highest byte, so the value goes
    // past the signed 32-bit range and converting throws instead of returning a value.
    const FrameBytes frame = frameWith({{8, 0x80}});
    EXPECT_THROW(convertParameter(adcsHousekeepingDecoder(), 164, frame), OverflowError);
    EXPECT_THROW(convertParameter(sunSensorsDecoder(), 203, frame), OverflowError);
}

}  // namespace
}  // namespace orvex

/*
 * Checks the battery, power-bus and solar-array decoders by setting a few frame bytes and
 * comparing the text, or for polynomials the number, that each parameter converts to. Rows with no
 * bytes show what an all-zero frame gives, which is not always "0": offset conversions give values
 * such as "-19.52" or "-50". Whole-number words are read little-endian, so bytes 5 and 6 holding
 * 0x10 and 0x27 make 0x2710, that is 10000. A counter whose sign bit is set throws OverflowError
 * instead of printing a value.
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

// Hex words print the high byte first: byte 11 as 0xA0 and byte 10 as 0x05 give "0xA005", while a
// single byte keeps two digits, as "0x0A". The largest accepted four-byte counter, bytes 5 to 8 as
// FF FF FF 7F, prints 2147483647.
TEST(EpsBatteryDecoderTest, ValueTexts) {
    expectTexts(epsBatteryDecoder(),
                {
                    {33, {{11, 0xDC}}, "3.8932"},
                    {34, {}, "0"},
                    {34, {{16, 1}}, "-48.9974"},
                    {35, {{14, 10}}, "29.481"},
                    {36, {}, "0"},
                    {37, {{13, 10}}, "28.263"},
                    {38, {}, "-19.52"},
                    {38, {{15, 2}}, "0"},
                    {41, {{10, 0x05}, {11, 0xA0}}, "0xA005"},
                    {41, {{10, 0x05}, {11, 0xDC}}, "0xDC05"},
                    {42, {{9, 0x0A}}, "0x0A"},
                    {43, {{5, 0x10}, {6, 0x27}}, "10000"},
                    {43, {{5, 0xFF}, {6, 0xFF}, {7, 0xFF}, {8, 0x7F}}, "2147483647"},
                },
                '.');
}

// Compared as numbers, not text, because the value comes from a polynomial. The tolerance widens
// to 5e-3 at raw 255 because 295.53 is given to only five significant digits. The raw value goes
// to byte 12, while index 36 gives "0" on a zero frame.
TEST(EpsBatteryDecoderTest, BatteryTemperaturePolynomial) {
    struct Row {
        std::uint8_t raw;
        double expected;
        double tolerance;
    };
    const Row rows[] = {
        {100, 2.469, 5e-4},
        {128, 11.709, 5e-4},
        {255, 295.53, 5e-3},
    };
    for (const Row& row : rows) {
        const Value value = convertParameter(epsBatteryDecoder(), 36, frameWith({{12, row.raw}}));
        ASSERT_EQ(value.type(), Value::Type::Real) << "raw " << int{row.raw};
        EXPECT_NEAR(value.asReal(), row.expected, row.tolerance) << "raw " << int{row.raw};
    }
}

// Small magnitudes print in exponent form, as "3E-06" for 65 on an empty frame. Indices 65, 66 and
// 69 read bytes 14, 15 and 13 but all give "1.770003" from 100. Byte 8 set to 1 makes the counter
// 0x01000000, that is 16777216.
TEST(EpsPowerBusDecoderTest, ValueTexts) {
    expectTexts(epsPowerBusDecoder(),
                {
                    {65, {}, "3E-06"},
                    {65, {{14, 100}}, "1.770003"},
                    {66, {{15, 100}}, "1.770003"},
                    {69, {{13, 100}}, "1.770003"},
                    {70, {}, "0.0006"},
                    {70, {{12, 100}}, "1.7706"},
                    {67, {{21, 10}}, "15.749"},
                    {68, {{20, 10}}, "7.1273"},
                    {71, {{17, 10}}, "4.3826"},
                    {72, {{16, 10}}, "4.4927"},
                    {73, {{18, 10}}, "14.335"},
                    {74, {{19, 10}}, "12.272"},
                    {75, {}, "-50"},
                    {75, {{22, 100}}, "52"},
                    {78, {{10, 0xFF}, {11, 0x01}}, "0x01FF"},
                    {79, {{9, 0xB7}}, "0xB7"},
                    {80, {{8, 0x01}}, "16777216"},
                },
                '.');
}

// Texts carry every digit the value needs and no trailing zeros, as "252.314453125" for raw 255
// and "282" for index 113.
TEST(EpsSolarArraysDecoderTest, ValueTexts) {
    expectTexts(epsSolarArraysDecoder(),
                {
                    {96, {{21, 100}}, "281.149"},
                    {98, {{19, 100}}, "282.203"},
                    {99, {{20, 100}}, "282.71"},
                    {102, {{23, 100}}, "282.903"},
                    {110, {{24, 100}}, "283.428"},
                    {113, {{22, 100}}, "282"},
                    {97, {{15, 100}}, "2.36"},
                    {104, {{17, 100}}, "2.36"},
                    {100, {{14, 100}}, "2.37"},
                    {109, {{18, 100}}, "2.37"},
                    {112, {{16, 100}}, "2.37"},
                    {114, {{13, 100}}, "2.37"},
                    {115, {{25, 100}}, "52"},
                    {101, {{26, 100}}, "52"},
                    {103, {{27, 100}}, "52"},
                    {111, {{28, 100}}, "52"},
                    {107, {{29, 100}}, "52"},
                    {108, {{30, 100}}, "52"},
                    {106, {}, "-50"},
                    {106, {{31, 128}}, "101.75"},
                    {106, {{31, 255}}, "252.314453125"},
                    {118, {{10, 0x05}, {11, 0xA0}}, "0xA005"},
                    {119, {{9, 0x0A}}, "0x0A"},
                    {120, {{5, 0x10}, {6, 0x27}}, "10000"},
                },
                '.');
}

// Only the decimal mark follows the separator; the digits are the same as with '.'.
TEST(EpsDecodersTest, CommaDecimalSeparator) {
    expectTexts(epsBatteryDecoder(), {{38, {}, "-19,52"}}, ',');
    expectTexts(epsPowerBusDecoder(), {{65, {{14, 100}}, "1,770003"}}, ',');
}

// Byte 8 is the top byte of the four-byte counter, so 0x80 there makes 0x80000000, one past
// 2147483647. Each of the three decoders must throw OverflowError for it.
TEST(EpsDecodersTest, TimerCountersAboveSignedRangeOverflow) {
    const FrameBytes frame = frameWith({{8, 0x80}});
    EXPECT_THROW(convertParameter(epsBatteryDecoder(), 43, frame), OverflowError);
    EXPECT_THROW(convertParameter(epsPowerBusDecoder(), 80, frame), OverflowError);
    EXPECT_THROW(convertParameter(epsSolarArraysDecoder(), 120, frame), OverflowError);
}

}  // namespace
}  // namespace orvex

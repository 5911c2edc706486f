/*
 * Checks the OBC status and error-counter decoders by setting frame bytes and comparing the text,
 * or for polynomials the number, that each parameter converts to. Flags read single bits or bit
 * fields and print a named text for each state. Words and counters are read little-endian and
 * throw OverflowError once the sign bit of their width is set. Rows without bytes show the
 * all-zero frame, which gives each flag its clear text but gives offsets such as -50 for the
 * converted values.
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

// Byte 9 as 0xA5 sets bits 7, 5, 2 and 0, so indices 305 to 312 each read a part of that one
// pattern. Index 314 reads only bit 6 of byte 10: 0x40 gives "TRUE_", while 0xBF, which is every
// other bit, gives "FALSE_".
TEST(ObcStatusDecoderTest, FlagTexts) {
    expectTexts(obcStatusDecoder(),
                {
                    {305, {{9, 0xA5}}, "OBC-2"},     {306, {{9, 0xA5}}, "COM-1"},
                    {307, {{9, 0xA5}}, "DEBUG"},     {308, {{9, 0xA5}}, "OFF"},
                    {309, {{9, 0xA5}}, "OFF"},       {310, {{9, 0xA5}}, "ON"},
                    {311, {{9, 0xA5}}, "OK"},        {312, {{9, 0xA5}}, "OVERCURR"},
                    {313, {{10, 0x80}}, "OVERCURR"}, {314, {{10, 0x40}}, "TRUE_"},
                    {314, {{10, 0xBF}}, "FALSE_"},   {320, {{10, 0x01}}, "TRUE_"},
                    {321, {{11, 0x80}}, "TRUE_"},    {322, {{11, 0x40}}, "ENABLED"},
                    {323, {{11, 0x20}}, "OK"},       {323, {{11, 0xDF}}, "LOW"},
                    {326, {{11, 0x04}}, "ON"},       {328, {{11, 0x01}}, "YES"},
                    {329, {{12, 0x80}}, "YES"},      {331, {{12, 0x20}}, "YES"},
                    {331, {{12, 0x1F}}, "NO"},
                },
                '.');
}

// A zero frame does not make every number zero: 339 and 340 give -50, and 343 gives a long
// negative value from its polynomial.
TEST(ObcStatusDecoderTest, ZeroFrameShowsEveryClearText) {
    const std::vector<TextRow> rows = {
        {305, {}, "OBC-1"},  {306, {}, "COM-1"},    {307, {}, "NORMAL"},
        {308, {}, "OFF"},    {311, {}, "OK"},       {313, {}, "OK"},
        {316, {}, "FALSE_"}, {321, {}, "FALSE_"},   {322, {}, "DISABLED"},
        {323, {}, "LOW"},    {325, {}, "DISABLED"}, {327, {}, "NO"},
        {330, {}, "NO"},     {337, {}, "0"},        {339, {}, "-50"},
        {340, {}, "-50"},    {342, {}, "0.0818"},   {343, {}, "-82.8914764123053"},
    };
    expectTexts(obcStatusDecoder(), rows, '.');
}

// Hex words keep four digits, as "0x000A". Byte 17 holds two nibbles: 334 takes the low one and
// 335 the high one, so 0x9F gives 15 and 9. Index 337 shows the low nibble of byte 18 as a number,
// except for 4, which prints as text. Indices 346 to 349 show their byte times 256, so 255 gives
// 65280.
TEST(ObcStatusDecoderTest, WordsNibblesAndConversions) {
    expectTexts(obcStatusDecoder(),
                {
                    {304, {{5, 0x10}, {6, 0x27}}, "10000"},
                    {304, {{5, 0xFF}, {6, 0xFF}, {7, 0xFF}, {8, 0x7F}}, "2147483647"},
                    {332, {{13, 0x34}, {14, 0x12}}, "0x1234"},
                    {332, {{13, 0x0A}}, "0x000A"},
                    {333, {{15, 0x05}}, "5"},
                    {333, {{15, 0xFF}, {16, 0x7F}}, "32767"},
                    {334, {{17, 0x9F}}, "15"},
                    {335, {{17, 0x9F}}, "9"},
                    {334, {{17, 0xF8}}, "8"},
                    {335, {{17, 0xF8}}, "15"},
                    {334, {{17, 0x18}}, "8"},
                    {335, {{17, 0x18}}, "1"},
                    {336, {{18, 0x34}}, "3"},
                    {337, {{18, 0x34}}, "4-th cy"},
                    {336, {{18, 0x35}}, "3"},
                    {337, {{18, 0x35}}, "5"},
                    {336, {{18, 0x04}}, "0"},
                    {337, {{18, 0x04}}, "4-th cy"},
                    {337, {{18, 0xFF}}, "15"},
                    {338, {{19, 200}}, "200"},
                    {339, {{20, 128}}, "75"},
                    {339, {{20, 255}}, "199.0234375"},
                    {340, {{21, 1}}, "-49.0234375"},
                    {341, {{22, 255}}, "4.53645"},
                    {342, {{23, 255}}, "4.5188"},
                    {344, {{25, 128}}, "1.25"},
                    {344, {{25, 255}}, "2.490234375"},
                    {345, {{26, 1}}, "0.009765625"},
                    {346, {{27, 255}}, "65280"},
                    {347, {{28, 1}}, "256"},
                    {348, {{29, 2}}, "512"},
                    {349, {{30, 128}}, "32768"},
                },
                '.');
}

// Both long real results keep all their digits; only the decimal mark changes.
TEST(ObcStatusDecoderTest, CommaDecimalSeparator) {
    expectTexts(obcStatusDecoder(),
                {
                    {339, {{20, 255}}, "199,0234375"},
                    {343, {}, "-82,8914764123053"},
                },
                ',');
}

// The same check as the battery temperature of the power decoders, here on byte 24 with other
// expected values. The tolerances again follow the digits given.
TEST(ObcStatusDecoderTest, BatteryTemperaturePolynomial) {
    struct Row {
        std::uint8_t raw;
        double expected;
        double tolerance;
    };
    const Row rows[] = {
        {100, 2.2544, 5e-5},
        {128, 10.653, 5e-4},
        {255, 188.80, 5e-3},
    };
    for (const Row& row : rows) {
        const Value value = convertParameter(obcStatusDecoder(), 343, frameWith({{24, row.raw}}));
        ASSERT_EQ(value.type(), Value::Type::Real) << "raw " << int{row.raw};
        EXPECT_NEAR(value.asReal(), row.expected, row.tolerance) << "raw " << int{row.raw};
    }
}

// 350 is bytes 5 and 6, 351 is bytes 7 and 8, and so on up to 363 at bytes 31 and 32, whose 0x01
// and 0x02 give 0x0201, that is 513. Byte 31 does not reach 362, whose pair is bytes 29 and 30.
TEST(ObcErrorCountersDecoderTest, CountersAreLittleEndianPairsFromByte5) {
    expectTexts(obcErrorCountersDecoder(),
                {
                    {350, {{5, 0xFF}, {6, 0x7F}}, "32767"},
                    {350, {{6, 0x01}}, "256"},
                    {351, {{7, 0x02}}, "2"},
                    {356, {{17, 0x10}, {18, 0x27}}, "10000"},
                    {362, {{29, 0x07}, {31, 0x09}}, "7"},
                    {363, {{31, 0x01}, {32, 0x02}}, "513"},
                },
                '.');
}

// Each counter overflows once its top byte reaches 0x80. That is 0x8000 for the 16-bit 333 and
// 350, and 0x80000000 for 304. For 363 it is 0xFFFF, which as a signed word would be negative.
TEST(ObcDecodersTest, CountersAboveTheirSignedRangeOverflow) {
    struct Row {
        const PacketFamily& decoder;
        ParameterIndex index;
        Bytes bytes;
    };
    const Row rows[] = {
        {obcStatusDecoder(), 333, {{16, 0x80}}},
        {obcStatusDecoder(), 304, {{8, 0x80}}},
        {obcErrorCountersDecoder(), 350, {{6, 0x80}}},
        {obcErrorCountersDecoder(), 363, {{31, 0xFF}, {32, 0xFF}}},
    };
    for (const Row& row : rows) {
        EXPECT_THROW(convertParameter(row.decoder, row.index, frameWith(row.bytes)), OverflowError)
            << "index " << row.index;
    }
}

}  // namespace
}  // namespace orvex

/*
 * Checks the Comm status decoder's counters and level conversions and the beacon text extraction,
 * on frames built by frameWith where unset bytes are zero.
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

TEST(CommStatusDecoderTest, ValueTexts) {
    // 288 and 289 read 32-bit counters low byte first at bytes 5–8 and 9–12, which is why the 0xFF
    // bytes at 5–8 do not affect 289. Below 230, 290 rises 4/7 per count from −131.428571428571 at
    // zero (100 gives −74.2857142857143); from 230 up the raw byte is shown. 291 is byte 14 minus
    // 64.
    expectTexts(commStatusDecoder(),
                {
                    {288, {{5, 0x10}, {6, 0x27}}, "10000"},
                    {288, {{5, 0xFF}, {6, 0xFF}, {7, 0xFF}, {8, 0x7F}}, "2147483647"},
                    {289, {{5, 0xFF}, {6, 0xFF}, {7, 0xFF}, {8, 0xFF}, {9, 0x01}}, "1"},
                    {290, {{13, 229}}, "-0.571428571428571"},
                    {290, {{13, 230}}, "230"},
                    {290, {{13, 255}}, "255"},
                    {290, {{13, 100}}, "-74.2857142857143"},
                    {290, {}, "-131.428571428571"},
                    {291, {}, "-64"},
                    {291, {{14, 64}}, "0"},
                    {291, {{14, 255}}, "191"},
                },
                '.');
}

TEST(CommStatusDecoderTest, CommaDecimalSeparator) {
    // Whole values such as 240 carry no separator at all.
    expectTexts(commStatusDecoder(),
                {{290, {{13, 100}}, "-74,2857142857143"}, {290, {{13, 240}}, "240"}}, ',');
}

TEST(CommStatusDecoderTest, PacketCountersAboveSignedRangeOverflow) {
    // 0x80 in the top byte of each counter puts it above the signed 32-bit range.
    EXPECT_THROW(convertParameter(commStatusDecoder(), 288, frameWith({{8, 0x80}})), OverflowError);
    EXPECT_THROW(convertParameter(commStatusDecoder(), 289, frameWith({{12, 0x80}})),
                 OverflowError);
}

TEST(BeaconTextTest, KeepsAllTwentyEightBytesFrom5To32) {
    const std::string texts[] = {
        "ORVEX-1 DE TEST BEACON 12345",
        std::string("A\0B\x80\xFF\x7F\x01 ", 8) + std::string(20, '\0'),
    };
    for (const std::string& text : texts) {
        // Bytes 1–4 are set to 0x07 so that a text starting before byte 5 would come out
        // different. The second text's NUL, high and control bytes and its 20 trailing NULs must
        // all come back unchanged.
        ASSERT_EQ(text.size(), 28u);
        FrameBytes frame;
        for (int n = 1; n <= 4; ++n) frame.set(n, 0x07);
        for (int i = 0; i < 28; ++i) {
            frame.set(5 + i, static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]));
        }
        EXPECT_EQ(beaconText(frame), text);
    }
}

}  // namespace
}  // namespace orvex

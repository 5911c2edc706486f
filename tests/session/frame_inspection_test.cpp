// The frame inspector's content: which bytes are marked for a parameter of every packet family,
// the walk through frames of the same packet, and what cannot be inspected.
#include "session/frame_inspection.h"

#include <gtest/gtest.h>

#include "session/open_log.h"
#include "session/session.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;

const long long kT0 = test::unixMs(2012, 3, 17, 10, 0, 0);

// Slot 1 is the clock reference; slots 2-10 hold one packet of each type and subtype one second
// apart, each with bytes 9, 11 and 17 set; slot 11 is a second 02/19 packet.
class FrameInspectionTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    Session session;

    void SetUp() override {
        std::vector<std::string> lines = {test::referenceLine(kT0, 2012, 3, 17, 10, 0, 0)};
        const std::pair<int, int> packets[] = {{0x01, 0x19}, {0x01, 0x1A}, {0x02, 0x19},
                                               {0x02, 0x1A}, {0x02, 0x1B}, {0x03, 0x19},
                                               {0x04, 0x19}, {0x04, 0x1A}, {0x04, 0x1B}};
        long long t = kT0;
        // t is advanced before each use, so slot 2 is received at kT0 + 1000 and slot 4 at kT0 +
        // 3000.
        for (const auto& [type, subtype] : packets) {  // slots 2..10
            lines.push_back(packetLine(static_cast<std::uint8_t>(type),
                                       static_cast<std::uint8_t>(subtype), t += 1000,
                                       {{9, 0xA5}, {11, 0xE5}, {17, 0x3C}}));
        }
        lines.push_back(packetLine(0x02, 0x19, t += 1000, {{11, 0x10}}));  // slot 11
        ASSERT_TRUE(openLog(session, dir.writeLog("all.log", lines)).ok);
    }
};

struct Marked {
    ParameterIndex index;
    std::size_t slot;
    std::vector<std::pair<int, std::uint8_t>> bits;  // byte, bits read
};

// Each case names a parameter, the slot of its packet, and the bits it reads per byte; every byte
// not listed must show no bits read.
TEST_F(FrameInspectionTest, MarksTheBytesEachFamilysParameterReads) {
    const std::vector<Marked> cases = {
        {305, 2, {{9, 0x80}}},                                      // OBC status: one flag bit
        {334, 2, {{17, 0x0F}}},                                     // OBC status: low nibble
        {351, 3, {{7, 0xFF}, {8, 0xFF}}},                           // OBC error counters
        {33, 4, {{11, 0xFF}}},                                      // EPS battery
        {70, 5, {{12, 0xFF}}},                                      // EPS power bus
        {97, 6, {{15, 0xFF}}},                                      // EPS solar arrays
        {289, 7, {{9, 0xFF}, {10, 0xFF}, {11, 0xFF}, {12, 0xFF}}},  // comm
        {135, 8, {{17, 0xFF}}},                                     // ADCS housekeeping
        {144, 9, {{25, 0xFF}, {26, 0xFF}}},                         // ADCS sensors
        {195, 10, {{11, 0xFF}}},                                    // sun sensors
    };
    for (const Marked& c : cases) {
        FrameInspection in;
        ASSERT_EQ(inspectFrame(session, c.index, c.slot, in), "") << c.index;
        // One extra element, so byte numbers index the array directly and element 0 stays 0.
        std::array<std::uint8_t, FrameBytes::kCount + 1> expected{};
        for (const auto& [byte, bits] : c.bits) expected[static_cast<std::size_t>(byte)] = bits;
        EXPECT_EQ(in.readBits, expected) << "index " << c.index;
        const std::string text = inspectionText(in);
        for (const auto& [byte, bits] : c.bits) {
            // The text must show each read byte as its hex value in brackets.
            EXPECT_NE(
                text.find(std::string("[").append(hexByteText(in.bytes.raw(byte))).append("]")),
                std::string::npos)
                << text;
        }
        // The raw line must be the same length for every packet built here.
        EXPECT_EQ(in.rawLine.size(), 157u);
    }
}

TEST_F(FrameInspectionTest, ShowsTheConversionValueAndPacket) {
    FrameInspection in;
    ASSERT_EQ(inspectFrame(session, 33, 4, in), "");
    // Slot 4 is the first 02/19 frame; byte 11 is 0xE5 = 229, and 229 × 0.018 − 0.0668 = 4.0552.
    EXPECT_EQ(in.conversion, "byte 11 = 0xE5 = 229; 229 \u00D7 0.018 \u2212 0.0668 = 4.0552");
    EXPECT_EQ(in.valueText, "4.0552");
    // The inspected value at two decimals, not slot 11's later value, which would be 0.2212.
    EXPECT_EQ(in.currentValueText, "4.06");
    EXPECT_EQ(in.packet, "02/19 decodeEpsBattery, kind 21");
    // The third packet, three seconds after the reference at 10:00:00.
    EXPECT_EQ(in.frameTime, "17.03.2012 10:00:03");
    EXPECT_EQ(in.reads, "byte 11");
}

TEST_F(FrameInspectionTest, WalksFramesOfTheSamePacket) {
    // Only slots 4 and 11 are 02/19 frames; 0 means there is no further frame in that direction.
    EXPECT_EQ(neighbourFrame(session, 33, 4, 1), 11u);
    EXPECT_EQ(neighbourFrame(session, 33, 11, -1), 4u);
    EXPECT_EQ(neighbourFrame(session, 33, 11, 1), 0u);
    EXPECT_EQ(neighbourFrame(session, 33, 4, -1), 0u);
    EXPECT_EQ(lastFrameOf(session, 33), 11u);
    // 01/19 appears only at slot 2.
    EXPECT_EQ(lastFrameOf(session, 305), 2u);
}

TEST_F(FrameInspectionTest, RefusesWhatCannotBeInspected) {
    FrameInspection in;
    EXPECT_EQ(inspectFrame(session, 237, 4, in), "no parameter has the index 237");
    // The log holds 11 frames counting from 1, so both 12 and 0 are out of range.
    EXPECT_EQ(inspectFrame(session, 33, 12, in), "no frame 12 (the log holds 11)");
    EXPECT_EQ(inspectFrame(session, 33, 0, in), "no frame 0 (the log holds 11)");
    // Slot 2 is 01/19, not the packet parameter 33 is read from.
    EXPECT_EQ(inspectFrame(session, 33, 2, in),
              "frame 2 is not a 02/19 frame, which parameter 33 needs");
}

}  // namespace
}  // namespace orvex

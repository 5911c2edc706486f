/*
 * Tests clockReferenceScan, which walks the stored frame lines for clock reference frames, lists
 * each one as a time-frame line and sets the session's clock offset from the last one read.
 * storeOf builds only what the scan reads, leaving the window model untouched. The cases cover the
 * sign of the offset, half-second receive times, a scan that stops at an unusable frame but keeps
 * what it built, and reading the receive time from a line.
 */
#include <gtest/gtest.h>

#include "decode/decode_log.h"
#include "ingest/clock_reference.h"
#include "ingest/frame_bytes.h"
#include "session/line_list.h"
#include "session/parameter_selection.h"
#include "session/session.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::referenceLine;
using test::unixMs;

// A session whose store holds the lines as loaded frame lines, with the table and scans the
// decode pass leaves (the model untouched): what the time-frame selection reads.
Session storeOf(const std::vector<std::string>& lines) {
    Session s;
    // Every line is appended with the same fixed date.
    for (const std::string& l : lines) s.frames.append(l, unixSecondsToDate(1325376000));
    DecodedLog log = decodeLog(s.frames, 0);
    s.table = std::move(log.table);
    // The table is moved out of the decoded log before the rest of the log moves into scans.
    s.scans = std::move(log);
    return s;
}

TEST(ClockReferenceScan, ListsEveryReferenceFrameAndKeepsTheLastOffset) {
    const long long t = unixMs(2012, 3, 17, 10, 0, 0);
    Session s = storeOf({referenceLine(t, 2012, 3, 17, 10, 0, 5, 2147483647, 1),
                         test::packetLine(0x02, 0x19, t + 1000),
                         referenceLine(t + 60000, 2012, 3, 17, 9, 59, 58, 7, 2)});
    // These seeded fields show what the scan resets: seriesLines is cleared and seriesCount
    // returns to nullopt, while timeFrameCount keeps its 5.
    s.model.seriesLines.push_back(1);
    s.model.seriesCount = 1;
    s.model.timeFrameCount = 5;
    clockReferenceScan(s);
    ASSERT_EQ(s.model.timeFrameLines.size(), 2u);
    EXPECT_EQ(lineText(s, s.model.timeFrameLines, 0),
              "1331978400000 UTC:   20120317100005 2147483647 RUN");
    EXPECT_EQ(lineText(s, s.model.timeFrameLines, 1), "1331978460000 UTC:   20120317095958 7 DOWN");
    // The last reference frame wins. Its on-board 09:59:58 against its receive time of 10:01:00
    // gives -62 seconds, whereas the first frame alone would have given +5.
    EXPECT_EQ(s.clockOffset, -62);  // the on-board clock behind the receive time
    EXPECT_TRUE(s.model.seriesLines.empty());
    EXPECT_EQ(s.model.seriesCount, std::nullopt);
    EXPECT_EQ(s.model.timeFrameCount, 5u);
}

TEST(ClockReferenceScan, NoReferenceFrameKeepsTheOffset) {
    Session s = storeOf({test::packetLine(0x02, 0x19, 1000)});
    s.clockOffset = 17;
    s.model.timeFrameLines.push_back(1);
    clockReferenceScan(s);
    EXPECT_TRUE(s.model.timeFrameLines.empty());
    EXPECT_EQ(s.clockOffset, 17);
}

// The offset is on-board time minus the rounded receive time: 10:00:00 - 10:00:00 = 0, then
// 10:00:00 - 10:00:02 = -2.
TEST(ClockReferenceScan, HalfSecondReceiveTimesRoundToEven) {
    // 10:00:00.5 rounds to 10:00:00 (even), 10:00:01.5 to 10:00:02.
    Session s = storeOf({referenceLine(unixMs(2012, 1, 1, 10, 0, 0, 500), 2012, 1, 1, 10, 0, 0)});
    clockReferenceScan(s);
    EXPECT_EQ(s.clockOffset, 0);
    s = storeOf({referenceLine(unixMs(2012, 1, 1, 10, 0, 1, 500), 2012, 1, 1, 10, 0, 0)});
    clockReferenceScan(s);
    EXPECT_EQ(s.clockOffset, -2);
}

// One way to spoil a reference frame: the label used in failure messages, the bytes overwritten on
// the base frame, and whether that frame's offset is already stored when the scan throws.
struct BadFrame {
    const char* name;
    test::ByteMap change;
    bool offsetSet;  // the timer counter is read after the offset
};

TEST(ClockReferenceScan, StopsAtAnUnusableFrameKeepingWhatItBuilt) {
    const long long t = unixMs(2009, 6, 30, 12, 0, 0);
    const std::vector<BadFrame> cases = {
        {"seconds byte 5A", {{12, 0x5A}}, false},   {"day 31 of June", {{9, 0x31}}, false},
        {"month 13", {{8, 0x13}}, false},           {"hour 24", {{10, 0x24}}, false},
        {"timer counter 2^31", {{16, 0x80}}, true},
    };
    for (const BadFrame& c : cases) {
        const std::string good = referenceLine(t, 2009, 6, 30, 12, 0, 10);
        // The base frame spells 2009-06-30 12:00:20 in BCD digits, so each case changes exactly
        // one field. When its offset is kept, it is 20 seconds.
        test::ByteMap bad{{1, 0},     {6, 0x20},  {7, 0x09},  {8, 0x06}, {9, 0x30},
                          {10, 0x12}, {11, 0x00}, {12, 0x20}, {17, 1}};
        for (const auto& [n, v] : c.change) bad[n] = v;
        Session s =
            storeOf({good, test::frameLine(bad, t), referenceLine(t, 2009, 6, 30, 12, 0, 40)});
        try {
            clockReferenceScan(s);
            ADD_FAILURE() << c.name << " did not stop the scan";
        } catch (const ScanError& e) {
            // The frame number is one-based, so 2 is the spoiled middle line.
            EXPECT_EQ(e.frame(), 2u) << c.name;
        }
        EXPECT_EQ(s.model.timeFrameLines.size(), 1u) << c.name;
        // The offset is 10 from the first good frame, or 20 when the spoiled frame's offset was
        // stored before its timer counter failed. The third frame, worth 40, is never reached.
        EXPECT_EQ(s.clockOffset, c.offsetSet ? 20 : 10) << c.name;
    }
}

TEST(ClockReferenceScan, ReceiveTimeThatIsNoNumberStopsTheScan) {
    std::string line = referenceLine(1000, 2012, 1, 1, 0, 0, 0);
    // Columns 144 to 156 hold the thirteen-digit receive time. A non-digit there throws
    // ClockReferenceError rather than ScanError.
    line.replace(144, 13, "12345678x0000");
    Session s = storeOf({line});
    EXPECT_THROW(clockReferenceScan(s), ClockReferenceError);
}

// The scan takes a line as a reference frame from the two zero characters alone. This line
// therefore counts even though its start makes isReferenceLine reject it.
TEST(ClockReferenceScan, AnyLineWithZeroZeroAtColumnsEightAndNineCounts) {
    std::string line = referenceLine(unixMs(2012, 1, 1, 0, 0, 0), 2012, 1, 1, 0, 0, 3);
    line.replace(0, 6, "BEACON");
    Session s = storeOf({line});
    clockReferenceScan(s);
    EXPECT_EQ(s.model.timeFrameLines.size(), 1u);
    EXPECT_EQ(s.clockOffset, 3);
    EXPECT_FALSE(isReferenceLine(line));
}

// Blanks, "inf" or a line too short for the columns give no number, and such a line's receive date
// is kZeroDate.
TEST(ReceiveTime, ReadsTheThirteenColumnsAsANumber) {
    EXPECT_EQ(receiveTimeNumber(test::packetLine(1, 0x19, 1331942400186)), 1331942400186.0);
    std::string line = test::packetLine(1, 0x19, 0);
    line.replace(144, 13, "             ");
    EXPECT_FALSE(receiveTimeNumber(line));
    line.replace(144, 13, "inf          ");
    EXPECT_FALSE(receiveTimeNumber(line));
    EXPECT_FALSE(receiveTimeNumber("PACKET 01"));
    EXPECT_EQ(receiveDate(line), kZeroDate);
}

}  // namespace
}  // namespace orvex

/*
 * Tests for openLog, which reads a telemetry log file into a Session. Each test writes lines into
 * a temporary directory, opens them, and checks the stored frames, time labels and numeric frame
 * times, the clock offset, the model's line lists and the load report. Reference lines set a clock
 * offset that shifts the times of the frames around them. The tests also check that a failed load
 * leaves the earlier session as it was. A separate suite checks the shares passed to the
 * reading-progress hook.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "session/line_list.h"
#include "session/open_log.h"
#include "session/session.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;
using test::referenceLine;
using test::unixMs;

// Base receive time in milliseconds, so kT0 + 10000 is ten seconds later; every line in these
// tests is placed relative to it.
const long long kT0 = unixMs(2012, 3, 17, 10, 0, 0);

// Frames are indexed from 1, as every test here reads indices 1 through count.
std::string frameTimeOf(const Session& s, std::size_t i) {
    return std::string(s.frames.timeLabel(i));
}

// Each test gets a fresh temporary directory and Session. load always writes pass.log, by default
// with CRLF line ends, so a second call overwrites the first file.
class LoaderTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    Session session;

    LoadResult load(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
        return openLog(session, dir.writeLog("pass.log", lines, eol));
    }
};

// Reference lines count as frames. The first says 10:00:40 at receive time 10:00:10, which is +30
// s, and the frame before it also takes that offset: 10:00:00 becomes 10:00:30. The second says
// 10:00:25 at 10:00:30, which is -5 s, so frame 5 at 10:00:40 reads 10:00:35 and the final offset
// is -5.
TEST_F(LoaderTest, FramesAheadOfTheFirstReferenceTakeItsOffset) {
    const LoadResult r = load({packetLine(0x02, 0x19, kT0),
                               referenceLine(kT0 + 10000, 2012, 3, 17, 10, 0, 40),  // +30 s
                               packetLine(0x02, 0x19, kT0 + 20000),
                               referenceLine(kT0 + 30000, 2012, 3, 17, 10, 0, 25),  // -5 s
                               packetLine(0x02, 0x19, kT0 + 40000)});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(session.frames.count(), 5u);
    EXPECT_EQ(frameTimeOf(session, 1), "17.03.2012 10:00:30");
    EXPECT_EQ(frameTimeOf(session, 2), "17.03.2012 10:00:40");
    EXPECT_EQ(frameTimeOf(session, 3), "17.03.2012 10:00:50");
    EXPECT_EQ(frameTimeOf(session, 4), "17.03.2012 10:00:25");
    EXPECT_EQ(frameTimeOf(session, 5), "17.03.2012 10:00:35");
    EXPECT_EQ(session.clockOffset, -5);
    EXPECT_EQ(session.model.timeFrameLines.size(), 2u);
    EXPECT_EQ(session.model.frameCount, 5u);
    EXPECT_EQ(session.logPath, (dir.path() / "pass.log").string());
    for (std::size_t i = 1; i <= 5; ++i) {  // the frame time as a number reads the same
        EXPECT_EQ(frameTimeText(session.frames.frameTime(i)), frameTimeOf(session, i)) << i;
    }
    // The stored line keeps the 157 raw characters and has " #" directly after them.
    EXPECT_EQ(session.frames.line(1).view().substr(157, 2), " #");
}

TEST_F(LoaderTest, LineEndsOfEveryKindAndEmptyLinesAreSkipped) {
    const std::string a = packetLine(0x01, 0x19, kT0);
    const std::string b = packetLine(0x01, 0x1A, kT0 + 1000);
    const std::string c = packetLine(0x03, 0x19, kT0 + 2000);
    // Each terminator is tried with a leading line end and an empty line between a and b; neither
    // adds a frame.
    for (const std::string eol : {"\r\n", "\r", "\n"}) {
        Session s;
        const std::string path = dir.writeFile("mixed.log", eol + a + eol + eol + b + eol + c);
        ASSERT_TRUE(openLog(s, path).ok);
        // The terminator's character code is printed so a failure shows which kind of line end
        // broke.
        ASSERT_EQ(s.frames.count(), 3u) << "line end " << int(eol.back());
        EXPECT_EQ(s.frames.line(2).view().substr(0, 157), b);
    }
    Session s;  // mixed terminators in one file, no final line end
    ASSERT_TRUE(openLog(s, dir.writeFile("m2.log", a + "\r\n" + b + "\n" + c)).ok);
    EXPECT_EQ(s.frames.count(), 3u);
}

// The expectations show that the label is the stored line from offset 159 on. A normal line puts
// the time there, a 160-character line shows its last raw character and " #" first, and a
// 156-character line loses the time's first character.
TEST_F(LoaderTest, ShortAndLongLinesKeepTheirTimeLabelRule) {
    const std::string normal = packetLine(0x02, 0x19, kT0);
    std::string longLine = normal + "XYZ";                           // 160 characters
    std::string shortLine = normal.substr(0, 144) + "133197840000";  // 156 characters
    ASSERT_TRUE(load({normal, longLine, shortLine}).ok);
    EXPECT_EQ(frameTimeOf(session, 1), "17.03.2012 10:00:00");
    EXPECT_EQ(frameTimeOf(session, 2), "Z #17.03.2012 10:00:00");
    // The 156-character line: " #" at 157-158, so the label lacks the time's first character.
    EXPECT_EQ(frameTimeOf(session, 3), frameTimeText(unixSecondsToDate(133197840)).substr(1));
    // The numeric frame time comes from the receive-time field, whatever the line's length: the
    // short line's field was replaced with 133197840000 ms, which is 133197840 s.
    for (std::size_t i = 1; i <= 3; ++i) {  // whatever the line's length
        EXPECT_EQ(session.frames.frameTime(i),
                  (i == 3 ? unixSecondsToDate(133197840) : unixSecondsToDate(kT0 / 1000)))
            << i;
    }
}

// A receive time of 0.5 s rounds down to 00, and 1.5 s rounds up to 02, both to the even second.
TEST_F(LoaderTest, HalfSecondReceiveTimeRoundsToEven) {
    ASSERT_TRUE(load({packetLine(1, 0x19, kT0 + 500), packetLine(1, 0x19, kT0 + 1500)}).ok);
    EXPECT_EQ(frameTimeOf(session, 1), "17.03.2012 10:00:00");
    EXPECT_EQ(frameTimeOf(session, 2), "17.03.2012 10:00:02");
}

// The receive-time field is overwritten with text. The frame is still stored, its label falls back
// to the date shown, and the warning carries the 1-based line number.
TEST_F(LoaderTest, LineWithoutReceiveTimeIsStoredAndReported) {
    std::string noTime = packetLine(0x02, 0x19, 0).substr(0, 144) + "not a number ";
    const LoadResult r = load({packetLine(0x02, 0x19, kT0), noTime});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(session.frames.count(), 2u);
    EXPECT_EQ(frameTimeOf(session, 2), "30.12.1899 00:00:00");
    EXPECT_EQ(r.report.unreadableReceiveTimes, 1u);
    ASSERT_EQ(r.report.warnings.size(), 1u);
    EXPECT_EQ(r.report.warnings[0].lineNumber, 2u);
    EXPECT_FALSE(describeWarnings(r.report).empty());
}

TEST_F(LoaderTest, UnusableReferenceFrameGivesNoOffsetAndTheLoadGoesOn) {
    std::string bad = referenceLine(kT0 + 1000, 2012, 3, 17, 10, 0, 0);
    bad.replace(40, 2, "5A");  // the seconds byte (byte 12, columns 41-42) is not BCD
    const LoadResult r =
        load({referenceLine(kT0, 2012, 3, 17, 10, 0, 7), bad, packetLine(0x02, 0x19, kT0 + 2000)});
    ASSERT_TRUE(r.ok);
    // The bad frame is counted but does not fail the load, and frame 3 at 10:00:02 keeps the +7 s.
    EXPECT_EQ(r.report.badReferenceFrames, 1u);
    EXPECT_EQ(frameTimeOf(session, 3), "17.03.2012 10:00:09");  // offset of the first still holds
    // The decode-all pass's own scan stops at the bad frame, as the time-frame list shows.
    EXPECT_EQ(session.model.timeFrameLines.size(), 1u);
}

TEST_F(LoaderTest, LineWithZeroZeroButNoPacketPrefixCausesNoRescanWhileLoading) {
    std::string odd = referenceLine(kT0 + 1000, 2012, 3, 17, 10, 0, 31);  // +30 s
    // Only the prefix changes, so the line still reads as a reference saying +30 s to the scan
    // that builds the model's list.
    odd.replace(0, 6, "packet");
    ASSERT_TRUE(
        load({referenceLine(kT0, 2012, 3, 17, 10, 0, 0), odd, packetLine(0x02, 0x19, kT0 + 2000)})
            .ok);
    // While loading, the line is not taken as a reference, so frame 3 keeps offset 0. The
    // session's final offset nevertheless comes out as 30.
    EXPECT_EQ(frameTimeOf(session, 3), "17.03.2012 10:00:02");
    EXPECT_EQ(session.model.timeFrameLines.size(), 2u);  // the decode-all scan lists it
    EXPECT_EQ(session.clockOffset, 30);
}

TEST_F(LoaderTest, WithoutReferenceLinesTheOffsetOfTheSessionStays) {
    session.clockOffset = 100;
    ASSERT_TRUE(load({packetLine(0x02, 0x19, kT0)}).ok);
    // The preset offset of 100 s is applied unchanged: 10:00:00 becomes 10:01:40.
    EXPECT_EQ(frameTimeOf(session, 1), "17.03.2012 10:01:40");
    EXPECT_TRUE(session.model.timeFrameLines.empty());
}

TEST_F(LoaderTest, SecondLoadReplacesTheFirst) {
    ASSERT_TRUE(
        load({packetLine(0x02, 0x19, kT0), test::beaconLine(kT0, "FIRST LOG BEACON TEXT HERE 1"),
              packetLine(0x02, 0x19, kT0 + 1000)})
            .ok);
    ASSERT_TRUE(
        openLog(session,
                dir.writeLog("second.log", {test::beaconLine(kT0, "SECOND LOG BEACON TEXT 22222")}))
            .ok);
    // Frames, table rows, model counts, beacon list and path all reflect only the second file.
    EXPECT_EQ(session.frames.count(), 1u);
    EXPECT_EQ(session.table.rowCount(), 1u);
    EXPECT_EQ(session.model.frameCount, 1u);
    ASSERT_EQ(session.model.beaconLines.size(), 1u);
    EXPECT_NE(lineText(session, session.model.beaconLines, 0).find("SECOND"), std::string::npos);
    EXPECT_NE(session.logPath.find("second.log"), std::string::npos);
}

TEST_F(LoaderTest, ManyMoreThanFiveThousandLinesLoadCompletely) {
    std::vector<std::string> lines;
    // 12000 lines, well past five thousand, with receive times one second apart.
    for (int i = 0; i < 12000; ++i) lines.push_back(packetLine(0x03, 0x19, kT0 + i * 1000LL));
    ASSERT_TRUE(load(lines).ok);
    EXPECT_EQ(session.frames.count(), 12000u);
    EXPECT_EQ(session.model.frameCount, 12000u);
}

// A load that cannot be done leaves everything as it was.
TEST_F(LoaderTest, FailedLoadsChangeNothing) {
    // The baseline load gives two frames and an offset of +4 s; path and line lists are
    // snapshotted to compare after each failure.
    ASSERT_TRUE(load({referenceLine(kT0, 2012, 3, 17, 10, 0, 4), packetLine(0x01, 0x1A, kT0)}).ok);
    const std::string path = session.logPath;
    const auto list1 = lineTexts(session, session.model.seriesLines);
    const auto list5 = lineTexts(session, session.model.timeFrameLines);
    const std::string unreadable = dir.writeFile("locked.log", "x");
    ::chmod(unreadable.c_str(), 0);
    struct Case {
        std::string path;
        std::string fragment;
    };
    // Missing files, directories and unreadable files fail with "Cannot open". Empty files and
    // files of bare line ends fail with "holds no telemetry frames".
    std::vector<Case> cases = {
        {(dir.path() / "missing.log").string(), "Cannot open"},
        {dir.path().string(), "Cannot open"},  // a directory
        {dir.writeFile("empty.log", ""), "holds no telemetry frames"},
        {dir.writeFile("blank.log", "\r\n\r\n\n\r"), "holds no telemetry frames"},
    };
    // A root user can read a file whose mode is 0, so that case is only checked for other users.
    if (::geteuid() != 0) cases.push_back({unreadable, "Cannot open"});
    for (const Case& c : cases) {
        const LoadResult r = openLog(session, c.path);
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
        EXPECT_EQ(session.logPath, path);
        EXPECT_EQ(session.logPath, path);
        EXPECT_EQ(session.model.frameCount, 2u);
        EXPECT_EQ(session.frames.count(), 2u);
        EXPECT_EQ(lineTexts(session, session.model.seriesLines), list1);
        EXPECT_EQ(lineTexts(session, session.model.timeFrameLines), list5);
        EXPECT_EQ(session.clockOffset, 4);
    }
}

}  // namespace
}  // namespace orvex

namespace orvex {
namespace {

TEST(LoaderProgress, ReadingReportsRisingSharesUpToTheWholeFile) {
    test::TempDir dir;
    // 40000 identical packet lines make the file large enough for at least one progress report.
    std::vector<std::string> lines(40000, packetLine(0x03, 0x19, kT0));
    const std::string path = dir.writeLog("big.log", lines);
    std::vector<double> shares;
    LoadHooks hooks;
    hooks.reading = [&](double share) { shares.push_back(share); };
    Session session;
    ASSERT_TRUE(openLog(session, path, hooks).ok);
    ASSERT_GE(shares.size(), 1u);  // 6.4 MB read, a report every 4 MB
    // The shares must never go down from one report to the next.
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GT(shares.front(), 0.0);
    EXPECT_LE(shares.back(), 1.0);
}

}  // namespace
}  // namespace orvex

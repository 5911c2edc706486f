/*
 * Checks how selectParameter scans a loaded log for one parameter index and fills the session's
 * WindowModel: the series lines and values, the current value, the counts, the chart title, the
 * frame scroll bar and the beacon lines, along with the kinds and texts of the session table's
 * rows. Each test starts from a fresh Session whose log is written to a temporary directory and
 * opened through the ScanTest fixture before any selection. The cases cover a selection with no
 * log loaded, a packet kind the log lacks, type texts in lower case, values without a unit, a scan
 * that sizes the scroll bar, a counter that overflows partway through the log and a beacon scan.
 */
#include "session/parameter_selection.h"

#include <gtest/gtest.h>

#include "session/line_list.h"
#include "session/open_log.h"
#include "session/session.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;
using test::unixMs;

// Base time in milliseconds that every line offsets, so a step of 1000 is one second: kT0 + 61000
// prints 10:01:01 where kT0 prints 10:00:00.
const long long kT0 = unixMs(2012, 3, 17, 10, 0, 0);

// Gives each test its own temporary directory and Session; an ASSERT inside load leaves only load,
// not the test, so a test goes on after a failed open with the failure already recorded.
class ScanTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    Session session;

    void load(const std::vector<std::string>& lines) {
        const LoadResult r = openLog(session, dir.writeLog("scan.log", lines));
        ASSERT_TRUE(r.ok) << r.error;
    }
};

// With no log loaded the selection leaves the model as it was: the scroll bar stays visible as set
// and seriesCount stays unset.
TEST_F(ScanTest, NothingHappensBeforeALogIsLoaded) {
    session.model.cubeFrameSelector.visible = true;
    selectParameter(session, 33);
    EXPECT_TRUE(session.model.cubeFrameSelector.visible);
    EXPECT_EQ(session.model.seriesCount, std::nullopt);
}

// Only the two lines built with 0x02, 0x19 give series lines; the 0x03 line fills row 2 as Comm,
// and the reference line leaves row 4 without a kind or a time.
TEST_F(ScanTest, SeriesLinesValuesCurrentValueAndTableRows) {
    load({packetLine(0x02, 0x19, kT0, {{11, 220}}), packetLine(0x03, 0x19, kT0 + 1000),
          packetLine(0x02, 0x19, kT0 + 61000, {{11, 0}}),
          test::referenceLine(kT0, 2012, 3, 17, 10, 0, 0)});
    selectParameter(session, 33);
    const WindowModel& c = session.model;
    ASSERT_EQ(c.seriesLines.size(), 2u);
    EXPECT_EQ(lineText(session, c.seriesLines, 0), "17.03.2012 10:00:00 UTC:   3.8932 V");
    EXPECT_EQ(lineText(session, c.seriesLines, 1), "17.03.2012 10:01:01 UTC:   -0.0668 V");
    EXPECT_EQ(lineTexts(session, c.seriesValues), (std::vector<std::string>{"3.8932", "-0.0668"}));
    // The current value is the last series value rounded to two decimals: -0.0668 becomes -0.07,
    // while the series lines keep four decimals.
    EXPECT_EQ(c.currentValues[33], "-0.07");
    EXPECT_EQ(c.seriesCount, 2u);
    EXPECT_EQ(c.timeFrameCount, 1u);
    EXPECT_EQ(session.table.kind(1), PacketKind::EpsBattery);
    EXPECT_EQ(session.table.kind(2), PacketKind::Comm);
    EXPECT_EQ(session.table.kind(4), PacketKind::None);
    EXPECT_EQ(session.rowTime(4), "");
    EXPECT_EQ(session.table.valueText(1, 41, '.'), "0xDC00");
    EXPECT_EQ(c.chartTitle, "Battery Voltage [V]");
}

// When the log holds no packet of the selected index's kind, the lists are emptied and the count
// becomes 0, but the stored current value stays and the chart title is still set.
TEST_F(ScanTest, AbsentPacketKindEmptiesTheListsAndKeepsTheCurrentValue) {
    load({packetLine(0x02, 0x19, kT0)});
    session.model.currentValues[290] = "earlier";
    selectParameter(session, 290);
    EXPECT_TRUE(session.model.seriesLines.empty());
    EXPECT_EQ(session.model.seriesCount, 0u);
    EXPECT_EQ(session.model.currentValues[290], "earlier");
    EXPECT_EQ(session.model.chartTitle, "RSSI Level [dBm]");
}

TEST_F(ScanTest, TypeTextsAreComparedExactlyInUpperCase) {
    std::string lower = packetLine(0x02, 0x1B, kT0);
    // Rewrites the two characters at offset 16 in lower case, so this line is not matched: row 1
    // gets no kind and only the second line is counted.
    lower.replace(16, 2, "1b");
    load({lower, packetLine(0x02, 0x1B, kT0 + 1000)});
    selectParameter(session, 97);
    EXPECT_EQ(session.model.seriesLines.size(), 1u);
    EXPECT_EQ(session.table.kind(1), PacketKind::None);
}

// Without a unit the line still ends with the blank that would come before it, so the text ends in
// "0x0A ".
TEST_F(ScanTest, UnitlessSeriesLinesEndWithABlank) {
    load({packetLine(0x02, 0x19, kT0, {{9, 0x0A}})});
    selectParameter(session, 42);
    ASSERT_EQ(session.model.seriesLines.size(), 1u);
    EXPECT_EQ(lineText(session, session.model.seriesLines, 0), "17.03.2012 10:00:00 UTC:   0x0A ");
    EXPECT_EQ(session.model.chartTitle, "HK1 Status");
}

TEST_F(ScanTest, SolarArrayScanShowsAndSizesTheScrollBar) {
    load({packetLine(0x02, 0x1B, kT0), packetLine(0x02, 0x1B, kT0 + 1000),
          packetLine(0x02, 0x1B, kT0 + 2000)});
    WindowModel& c = session.model;
    selectParameter(session, 120);  // shown on "EPS Battery", carried by the solar packet
    EXPECT_TRUE(c.cubeFrameSelector.visible);
    EXPECT_TRUE(c.cubeFramePositionVisible);
    // Three frames of the scanned kind give a maximum of 3, and the position starts at the first
    // of the three.
    EXPECT_EQ(c.cubeFrameSelector.maximum, 3);
    EXPECT_EQ(c.cubeFramePosition, (FramePosition{1, 3}));
    c.cubeFrameSelector.position = 3;
    // Index 3 runs no frame scan, so the scroll bar and its position text are hidden even though
    // the position was set just before.
    selectParameter(session, 3);  // no scan: only hides
    EXPECT_FALSE(c.cubeFrameSelector.visible);
    EXPECT_FALSE(c.cubeFramePositionVisible);
    EXPECT_EQ(c.chartTitle, "HK3 Timer Cntr.") << "an index without scan leaves the chart";
}

// Frames 1 and 2 give the counter 0x10 and 0x20; frame 3 sets the next byte to 0x80 and stops the
// scan with an OverflowError that names frame 3.
TEST_F(ScanTest, AUserSelectionThatOverflowsKeepsThePartialResultAndReportsTheFrame) {
    load({packetLine(0x01, 0x1A, kT0, {{5, 0x10}}), packetLine(0x01, 0x1A, kT0 + 1000, {{5, 0x20}}),
          packetLine(0x01, 0x1A, kT0 + 2000, {{6, 0x80}}), packetLine(0x01, 0x1A, kT0 + 3000)});
    // Selecting 33 first records a chart title, which lets the test check that the failed
    // selection leaves the title as it was.
    selectParameter(session, 33);
    const std::string chartBefore = session.model.chartTitle;
    try {
        selectParameter(session, 350);
        FAIL() << "the counter above 32767 must stop the scan";
    } catch (const OverflowError& e) {
        EXPECT_EQ(e.frame(), 3u);
    }
    const WindowModel& c = session.model;
    EXPECT_EQ(c.seriesLines.size(), 2u);
    EXPECT_EQ(c.seriesCount, std::nullopt);
    // The current value comes from the last frame scanned before the overflow: 0x20 is 32.
    EXPECT_EQ(c.currentValues[350], "32");
    EXPECT_EQ(c.chartTitle, chartBefore);
    EXPECT_EQ(session.table.valueText(3, 350, '.'), "");
    EXPECT_EQ(session.table.valueText(3, 351, '.'), "0");
}

TEST_F(ScanTest, BeaconScanListsTextsAndEmptiesTheSeries) {
    std::string text = "ORVEX-1 BAT 3.92V  T+12C OK ";
    // The NUL stays in the text: the line is 19 characters of time, 8 of " UTC:   " and all 28
    // text characters, 55 in total.
    text[27] = '\0';
    load({test::beaconLine(kT0, text), packetLine(0x07, 0x55, kT0 + 1000)});
    WindowModel& c = session.model;
    c.beaconLines.release();
    selectParameter(session, 33);
    // Index 1 runs the beacon scan after index 33's series scan: the series is emptied, the count
    // unset, and the chart keeps index 33's title.
    selectParameter(session, 1);
    EXPECT_TRUE(c.seriesLines.empty());
    EXPECT_EQ(c.seriesCount, std::nullopt);
    ASSERT_EQ(c.beaconLines.size(), 2u);
    EXPECT_EQ(lineText(session, c.beaconLines, 0), "17.03.2012 10:00:00 UTC:   " + text);
    EXPECT_EQ(lineText(session, c.beaconLines, 0).size(), 19u + 8u + 28u);
    EXPECT_EQ(c.chartTitle, "Battery Voltage [V]");
}

}  // namespace
}  // namespace orvex

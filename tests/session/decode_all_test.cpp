/*
 * Checks that the decode-all pass run by openLog leaves the same window model, clock offset and
 * decoded table as decoding each parameter index in turn by the literal scans.
 * expectSameAsIndexByIndex opens a log twice and resets the second session to the state the pass
 * starts from. It then runs the reference scans and compares every line list, count, selector
 * field, chart field and table cell. The other tests cover scans that stop part way, the chart
 * when the last index stops, progress reports, empty value boxes and the cube after a clamped
 * scroll position.
 */
#include "session/decode_all.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "decode/packet_decoder.h"
#include "scan_reference.h"
#include "session/line_list.h"
#include "session/open_log.h"
#include "session/parameter_selection.h"
#include "session/session.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;
using test::unixMs;

const long long kT0 = unixMs(2012, 3, 17, 10, 0, 0);

// Loads the log twice: once with the decode-all pass, once re-decoded index by index by the
// literal scans from the same state the pass started from.
void expectSameAsIndexByIndex(const std::string& path) {
    Session fused;
    ASSERT_TRUE(openLog(fused, path).ok);
    Session plain;
    ASSERT_TRUE(openLog(plain, path).ok);
    // frameCount is carried across the model reset, and table.reset(frames) clears the decoded
    // cells, so the reference scans start where the pass started.
    const auto frameCount = plain.model.frameCount;
    plain.model = WindowModel{};
    plain.model.frameCount = frameCount;
    plain.table.reset(plain.frames);
    test::decodeAllByScanning(plain);

    const WindowModel& a = fused.model;
    const WindowModel& b = plain.model;
    EXPECT_EQ(lineTexts(fused, a.seriesLines), lineTexts(plain, b.seriesLines));
    EXPECT_EQ(lineTexts(fused, a.seriesValues), lineTexts(plain, b.seriesValues));
    EXPECT_EQ(lineTexts(fused, a.beaconLines), lineTexts(plain, b.beaconLines));
    EXPECT_EQ(lineTexts(fused, a.timeFrameLines), lineTexts(plain, b.timeFrameLines));
    EXPECT_EQ(a.currentValues, b.currentValues);
    EXPECT_EQ(a.seriesCount, b.seriesCount);
    EXPECT_EQ(a.timeFrameCount, b.timeFrameCount);
    EXPECT_EQ(a.cubeFramePosition, b.cubeFramePosition);
    EXPECT_EQ(a.cubeFramePositionVisible, b.cubeFramePositionVisible);
    EXPECT_EQ(a.cubeFrameSelector.visible, b.cubeFrameSelector.visible);
    EXPECT_EQ(a.cubeFrameSelector.maximum, b.cubeFrameSelector.maximum);
    EXPECT_EQ(a.cubeFrameSelector.position, b.cubeFrameSelector.position);
    EXPECT_EQ(a.progress.maximum, b.progress.maximum);
    // Only the fused session's progress is required to be back at zero once the pass has ended.
    EXPECT_EQ(a.progress.value, 0);
    EXPECT_EQ(a.chartTitle, b.chartTitle);
    EXPECT_EQ(a.chart.values, b.chart.values);
    EXPECT_EQ(a.chart.labels, b.chart.labels);
    EXPECT_EQ(a.chart.automaticAxis, b.chart.automaticAxis);
    EXPECT_EQ(a.chart.categoriesPerLabel, b.chart.categoriesPerLabel);
    EXPECT_EQ(fused.clockOffset, plain.clockOffset);
    ASSERT_EQ(fused.table.rowCount(), plain.table.rowCount());
    for (std::size_t row = 1; row <= fused.table.rowCount(); ++row) {
        ASSERT_EQ(fused.table.kind(row), plain.table.kind(row)) << "row " << row;
        ASSERT_EQ(fused.rowTime(row), plain.rowTime(row)) << "row " << row;
        // Every table cell is compared, with '.' as the separator, for each index from 3 to
        // kLastIndex.
        for (ParameterIndex index = 3; index <= kLastIndex; ++index) {
            ASSERT_EQ(fused.table.valueText(row, index, '.'),
                      plain.table.valueText(row, index, '.'))
                << "row " << row << " index " << index;
        }
    }
}

TEST(DecodeAll, SameResultAsSelectingEveryIndexOnTheSampleLog) {
    const std::string sample = std::string(ORVEX_SAMPLES_DIR) + "/orvex1-sample.log";
    ASSERT_TRUE(std::filesystem::exists(sample)) << sample;
    expectSameAsIndexByIndex(sample);
}

TEST(DecodeAll, SameResultWhenScansStopPartWay) {
    test::TempDir dir;
    std::vector<std::string> lines;
    for (int i = 0; i < 6; ++i) {
        const long long t = kT0 + i * 7000LL;
        const std::uint8_t high = i == 3 ? 0x80 : 0x00;  // overflow in the fourth frame
        lines.push_back(packetLine(0x01, 0x1A, t, {{5, 1}, {32, high}, {14, high}}));
        lines.push_back(
            packetLine(0x02, 0x1B, t + 1000, {{8, high}, {19, static_cast<uint8_t>(40 * i)}}));
        lines.push_back(packetLine(0x01, 0x19, t + 2000, {{16, high}, {9, 0xA5}}));
        lines.push_back(packetLine(0x03, 0x19, t + 3000, {{12, high}, {13, 229}}));
        lines.push_back(test::referenceLine(t + 4000, 2012, 3, 17, 10, 0, i == 4 ? 99 : 1));
        lines.push_back(test::beaconLine(t + 5000, "BEACON " + std::to_string(i)));
    }
    expectSameAsIndexByIndex(dir.writeLog("errors.log", lines));
}

TEST(DecodeAll, WhenIndex363StopsTheChartShowsTheLastCompletedSelection) {
    test::TempDir dir;
    const std::string path = dir.writeLog(
        "last.log",
        {packetLine(0x01, 0x1A, kT0, {{31, 7}}), packetLine(0x01, 0x1A, kT0 + 1000, {{32, 0x90}})});
    Session s;
    ASSERT_TRUE(openLog(s, path).ok);
    EXPECT_EQ(s.model.chartTitle, "UART CAM Error Cntr.");
    // Byte 32 of 0x90 in the second frame stops index 363, so only the first frame's line is
    // listed, and byte 31 of 7 in the first frame supplies the current value.
    EXPECT_EQ(s.model.seriesLines.size(), 1u);  // 363's lines up to the failing frame
    EXPECT_EQ(s.model.seriesCount, std::nullopt);
    EXPECT_EQ(s.model.currentValues[363], "7");
    expectSameAsIndexByIndex(path);
}

TEST(DecodeAll, ProgressRunsToTheLastIndexAndBackToZero) {
    test::TempDir dir;
    Session s;
    std::vector<int> seen;
    // The callback records every progress report. The first is 1, the one before last is
    // kLastIndex, and the last is 0.
    s.model.progressChanged = [&](int v) { seen.push_back(v); };
    ASSERT_TRUE(openLog(s, dir.writeLog("p.log", {packetLine(0x02, 0x19, kT0)})).ok);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 1);
    EXPECT_EQ(seen[seen.size() - 2], kLastIndex);
    EXPECT_EQ(seen.back(), 0);
    EXPECT_EQ(s.model.progress.maximum, kLastIndex);
}

TEST(DecodeAll, ValueBoxesOfAbsentPacketsStayEmptyAfterTheFirstLoad) {
    test::TempDir dir;
    Session s;
    // Only one 0x02/0x19 frame is present. Byte 11 of 220 fills parameter 33 with "3.89", while
    // parameter 290 stays empty.
    ASSERT_TRUE(openLog(s, dir.writeLog("p.log", {packetLine(0x02, 0x19, kT0, {{11, 220}})})).ok);
    EXPECT_EQ(s.model.currentValues[33], "3.89");
    EXPECT_EQ(s.model.currentValues[290], "");
    EXPECT_EQ(s.model.chartTitle, "FILE SF/DR Error Cntr.");
    EXPECT_FALSE(s.model.cubeFrameSelector.visible);
}

// A lowered scroll maximum moves the position while the pass runs; the cube then shows the
// frame at the new position with all six faces decoded, not only the first solar parameter.
TEST(DecodeAll, ClampedScrollPositionRedrawsTheCubeFromTheCompleteRow) {
    test::TempDir dir;
    Session s;
    // The selector starts at maximum 50 and position 50. Loading three frames lowers the maximum
    // to 3, which clamps the position to 3.
    s.model.cubeFrameSelector.setMaximum(50);
    s.model.cubeFrameSelector.setPosition(50);
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) {
        lines.push_back(
            packetLine(0x02, 0x1B, kT0 + i * 60000LL,
                       {{19, 100}, {20, 100}, {21, 100}, {22, 100}, {23, 100}, {24, 100}}));
    }
    ASSERT_TRUE(openLog(s, dir.writeLog("cube.log", lines)).ok);
    EXPECT_EQ(s.model.cubeFrameSelector.position, 3);
    EXPECT_EQ(s.model.cubeFramePosition, (FramePosition{3, 3}));
    ASSERT_TRUE(s.model.cubePicture.hasTime);
    EXPECT_EQ(s.model.cubePicture.timeText, "2 10:02:00");
    // Raw 100 gives level 206 in the cube test. A red above 150 on every face shows that all six
    // solar parameters of the row were decoded.
    for (const Rgb& face : s.model.cubePicture.faces) EXPECT_GT(face.red, 150);
}

}  // namespace
}  // namespace orvex

/*
 * Checks that the decode-all pass run by loadLog leaves the session just as selecting every
 * parameter index one at a time would. The log is loaded twice; the second session keeps only
 * Text4 and Label1 from loading, is cleared and is decoded again with decodeAllByIndex. The two
 * sessions are then compared control by control and table cell by cell. Other cases cover a scan
 * stopping on the last index, the progress callback sequence, empty value boxes for absent packets
 * and a scroll position clamped during the pass.
 */
#include "decode/decode_all.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "decode/packet_decoder.h"
#include "decode/parameter_scan.h"
#include "decode/session.h"
#include "ingest/log_loader.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;
using test::unixMs;

const long long kT0 = unixMs(2012, 3, 17, 10, 0, 0);

// The pass as written: every index selected in turn, each scan error absorbed.
void decodeAllByIndex(Session& session) {
    // setProgress reports each index through progressChanged and finishes at 0, the same sequence
    // ProgressRunsToTheLastIndexAndBackToZero expects from the fused pass.
    session.controls.ProgressBar1.maximum = kLastIndex;
    for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
        session.controls.setProgress(index);
        try {
            selectParameter(session, index);
        } catch (const ScanError&) {
        }
    }
    session.controls.setProgress(0);
}

// Loads the log twice: once with the decode-all pass, once re-decoded index by index from the
// same state the pass started from.
void expectSameAsIndexByIndex(const std::string& path) {
    Session fused;
    ASSERT_TRUE(loadLog(fused, path).ok);
    Session plain;
    ASSERT_TRUE(loadLog(plain, path).ok);
    const std::string text4 = plain.controls.Text4;
    const std::string label1 = plain.controls.Label1;
    // Clearing the controls and resetting the table to the frame count puts the session back in
    // its state before the pass, keeping only the two controls set while loading.
    plain.controls = ControlModel{};
    plain.controls.Text4 = text4;
    plain.controls.Label1 = label1;
    plain.table.reset(plain.frames.count());
    decodeAllByIndex(plain);

    const ControlModel& a = fused.controls;
    const ControlModel& b = plain.controls;
    EXPECT_EQ(a.List1, b.List1);
    EXPECT_EQ(a.List3, b.List3);
    EXPECT_EQ(a.List4, b.List4);
    EXPECT_EQ(a.List5, b.List5);
    EXPECT_EQ(a.Text1, b.Text1);
    EXPECT_EQ(a.Label3, b.Label3);
    EXPECT_EQ(a.Label4, b.Label4);
    EXPECT_EQ(a.Label8, b.Label8);
    EXPECT_EQ(a.Label8Visible, b.Label8Visible);
    EXPECT_EQ(a.HScroll1.visible, b.HScroll1.visible);
    EXPECT_EQ(a.HScroll1.maximum, b.HScroll1.maximum);
    EXPECT_EQ(a.HScroll1.position, b.HScroll1.position);
    EXPECT_EQ(a.ProgressBar1.maximum, b.ProgressBar1.maximum);
    // The fused pass must leave the progress bar at 0.
    EXPECT_EQ(a.ProgressBar1.value, 0);
    EXPECT_EQ(a.Frame1, b.Frame1);
    EXPECT_EQ(a.MSChart1.values, b.MSChart1.values);
    EXPECT_EQ(a.MSChart1.labels, b.MSChart1.labels);
    EXPECT_EQ(a.MSChart1.automaticAxis, b.MSChart1.automaticAxis);
    EXPECT_EQ(a.MSChart1.categoriesPerLabel, b.MSChart1.categoriesPerLabel);
    EXPECT_EQ(fused.clockOffset, plain.clockOffset);
    ASSERT_EQ(fused.table.rowCount(), plain.table.rowCount());
    for (std::size_t row = 1; row <= fused.table.rowCount(); ++row) {
        ASSERT_EQ(fused.table.kind(row), plain.table.kind(row)) << "row " << row;
        ASSERT_EQ(fused.rowTime(row), plain.rowTime(row)) << "row " << row;
        // Indices 0–2 are skipped because CatalogueTest lists them as having no entry.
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
        // Each packet line takes high at some of its bytes, so the fourth round puts 0x80 into
        // several packet kinds at once, while byte 19 of the solar packet changes every round.
        lines.push_back(packetLine(0x01, 0x1A, t, {{5, 1}, {32, high}, {14, high}}));
        lines.push_back(
            packetLine(0x02, 0x1B, t + 1000, {{8, high}, {19, static_cast<uint8_t>(40 * i)}}));
        lines.push_back(packetLine(0x01, 0x19, t + 2000, {{16, high}, {9, 0xA5}}));
        lines.push_back(packetLine(0x03, 0x19, t + 3000, {{12, high}, {13, 229}}));
        // The fifth round's reference line gets 99 as its last field instead of 1.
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
    ASSERT_TRUE(loadLog(s, path).ok);
    // Frame1 keeps the caption of a selection that completed, not that of 363, whose caption is
    // "FILE SF/DR Error Cntr.".
    EXPECT_EQ(s.controls.Frame1, "UART CAM Error Cntr.");
    EXPECT_EQ(s.controls.List1.size(), 1u);  // 363's lines up to the failing frame
    EXPECT_EQ(s.controls.Label3, "");
    EXPECT_EQ(s.controls.Text1[363], "7");
    expectSameAsIndexByIndex(path);
}

TEST(DecodeAll, ProgressRunsToTheLastIndexAndBackToZero) {
    test::TempDir dir;
    Session s;
    std::vector<int> seen;
    s.controls.progressChanged = [&](int v) { seen.push_back(v); };
    ASSERT_TRUE(loadLog(s, dir.writeLog("p.log", {packetLine(0x02, 0x19, kT0)})).ok);
    ASSERT_FALSE(seen.empty());
    // The last reported value is 0 and the one before it is kLastIndex.
    EXPECT_EQ(seen.front(), 1);
    EXPECT_EQ(seen[seen.size() - 2], kLastIndex);
    EXPECT_EQ(seen.back(), 0);
    EXPECT_EQ(s.controls.ProgressBar1.maximum, kLastIndex);
}

TEST(DecodeAll, ValueBoxesOfAbsentPacketsStayEmptyAfterTheFirstLoad) {
    test::TempDir dir;
    Session s;
    ASSERT_TRUE(loadLog(s, dir.writeLog("p.log", {packetLine(0x02, 0x19, kT0, {{11, 220}})})).ok);
    // Only the battery packet is present, so 290's box stays empty. With no scan stopped, Frame1
    // ends on 363's caption.
    EXPECT_EQ(s.controls.Text1[33], "3.89");
    EXPECT_EQ(s.controls.Text1[290], "");
    EXPECT_EQ(s.controls.Frame1, "FILE SF/DR Error Cntr.");
    EXPECT_FALSE(s.controls.HScroll1.visible);
}

// A lowered scroll maximum moves the position while the pass runs; the cube then shows the
// frame at the new position with all six faces decoded, not only the first solar parameter.
TEST(DecodeAll, ClampedScrollPositionRedrawsTheCubeFromTheCompleteRow) {
    test::TempDir dir;
    Session s;
    // Maximum and position are set to 50 before loading, so the pass has to lower them to fit the
    // log.
    s.controls.HScroll1.setMaximum(50);
    s.controls.HScroll1.setPosition(50);
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) {
        lines.push_back(
            packetLine(0x02, 0x1B, kT0 + i * 60000LL,
                       {{19, 100}, {20, 100}, {21, 100}, {22, 100}, {23, 100}, {24, 100}}));
    }
    ASSERT_TRUE(loadLog(s, dir.writeLog("cube.log", lines)).ok);
    // With three frames the position is clamped to 3, shown as "#3/3".
    EXPECT_EQ(s.controls.HScroll1.position, 3);
    EXPECT_EQ(s.controls.Label8, "#3/3");
    ASSERT_TRUE(s.controls.Picture1.hasTime);
    EXPECT_EQ(s.controls.Picture1.timeText, "2 10:02:00");
    // All six faces come from bytes 19–24 at 100, so a red above 150 on every face shows the whole
    // row was decoded before drawing.
    for (const Rgb& face : s.controls.Picture1.faces) EXPECT_GT(face.red, 150);
}

}  // namespace
}  // namespace orvex

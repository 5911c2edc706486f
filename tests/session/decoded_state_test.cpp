// The decoded state a session keeps beside its frames (table, each scan's outcome, the beacon and
// time-frame rows) and what selection reads from it:
// - every way of opening a log (one log, several as one timeline, a folder, with duplicates kept)
//   leaves the state the whole pass gives over the session's frames;
// - selecting each index in turn after a load gives the lists, values, chart, cube and scan
//   error (text and frame) that the literal scan over the frames gives, and leaves the same table.
#include <gtest/gtest.h>

#include <random>

#include "decode/decode_log.h"
#include "scan_reference.h"
#include "session/archive.h"
#include "session/line_list.h"
#include "session/open_log.h"
#include "session/parameter_selection.h"
#include "session/session.h"
#include "simulate/line_damage.h"
#include "simulate/spacecraft.h"
#include "test_support.h"

namespace orvex {
namespace {

const long long kT0 = test::unixMs(2012, 3, 17, 10, 0, 0);

// A simulated log with a share of damaged lines.
std::vector<std::string> simulatedLines(std::uint64_t seed, int count, double malformed) {
    simulate::Spacecraft spacecraft(seed, test::unixMs(2012, 3, 17, 0, 0, 0));
    simulate::Random damage(seed * 7 + 1);
    std::vector<std::string> lines;
    std::string before;
    for (int n = 0; n < count; ++n) {
        std::string line = spacecraft.nextLine();
        if (damage.chance(malformed)) simulate::damageLine(line, before, damage);
        before += line + "\r\n";
        lines.push_back(line);
    }
    return lines;
}

// Packets whose counters overflow now and then (so scans stop part-way, every counter of the
// error-counter packet included), beacons, good and unusable clock references, cut lines.
std::vector<std::string> randomLines(unsigned seed, int count) {
    static constexpr std::uint8_t kPackets[][2] = {{1, 0x19}, {1, 0x1A}, {2, 0x19},
                                                   {2, 0x1A}, {2, 0x1B}, {3, 0x19},
                                                   {4, 0x19}, {4, 0x1A}, {4, 0x1B}};
    std::mt19937 random(seed);
    std::vector<std::string> lines;
    for (int n = 0; n < count; ++n) {
        const long long t = kT0 + n * 3000LL;
        switch (random() % 14) {
            case 0:
                lines.push_back(test::beaconLine(t, "ORVEX-1 beacon " + std::to_string(n)));
                break;
            case 1:
                lines.push_back(
                    test::referenceLine(t, 2012, 3, 17, 10, static_cast<int>(random() % 60), 0));
                break;
            case 2:
                if (n > count / 2) lines.push_back(test::referenceLine(t, 2012, 2, 30, 10, 0, 0));
                break;
            case 3:
                lines.push_back(test::packetLine(2, 0x1B, t).substr(0, random() % 150));
                break;
            default: {
                const auto& p = kPackets[random() % std::size(kPackets)];
                test::ByteMap bytes;
                for (int b = 5; b <= 32; ++b) {
                    bytes[b] = static_cast<std::uint8_t>(random() % 256);
                    if (random() % 60 != 0) bytes[b] &= 0x7F;
                }
                lines.push_back(test::packetLine(p[0], p[1], t, bytes));
            }
        }
    }
    return lines;
}

void expectStateOfTheWholePass(const Session& s) {
    const DecodedLog log = decodeLog(s.frames, s.scans.startOffset);
    ASSERT_EQ(s.table.rowCount(), s.frames.count());
    for (std::size_t row = 1; row <= s.frames.count(); ++row)
        ASSERT_EQ(s.table.kind(row), log.table.kind(row)) << "row " << row;
    for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
        const ScanOutcome& x = s.scans.outcomes[static_cast<std::size_t>(index)];
        const ScanOutcome& y = log.outcomes[static_cast<std::size_t>(index)];
        EXPECT_EQ(x.lines, y.lines) << index;
        EXPECT_EQ(x.lastRow, y.lastRow) << index;
        EXPECT_EQ(x.stopped, y.stopped) << index;
        EXPECT_EQ(s.table.stopRow(index), log.table.stopRow(index)) << index;
    }
    EXPECT_EQ(s.scans.beaconRows, log.beaconRows);
    EXPECT_EQ(s.scans.timeFrameRows, log.timeFrameRows);
    EXPECT_EQ(s.scans.referenceStopRow, log.referenceStopRow);
    EXPECT_EQ(s.clockOffset, log.clockOffset());
    EXPECT_EQ(s.resume.decodedRows(), s.frames.count());
}

TEST(DecodedState, EveryWayOfOpeningLeavesTheWholePassState) {
    test::TempDir dir;
    const std::vector<std::string> a = randomLines(1, 200);
    const std::vector<std::string> b = simulatedLines(2, 200, 0.1);
    // Another station's copy of part of the first log: dropped, or kept when asked.
    const std::vector<std::string> copy(a.begin() + 50, a.begin() + 120);
    const std::string first = dir.writeLog("a.log", a);
    const std::string second = dir.writeLog("b.log", b);
    const std::string third = dir.writeLog("c.log", copy);
    {
        Session s;
        ASSERT_TRUE(openLog(s, first).ok);
        SCOPED_TRACE("one log");
        expectStateOfTheWholePass(s);
    }
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "archive keeping duplicates" : "archive");
        Session s;
        ArchiveOptions options;
        options.keepDuplicates = keep;
        ASSERT_TRUE(openArchive(s, {first, second, third}, "", options).ok);
        expectStateOfTheWholePass(s);
    }
    {
        SCOPED_TRACE("folder");
        Session s;
        std::string error;
        const std::vector<std::string> logs =
            expandLogOperands({dir.path().string()}, false, error);
        ASSERT_EQ(logs.size(), 3u) << error;
        ASSERT_TRUE(openArchive(s, logs, dir.path().string()).ok);
        expectStateOfTheWholePass(s);
    }
}

// What a selection leaves that the window shows, or the first difference.
std::string modelDifference(const Session& a, const Session& b) {
    const WindowModel& m = a.model;
    const WindowModel& n = b.model;
    if (lineTexts(a, m.seriesLines) != lineTexts(b, n.seriesLines)) return "series lines";
    if (lineTexts(a, m.seriesValues) != lineTexts(b, n.seriesValues)) return "series values";
    if (lineTexts(a, m.beaconLines) != lineTexts(b, n.beaconLines)) return "beacon lines";
    if (lineTexts(a, m.timeFrameLines) != lineTexts(b, n.timeFrameLines)) return "time frames";
    if (m.currentValues != n.currentValues) return "current values";
    if (m.seriesCount != n.seriesCount) return "series count";
    if (m.timeFrameCount != n.timeFrameCount) return "time-frame count";
    if (m.cubeFramePosition != n.cubeFramePosition) return "cube position";
    if (m.cubeFramePositionVisible != n.cubeFramePositionVisible) return "cube position shown";
    if (m.cubeFrameSelector.visible != n.cubeFrameSelector.visible ||
        m.cubeFrameSelector.maximum != n.cubeFrameSelector.maximum ||
        m.cubeFrameSelector.position != n.cubeFrameSelector.position)
        return "frame selector";
    if (m.cubePicture.faces != n.cubePicture.faces) return "cube faces";
    if (m.chartTitle != n.chartTitle) return "chart title";
    if (m.chart.labels != n.chart.labels || m.chart.values.size() != n.chart.values.size())
        return "chart";
    if (a.clockOffset != b.clockOffset) return "clock offset";
    for (std::size_t row = 1; row <= a.table.rowCount(); ++row) {
        if (a.table.kind(row) != b.table.kind(row)) return "kind of row " + std::to_string(row);
    }
    for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
        if (a.table.stopRow(index) != b.table.stopRow(index))
            return "stop of " + std::to_string(index);
    }
    return {};
}

// The error a selection raised: its text and frame, or empty.
template <typename Select>
std::string selectionError(Session& s, ParameterIndex index, Select select) {
    try {
        select(s, index);
    } catch (const ScanError& e) {
        return std::string(e.what()) + " at frame " + std::to_string(e.frame());
    }
    return {};
}

// Returns the number of selections that stopped at an error.
int expectSelectionAsTheLiteralScan(const std::string& path) {
    Session read;
    Session scanned;
    if (!openLog(read, path).ok || !openLog(scanned, path).ok) {
        ADD_FAILURE() << "cannot load " << path;
        return 0;
    }
    int errors = 0;
    for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
        const std::string e = selectionError(read, index, selectParameter);
        EXPECT_EQ(e, selectionError(scanned, index, test::selectByScanning)) << "index " << index;
        errors += e.empty() ? 0 : 1;
        const std::string d = modelDifference(read, scanned);
        EXPECT_EQ(d, "") << "index " << index;
        if (!d.empty()) break;
    }
    return errors;
}

TEST(DecodedState, SelectionGivesWhatTheLiteralScanGives) {
    test::TempDir dir;
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // Scans stop part-way in the random logs, so the errors are compared too.
        EXPECT_GT(
            expectSelectionAsTheLiteralScan(dir.writeLog("random.log", randomLines(seed, 300))), 2);
        expectSelectionAsTheLiteralScan(
            dir.writeLog("simulated.log", simulatedLines(seed, 300, 0.08)));
    }
}

TEST(DecodedState, SelectionRaisesTheStoppingFramesOwnErrors) {
    // The first error counter (bytes 5 and 6) out of range in the third frame of its packet, and
    // the second clock reference unusable (30 February).
    test::TempDir dir;
    const std::string path =
        dir.writeLog("stops.log", {test::packetLine(0x01, 0x1A, kT0, {{5, 1}}),
                                   test::referenceLine(kT0 + 1000, 2012, 3, 17, 10, 0, 1),
                                   test::packetLine(0x01, 0x1A, kT0 + 2000, {{5, 2}}),
                                   test::referenceLine(kT0 + 3000, 2012, 2, 30, 10, 0, 0),
                                   test::packetLine(0x01, 0x1A, kT0 + 4000, {{5, 3}, {6, 0x80}}),
                                   test::packetLine(0x01, 0x1A, kT0 + 5000, {{5, 4}})});
    Session s;
    ASSERT_TRUE(openLog(s, path).ok);
    try {
        selectParameter(s, 350);
        ADD_FAILURE() << "no scan error";
    } catch (const ScanError& e) {
        EXPECT_EQ(e.frame(), 5u);
    }
    EXPECT_EQ(lineTexts(s, s.model.seriesValues), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(s.model.currentValues[350], "2");
    EXPECT_EQ(s.model.seriesCount, std::nullopt);
    try {
        selectParameter(s, kClockReferenceIndex);
        ADD_FAILURE() << "no scan error";
    } catch (const ScanError& e) {
        EXPECT_EQ(e.frame(), 4u);
    }
    EXPECT_EQ(s.model.timeFrameLines.size(), 1u);
}

}  // namespace
}  // namespace orvex

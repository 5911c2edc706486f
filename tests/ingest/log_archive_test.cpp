// Several logs loaded as one: the streaming merge against the hand-made merged log.
#include "ingest/log_archive.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <random>

#include "ingest/line_reader.h"
#include "merge_reference.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::beaconLine;
using test::packetLine;
using test::referenceLine;
using test::unixMs;
using Files = std::vector<std::vector<std::string>>;

// Base receive time in milliseconds; every line in these tests is timed relative to it, so shifts
// such as +1000 are milliseconds.
const long long kT0 = unixMs(2012, 3, 17, 10, 0, 0);

// A frame line whose receive-time columns hold no number.
std::string untimedLine(std::uint8_t type) {
    std::string line = packetLine(type, 0x19, kT0);
    // Index 144 for 13 characters is columns 145-157, the receive-time field named in the warnings
    // below; randomFiles and eachFileHasAReceiveTime recognise these lines by the leading "not" at
    // that index.
    line.replace(144, 13, "not-a-number!");
    return line;
}

// write() reuses the names log0.log, log1.log and so on, so each call overwrites the files of the
// previous call in the same TempDir.
class ArchiveTest : public ::testing::Test {
  protected:
    test::TempDir dir;

    // Writes files[k] as logk.log with CR LF line ends and returns the paths in the same order, so
    // files[k] of an ArchiveLoad belongs to files[k] here.
    std::vector<std::string> write(const Files& files) {
        std::vector<std::string> paths;
        for (std::size_t f = 0; f < files.size(); ++f) {
            paths.push_back(dir.writeLog("log" + std::to_string(f) + ".log", files[f], "\r\n"));
        }
        return paths;
    }

    // Loads the files as one and the hand-made merged log; expects the same result.
    ArchiveLoad expectEquivalent(const Files& files, bool keepDuplicates = false) {
        // The reference merge builds one text out of all the files and counts the copies it left
        // out; keepDuplicates goes to both sides so both drop the same lines.
        const test::ReferenceMerge merged = test::referenceMerge(files, keepDuplicates);
        // Both loads get 7 as their second argument, so any difference between them comes from the
        // merging alone.
        const LoadResult expected = loadFrames(dir.writeFile("merged.log", merged.text), 7);
        ArchiveLoad actual = loadArchive(write(files), 7, {keepDuplicates});
        // loadDifference yields an empty string when the two loads agree.
        EXPECT_EQ(test::loadDifference(expected, actual.load), "");
        EXPECT_EQ(actual.load.report.duplicatesDropped, merged.duplicatesDropped);
        return actual;
    }
};

// Builds one station's log of a pass: a clock-reference line at start + shiftMs, then frames k = 1
// .. frames-1 every 2 s with byte 5 set to k so that frames differ. When skip is not 0, every
// skip-th k is left out. For frames 20 and skip 3, k = 3, 6, .., 18 are gone, which leaves 1
// reference line and 13 frames.
std::vector<std::string> stationPass(long long start, long long shiftMs, int frames, int skip) {
    std::vector<std::string> lines{referenceLine(start + shiftMs, 2012, 3, 17, 10, 0, 30)};
    for (int k = 1; k < frames; ++k) {
        // skip 0 means no gaps, and the check also keeps the modulo away from zero.
        if (skip != 0 && k % skip == 0) continue;
        lines.push_back(packetLine(0x02, 0x19, start + k * 2000 + shiftMs, {{5, std::uint8_t(k)}}));
    }
    return lines;
}

TEST_F(ArchiveTest, TwoStationsOfOnePassGiveEachFrameOnce) {
    // Station b hears the pass 1.5 s later and misses every third frame.
    const Files files{stationPass(kT0, 0, 20, 0), stationPass(kT0, 1500, 20, 3)};
    const ArchiveLoad a = expectEquivalent(files);
    ASSERT_TRUE(a.load.ok) << a.load.error;
    EXPECT_EQ(a.load.frames.count(), 20u);
    // 14 = station b's reference line plus its 13 frames, each within 1.5 s of station a's
    // identical line, so all of file 1 is dropped.
    EXPECT_EQ(a.load.report.duplicatesDropped, 14u);
    EXPECT_EQ(a.files[1].duplicatesDropped, 14u);
    EXPECT_EQ(a.files[0].frames, 20u);
    EXPECT_EQ(a.files[1].frames, 0u);
    const ArchiveLoad kept = expectEquivalent(files, true);
    // With copies kept, the two files add up: 20 + 14 = 34.
    EXPECT_EQ(kept.load.frames.count(), 34u);
    EXPECT_EQ(kept.load.report.duplicatesDropped, 0u);
}

TEST_F(ArchiveTest, CopiesFurtherApartThanTenSecondsOrFromTheSameFileStay) {
    const std::string a = packetLine(0x02, 0x19, kT0, {{5, 9}});
    const std::string b = packetLine(0x02, 0x19, kT0 + 10000, {{5, 9}});  // exactly 10 s: a copy
    const std::string c = packetLine(0x02, 0x19, kT0 + 20001, {{5, 9}});  // 10.001 s after b
    // a, b and c share their content, so only time and file decide. b is 10 s after a and in
    // another file, so it is a copy. File 1's c has the same time as file 0's c, so it goes too.
    const ArchiveLoad r = expectEquivalent({{a, c}, {b, c}});
    ASSERT_TRUE(r.load.ok);
    EXPECT_EQ(r.load.frames.count(), 2u);  // a, c (b's copy of a and the second c dropped)
    // In one file, a, b and c all stay, although b is within 10 s of a.
    const ArchiveLoad same = expectEquivalent({{a, b, c}, {}});
    EXPECT_EQ(same.load.frames.count(), 3u);  // one file: nothing is a copy
}

TEST_F(ArchiveTest, EveryKindOfFileMergesAsTheHandMadeLog) {
    const std::string noTime = untimedLine(0x03);
    const std::vector<std::pair<const char*, Files>> cases{
        {"overlapping passes, equal receive times",
         {{packetLine(1, 0x19, kT0), packetLine(2, 0x19, kT0 + 1000),
           packetLine(3, 0x19, kT0 + 3000)},
          {packetLine(4, 0x19, kT0 + 1000), packetLine(5, 0x19, kT0 + 2000)},
          {packetLine(6, 0x19, kT0 - 5000), packetLine(7, 0x19, kT0 + 1000)}}},
        {"lines without a receive time ahead of, inside and after a file's frames",
         {{noTime, packetLine(1, 0x19, kT0 + 5000), noTime, untimedLine(4),
           packetLine(2, 0x19, kT0 + 9000)},
          {untimedLine(5), packetLine(3, 0x19, kT0), noTime},
          {packetLine(6, 0x19, kT0 + 6000), noTime}}},
        {"the second file has no clock reference: the first's offset carries",
         {{referenceLine(kT0, 2012, 3, 17, 10, 1, 0), packetLine(2, 0x19, kT0 + 1000)},
          {packetLine(2, 0x1A, kT0 + 60000), packetLine(3, 0x19, kT0 + 61000)}}},
        {"no file has a clock reference; one ends in one",
         {{packetLine(2, 0x19, kT0 + 1000)},
          {packetLine(3, 0x19, kT0 + 2000), referenceLine(kT0 + 3000, 2012, 3, 17, 9, 0, 0)}}},
        {"an empty file among them",
         {{beaconLine(kT0, "ORVEX-1 hello from orbit ...")}, {}, {packetLine(2, 0x19, kT0 - 1)}}},
        {"receive times running backwards in one file",
         {{packetLine(1, 0x19, kT0 + 30000), packetLine(1, 0x19, kT0),
           packetLine(2, 0x19, kT0 + 40000)},
          {packetLine(1, 0x19, kT0 + 5000), packetLine(1, 0x19, kT0 + 31000)}}},
        {"an unreadable clock reference",
         {{referenceLine(kT0, 2012, 13, 40, 10, 1, 0), packetLine(2, 0x19, kT0 + 1000)},
          {referenceLine(kT0 + 500, 2012, 3, 17, 10, 2, 0)}}},
    };
    // Each case is checked twice, dropping copies and keeping them. Only the dropping load is
    // asserted to succeed; the keeping one must just match the reference.
    for (const auto& [name, files] : cases) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(expectEquivalent(files).load.ok);
        expectEquivalent(files, true);
    }
}

TEST_F(ArchiveTest, TheClockOffsetCarriesIntoALogWithoutReference) {
    // File 0 holds only a clock reference received at kT0 that says 10:01:00; file 1 holds one
    // frame an hour later. kT0 is 10:00:00, so the offset is 60 s. Frame 2, the frame after the
    // reference, therefore shows 11:00:00 + 60 s = 11:01:00.
    const ArchiveLoad r = loadArchive(
        write({{referenceLine(kT0, 2012, 3, 17, 10, 1, 0)}, {packetLine(2, 0x19, kT0 + 3600000)}}),
        0);
    ASSERT_TRUE(r.load.ok) << r.load.error;
    EXPECT_EQ(frameTimeText(r.load.frames.frameTime(2)), "17.03.2012 11:01:00");
    EXPECT_EQ(r.load.clockOffset, 60);
}

// Random archives: passes from up to four files with copies, gaps, junk and backward steps.
Files randomFiles(std::mt19937& rng) {
    // Values 0-99 used as percentages. 10 % of the steps go back 3 s; the others go forward by up
    // to 99 * 150 = 14850 ms.
    std::uniform_int_distribution<int> pick(0, 99);
    // Gives 1 to 4 files.
    const int fileCount = 1 + pick(rng) % 4;
    Files files(static_cast<std::size_t>(fileCount));
    std::vector<std::string> pool;
    long long t = kT0;
    for (int k = 0; k < 40; ++k) {
        t += pick(rng) < 10 ? -3000 : pick(rng) * 150;
        const int kind = pick(rng);
        // Of the 40 lines, about 8 % are clock references, 8 % are untimed lines and the rest are
        // frames. Byte 5 takes only 6 values, so frames of equal content recur.
        pool.push_back(kind < 8    ? referenceLine(t, 2012, 3, 17, 10, pick(rng) % 60, 0)
                       : kind < 16 ? untimedLine(static_cast<std::uint8_t>(kind))
                                   : packetLine(2, 0x19, t, {{5, std::uint8_t(pick(rng) % 6)}}));
    }
    for (const std::string& line : pool) {
        for (auto& f : files) {
            // Each pooled line lands in each file with a 45 % chance. A line that lands in several
            // files is a copy heard by several stations; a line that lands in none is lost.
            if (pick(rng) >= 45) continue;
            std::string copy = line;
            // 30 % of timed copies are delayed by up to 99 * 40 = 3960 ms, inside the 10 s copy
            // window. Untimed lines, which hold "not" at index 144, have no number to shift.
            if (pick(rng) < 30 && line.substr(144, 3) != "not") {  // heard a little later
                const long long ms = std::stoll(line.substr(144, 13)) + pick(rng) * 40;
                copy.replace(144, 13, std::to_string(ms));
            }
            f.push_back(copy);
        }
    }
    return files;
}

// Mirrors the loader's refusal: an empty file passes, and any other file needs at least one line
// whose receive-time field is not the untimed marker.
bool eachFileHasAReceiveTime(const Files& files) {
    for (const auto& f : files) {
        bool timed = f.empty();
        for (const std::string& line : f) timed = timed || line.substr(144, 3) != "not";
        if (!timed) return false;
    }
    return true;
}

TEST_F(ArchiveTest, RandomArchivesMergeAsTheHandMadeLog) {
    // A fixed seed makes every round repeatable, and the round number goes into the trace.
    std::mt19937 rng(14);
    for (int round = 0; round < 150; ++round) {
        const Files files = randomFiles(rng);
        SCOPED_TRACE("round " + std::to_string(round));
        // A non-empty file without any receive time makes the whole archive fail, so there is no
        // reference to compare with.
        if (!eachFileHasAReceiveTime(files)) {
            EXPECT_NE(loadArchive(write(files), 0).load.error.find("is not a telemetry log"),
                      std::string::npos);
            continue;
        }
        // Every third round keeps copies; the others drop them.
        expectEquivalent(files, round % 3 == 0);
    }
}

TEST_F(ArchiveTest, WarningsNameTheirFileAndLine) {
    const std::vector<std::string> paths =
        write({{packetLine(2, 0x19, kT0)}, {packetLine(2, 0x19, kT0 + 1000), "", untimedLine(3)}});
    const ArchiveLoad r = loadArchive(paths, 0);
    ASSERT_TRUE(r.load.ok);
    ASSERT_EQ(r.load.report.warnings.size(), 1u);
    EXPECT_EQ(r.load.report.warnings[0].file, paths[1]);
    EXPECT_EQ(r.load.report.warnings[0].lineNumber, 3u);
    EXPECT_EQ(describeWarnings(r.load.report).back(),
              paths[1] + ":3: no receive time at columns 145-157");
    EXPECT_EQ(r.files[1].warnings, 1u);
    EXPECT_EQ(r.files[0].warnings, 0u);
    // firstReceiveMs is file 1's first receive time, kT0 + 1000, held as a double.
    EXPECT_EQ(*r.files[1].firstReceiveMs, static_cast<double>(kT0 + 1000));
}

// A line longer than any log line is left out of the merge, named by file and line, and the
// lines after it keep their numbers; a file of nothing else is no telemetry log.
TEST_F(ArchiveTest, LinesLongerThanAnyLogLineAreNamedAndSkipped) {
    // One byte longer than kLongestLine, the shortest line that gets skipped.
    const std::string longLine(kLongestLine + 1, 'A');
    const std::vector<std::string> paths =
        write({{packetLine(2, 0x19, kT0)},
               {packetLine(2, 0x19, kT0 + 1000, {{5, 1}}), longLine, untimedLine(3),
                std::string(3 << 20, 'B'), packetLine(2, 0x19, kT0 + 3000, {{5, 2}})}});
    const ArchiveLoad r = loadArchive(paths, 0);
    ASSERT_TRUE(r.load.ok) << r.load.error;
    // 4 = file 0's frame plus file 1's three lines that are not too long. The untimed line is kept
    // as a frame, with its own warning.
    EXPECT_EQ(r.load.frames.count(), 4u);
    EXPECT_EQ(r.load.report.longLines, 2u);
    std::vector<std::string> named;
    for (const LoadWarning& w : r.load.report.warnings) {
        named.push_back(w.file + ":" + std::to_string(w.lineNumber) + ": " + w.reason);
    }
    // Sorted so that the check does not depend on the order in which warnings from the files are
    // reported.
    std::sort(named.begin(), named.end());
    const std::string skipped = ": longer than 65536 bytes, which no log line is: skipped";
    EXPECT_EQ(named, (std::vector<std::string>{paths[1] + ":2" + skipped,
                                               paths[1] + ":3: no receive time at columns 145-157",
                                               paths[1] + ":4" + skipped}));
    EXPECT_EQ(r.files[1].warnings, 3u);
    // A file of nothing but one long line has no receive time, so the whole archive is refused.
    const std::string only = dir.writeFile("only.log", std::string(3 << 20, 'C'));
    EXPECT_EQ(loadArchive({paths[0], only}, 0).load.error,
              only + " is not a telemetry log (no line carries a receive time)");
}

TEST_F(ArchiveTest, ArchivesThatCannotBeLoadedSaySo) {
    const std::string good = dir.writeLog("good.log", {packetLine(2, 0x19, kT0)});
    const std::string junk = dir.writeLog("junk.log", {"hello", "world"});
    const std::string empty = dir.writeFile("empty.log", "");
    const std::string missing = (dir.path() / "missing.log").string();
    // Each failing archive must give exactly this message and leave no frames. The cases are a
    // file without a receive time, two empty files, a missing path and a folder.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{good, junk}, junk + " is not a telemetry log (no line carries a receive time)"},
        {{empty, empty}, "2 logs hold no telemetry frames"},
        {{good, missing}, "Cannot open " + missing + ": No such file or directory"},
        {{good, dir.path().string()}, "Cannot open " + dir.path().string() + ": Is a directory"},
    };
    for (const auto& [paths, error] : cases) {
        const ArchiveLoad r = loadArchive(paths, 0);
        EXPECT_FALSE(r.load.ok);
        EXPECT_EQ(r.load.error, error);
        EXPECT_TRUE(r.load.frames.empty());
    }
    LoadHooks tight;
    // A 100-byte limit stops the load before it stores any frame, as the "0 frames read" in the
    // message shows.
    tight.memoryLimit = 100;
    const ArchiveLoad r = loadArchive({good, good}, 0, {}, tight);
    EXPECT_EQ(r.load.error, "Not enough memory to load 2 logs (0 frames read)");
}

// A folder of a year of passes must not need a descriptor per file.
TEST_F(ArchiveTest, FilesAreOpenOnlyWhileTheyOverlapTheMerge) {
    // 300 files a minute apart, each with two frames. No two files overlap in time, so none holds
    // copies of another, giving 600 frames.
    Files files;
    for (int k = 0; k < 300; ++k) {
        files.push_back(
            {packetLine(2, 0x19, kT0 + k * 60000), packetLine(3, 0x19, kT0 + k * 60000 + 500)});
    }
    const std::vector<std::string> paths = write(files);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // 64 descriptors are far fewer than 300 files, so holding every file open at once would fail.
    tight.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The old limit is put back before any ASSERT, because a failing ASSERT would return early and
    // leave later tests with 64 descriptors.
    const ArchiveLoad r = loadArchive(paths, 0);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(r.load.ok) << r.load.error;
    EXPECT_EQ(r.load.frames.count(), 600u);
}

TEST(LogFolder, TheLogsOfAFolderSortedAndSubFoldersOnRequest) {
    test::TempDir dir;
    // b.log is written before a.log, so the expected order can only come from sorting.
    dir.writeFile("b.log", "x");
    dir.writeFile("a.log", "x");
    dir.writeFile("notes.txt", "x");
    // A folder named deeper.log must not appear in either listing.
    std::filesystem::create_directories(dir.path() / "sub" / "deeper.log");  // a folder
    dir.writeFile("sub/c.log", "x");
    const std::string root = dir.path().string();
    std::string error;
    EXPECT_EQ(listLogFiles(root, false, error),
              (std::vector<std::string>{root + "/a.log", root + "/b.log"}));
    EXPECT_EQ(listLogFiles(root, true, error),
              (std::vector<std::string>{root + "/a.log", root + "/b.log", root + "/sub/c.log"}));
    EXPECT_EQ(error, "");
    // A missing folder gives an empty list and fills error.
    EXPECT_TRUE(listLogFiles(root + "/none", false, error).empty());
    EXPECT_NE(error.find("No such file or directory"), std::string::npos);
}

}  // namespace
}  // namespace orvex

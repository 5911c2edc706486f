// A followed log equals a fresh load of its content up to the last line end after every write:
// simulated logs with damaged lines written in random pieces (splits inside lines and inside
// CR LF, the first clock reference arriving after other frames), truncation, replacement,
// deletion, and a selection the user made.
#include "session/log_follow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "ingest/line_reader.h"
#include "session/open_log.h"
#include "session/parameter_selection.h"
#include "session/session.h"
#include "simulate/line_damage.h"
#include "simulate/spacecraft.h"
#include "test_support.h"

namespace orvex {
namespace {

// A simulated log with a share of damaged lines; line ends mostly CR LF, some LF or CR alone.
std::string simulatedLog(std::uint64_t seed, int lines, double malformed) {
    simulate::Spacecraft spacecraft(seed, test::unixMs(2012, 3, 17, 0, 0, 0));
    simulate::Random damage(seed * 7 + 1);
    std::mt19937 random(static_cast<unsigned>(seed));
    std::string log;
    for (int n = 0; n < lines; ++n) {
        std::string line = spacecraft.nextLine();
        if (damage.chance(malformed)) simulate::damageLine(line, log, damage);
        static constexpr const char* kEnds[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
        log += line;
        log += kEnds[random() % std::size(kEnds)];
    }
    return log;
}

// Bytes of content that form complete lines, as the follower counts them.
std::size_t completeLines(const std::string& content) {
    for (std::size_t p = content.size(); p > 0; --p) {
        const char c = content[p - 1];
        if (c == '\n' || (c == '\r' && p < content.size())) return p;
    }
    return 0;
}

// Random packets whose counters overflow now and then (so scans stop part-way, the all-counter
// packet included), beacons, good and unusable clock references, damaged lines.
std::string randomLog(unsigned seed, int lines) {
    static constexpr std::uint8_t kPackets[][2] = {{1, 0x19}, {1, 0x1A}, {2, 0x19},
                                                   {2, 0x1A}, {2, 0x1B}, {3, 0x19},
                                                   {4, 0x19}, {4, 0x1A}, {4, 0x1B}};
    std::mt19937 random(seed);
    const long long t0 = test::unixMs(2012, 3, 17, 10, 0, 0);
    std::string log;
    for (int n = 0; n < lines; ++n) {
        const long long t = t0 + n * 3000LL;
        std::string line;
        switch (random() % 14) {
            case 0:
                line = test::beaconLine(t, "ORVEX-1 beacon text 12345678");
                break;
            case 1:
                line = test::referenceLine(t, 2012, 3, 17, 10, static_cast<int>(random() % 60), 0);
                break;
            case 2:
                line = n > lines / 2 ? test::referenceLine(t, 2012, 2, 30, 10, 0, 0) : "";
                break;
            case 3:
                line = test::packetLine(2, 0x1B, t).substr(0, random() % 150);
                break;
            default: {
                const auto& p = kPackets[random() % std::size(kPackets)];
                test::ByteMap bytes;
                for (int b = 5; b <= 32; ++b) {
                    bytes[b] = static_cast<std::uint8_t>(random() % 256);
                    if (random() % 60 != 0) bytes[b] &= 0x7F;
                }
                line = test::packetLine(p[0], p[1], t, bytes);
            }
        }
        log += line + (random() % 3 == 0 ? "\n" : "\r\n");
    }
    return log;
}

template <typename T>
std::string differs(const char* what, const T& a, const T& b) {
    return a == b ? std::string() : std::string(what);
}

std::string chartDifference(const ChartModel& a, const ChartModel& b) {
    if (a.values.size() != b.values.size()) return "chart size";
    for (std::size_t k = 0; k < a.values.size(); ++k) {
        const bool same =
            (std::isnan(a.values[k]) && std::isnan(b.values[k])) || a.values[k] == b.values[k];
        if (!same) return "chart value " + std::to_string(k);
    }
    if (a.labels != b.labels) return "chart labels";
    if (a.automaticAxis != b.automaticAxis || a.categoriesPerLabel != b.categoriesPerLabel)
        return "chart axis";
    return {};
}

// The first difference between the scans two sessions keep beside their tables, or empty.
std::string scansDifference(const DecodedScans& a, const DecodedScans& b) {
    for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
        const ScanOutcome& x = a.outcomes[static_cast<std::size_t>(index)];
        const ScanOutcome& y = b.outcomes[static_cast<std::size_t>(index)];
        if (x.lines != y.lines || x.lastRow != y.lastRow || x.stopped != y.stopped)
            return "outcome of " + std::to_string(index);
    }
    return differs("beacon rows", a.beaconRows, b.beaconRows) +
           differs("time-frame rows", a.timeFrameRows, b.timeFrameRows) +
           differs("reference offset", a.referenceOffset, b.referenceOffset) +
           differs("reference stop", a.referenceStopRow, b.referenceStopRow) +
           differs("scans' clock offset", a.clockOffset(), b.clockOffset());
}

// The first difference between two sessions, or empty.
std::string difference(const Session& a, const Session& b) {
    if (a.frames.count() != b.frames.count()) return "frame count";
    for (std::size_t i = 1; i <= a.frames.count(); ++i) {
        if (a.frames.line(i).view() != b.frames.line(i).view())
            return "frame line " + std::to_string(i);
        if (a.table.kind(i) != b.table.kind(i)) return "kind of row " + std::to_string(i);
    }
    for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
        if (a.table.stopRow(index) != b.table.stopRow(index))
            return "stop of " + std::to_string(index);
    }
    const WindowModel& m = a.model;
    const WindowModel& n = b.model;
    std::string d =
        scansDifference(a.scans, b.scans) + differs("clock offset", a.clockOffset, b.clockOffset) +
        differs("series lines", lineTexts(a, m.seriesLines), lineTexts(b, n.seriesLines)) +
        differs("series values", lineTexts(a, m.seriesValues), lineTexts(b, n.seriesValues)) +
        differs("beacon lines", lineTexts(a, m.beaconLines), lineTexts(b, n.beaconLines)) +
        differs("time-frame lines", lineTexts(a, m.timeFrameLines),
                lineTexts(b, n.timeFrameLines)) +
        differs("current values", m.currentValues, n.currentValues) +
        differs("frame count", m.frameCount, n.frameCount) +
        differs("series count", m.seriesCount, n.seriesCount) +
        differs("time-frame count", m.timeFrameCount, n.timeFrameCount) +
        differs("cube position", m.cubeFramePosition, n.cubeFramePosition) +
        differs("chart title", m.chartTitle, n.chartTitle) +
        differs("cube faces", m.cubePicture.faces, n.cubePicture.faces) +
        differs("cube time", m.cubePicture.timeText, n.cubePicture.timeText);
    const ScrollBarModel& s = m.cubeFrameSelector;
    const ScrollBarModel& t = n.cubeFrameSelector;
    if (s.visible != t.visible || s.maximum != t.maximum || s.position != t.position)
        d += "frame selector";
    if (m.progress.maximum != n.progress.maximum || m.progress.value != n.progress.value)
        d += "progress";
    return d + chartDifference(m.chart, n.chart);
}

void append(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// A fresh load of the complete lines of content, with the selection made afterwards.
struct FreshLoad {
    Session session;
    bool loaded = false;
};
void freshLoad(FreshLoad& fresh, const test::TempDir& dir, const std::string& content,
               ParameterIndex selected) {
    const std::string path = dir.writeFile("fresh.log", content.substr(0, completeLines(content)));
    fresh.loaded = openLog(fresh.session, path).ok;
    fresh.session.logPath.clear();
    if (!fresh.loaded || selected == 0) return;
    fresh.session.logPath = "x";
    try {
        selectParameter(fresh.session, selected);
    } catch (const ScanError&) {
    }
}

// Writes content in random pieces, some ending just inside a CR LF, and compares after each;
// the first `already` bytes are there before following starts (read as a whole log is).
// rebuilt counts the updates that made the lists anew rather than extending them.
void followInPieces(const std::string& content, unsigned seed, ParameterIndex selectAt,
                    int* rebuilt = nullptr, std::size_t already = 0) {
    test::TempDir dir;
    const std::string path = dir.writeFile("live.log", content.substr(0, already));
    Session followed;
    ASSERT_TRUE(startFollowing(followed, path).ok);
    if (already == 0) {
        EXPECT_TRUE(waitingForFrames(followed));
    }
    std::mt19937 random(seed);
    std::size_t written = already;
    ParameterIndex selected = 0;
    while (written < content.size()) {
        std::size_t piece = 1 + random() % 400;
        const std::size_t cr = content.find('\r', written);
        if (random() % 4 == 0 && cr != std::string::npos) piece = cr + 1 - written;
        piece = std::min(piece, content.size() - written);
        append(path, std::string_view(content).substr(written, piece));
        written += piece;
        const std::size_t framesBefore = followed.frames.count();
        const std::uint64_t revisionBefore = followed.revision;
        const FollowUpdate update = followAppended(followed);
        ASSERT_NE(update.kind, FollowUpdate::Kind::Reloaded) << update.message;
        if (rebuilt != nullptr) *rebuilt += update.rebuilt ? 1 : 0;
        // Views learn of every change, and an append names exactly the rows it brought.
        if (followed.frames.count() != framesBefore) {
            ASSERT_GT(followed.revision, revisionBefore);
            if (followed.lastChange.kind == StateChange::Kind::Appended) {
                ASSERT_EQ(followed.lastChange.firstRow, framesBefore + 1);
            }
        } else {
            ASSERT_EQ(followed.revision, revisionBefore);
        }
        if (selected == 0 && selectAt != 0 && !waitingForFrames(followed) &&
            followed.frames.count() > 150) {
            selected = selectAt;
            try {
                selectParameter(followed, selected);
            } catch (const ScanError&) {
            }
        }
        FreshLoad fresh;
        freshLoad(fresh, dir, content.substr(0, written), selected);
        if (!fresh.loaded) {
            ASSERT_TRUE(waitingForFrames(followed)) << "after " << written << " bytes";
            continue;
        }
        followed.logPath.clear();
        const std::string d = difference(followed, fresh.session);
        followed.logPath = path;
        ASSERT_EQ(d, "") << "after " << written << " of " << content.size() << " bytes";
    }
}

TEST(LogFollow, EqualsAFreshLoadAfterEveryPiece) {
    for (const std::uint64_t seed : {1u, 2u, 5u}) {
        SCOPED_TRACE(seed);
        followInPieces(simulatedLog(seed, 320, 0.08), static_cast<unsigned>(seed), 0);
        int rebuilt = 0;
        followInPieces(randomLog(static_cast<unsigned>(seed), 300), static_cast<unsigned>(seed), 0,
                       &rebuilt);
        EXPECT_GT(rebuilt, 1);  // stops of the listed scans and late references were met
    }
    // A line longer than any log line, written in pieces: skipped as a load skips it.
    followInPieces(simulatedLog(3, 40, 0.0) + std::string(kLongestLine + 900, 'x') + "\r" +
                       simulatedLog(4, 40, 0.0),
                   3, 0);
}

// The property above through changes of the file under its name, at random moments between
// the pieces: truncation to nothing, truncation to a shorter log (another log's start, cut
// anywhere), a rotation whose new file comes one to three looks later, a FIFO in the log's
// place for a look. After every look the follower equals a fresh load of what the file holds,
// or, while the name holds no regular file, what it showed before.
void followThroughChanges(unsigned seed) {
    test::TempDir dir;
    const std::string path = (dir.path() / "live.log").string();
    std::mt19937 random(seed);
    std::uint64_t nextLog = seed * 10;
    std::string source = simulatedLog(nextLog++, 150, 0.0);
    std::size_t at = 0;   // bytes of source written
    std::string content;  // what the file holds
    const auto rewrite = [&](const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        content = bytes;
    };
    rewrite(source.substr(0, 400));
    at = 400;
    Session followed;
    ASSERT_TRUE(startFollowing(followed, path).ok);
    for (int step = 0; step < 220; ++step) {
        const unsigned action = random() % 40;
        const std::size_t before = followed.frames.count();
        if (action == 0 || action == 1) {  // truncated to nothing, then another log
            rewrite("");
            source = simulatedLog(nextLog++, 150, 0.0);
            at = 0;
        } else if (action == 2 || action == 3) {  // truncated to another, shorter log
            source = simulatedLog(nextLog++, 150, 0.0);
            at = std::min<std::size_t>(content.size() / 2, random() % 6000);
            rewrite(source.substr(0, at));
        } else if (action == 4) {  // rotated; the new file comes some looks later
            std::filesystem::rename(path, path + ".1");
            for (unsigned look = random() % 3 + 1; look > 0; --look) {
                ASSERT_EQ(followAppended(followed).kind, FollowUpdate::Kind::Missing);
                ASSERT_EQ(followed.frames.count(), before);  // what was shown stays
            }
            source = simulatedLog(nextLog++, 150, 0.0);
            at = random() % 3000;
            rewrite(source.substr(0, at));
        } else if (action == 5) {  // a FIFO for a look, then a log again
            std::filesystem::remove(path);
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            ASSERT_EQ(followAppended(followed).kind, FollowUpdate::Kind::Failed);
            ASSERT_EQ(followed.frames.count(), before);
            std::filesystem::remove(path);
            source = simulatedLog(nextLog++, 150, 0.0);
            at = random() % 3000;
            rewrite(source.substr(0, at));
        } else {
            const std::size_t piece = std::min<std::size_t>(1 + random() % 700, source.size() - at);
            std::ofstream(path, std::ios::binary | std::ios::app) << source.substr(at, piece);
            content += source.substr(at, piece);
            at += piece;
        }
        const FollowUpdate update = followAppended(followed);
        ASSERT_NE(update.kind, FollowUpdate::Kind::Failed) << update.message;
        FreshLoad fresh;
        freshLoad(fresh, dir, content, 0);
        if (!fresh.loaded) {
            ASSERT_TRUE(waitingForFrames(followed)) << "step " << step;
            ASSERT_TRUE(followed.frames.empty()) << "step " << step;
            continue;
        }
        followed.logPath.clear();
        const std::string d = difference(followed, fresh.session);
        followed.logPath = path;
        ASSERT_EQ(d, "") << "step " << step << ", action " << action;
    }
}

TEST(LogFollow, EqualsAFreshLoadThroughTruncationRotationAndReplacement) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        followThroughChanges(seed);
    }
}

TEST(LogFollow, ResumesAfterAWholeLogReadAtTheStart) {
    // The first read decodes as Open does; appended frames then resume from the state it left
    // (stopped scans, packets closed by their counters, the clock-reference scan).
    for (const unsigned seed : {1u, 3u, 7u}) {
        SCOPED_TRACE(seed);
        const std::string random = randomLog(seed, 300);
        for (const std::size_t already : {random.size() / 4, random.size() / 2}) {
            followInPieces(random, seed, 0, nullptr, already);
        }
        followInPieces(simulatedLog(seed, 320, 0.08), seed, 0, nullptr, 20'000);
    }
}

TEST(LogFollow, KeepsTheUsersSelectionAndExtendsIt) {
    // Battery voltage, an SA current (the cube's packet), a counter, the time frames.
    for (const ParameterIndex index : {33, 98, 363, 2}) {
        SCOPED_TRACE(index);
        followInPieces(simulatedLog(3, 300, 0.05), 11, index);
    }
}

TEST(LogFollow, LateFirstClockReferenceRetimesEarlierFrames) {
    // Frames without a clock reference, then one: the earlier frames take its offset.
    const long long t0 = test::unixMs(2012, 3, 17, 10, 0, 0);
    std::string head;
    for (int k = 0; k < 5; ++k) head += test::packetLine(2, 0x19, t0 + k * 1000) + "\r\n";
    const std::string reference = test::referenceLine(t0 + 9000, 2012, 3, 17, 10, 5, 0) + "\r\n";
    test::TempDir dir;
    const std::string path = dir.writeFile("live.log", head);
    Session followed;
    ASSERT_TRUE(startFollowing(followed, path).ok);
    const std::string before = followed.frames.line(1).str();
    append(path, reference);
    const FollowUpdate update = followAppended(followed);
    EXPECT_TRUE(update.retimed);
    EXPECT_NE(followed.frames.line(1).str(), before);
    FreshLoad fresh;
    freshLoad(fresh, dir, head + reference, 0);
    followed.logPath.clear();
    EXPECT_EQ(difference(followed, fresh.session), "");
}

TEST(LogFollow, ShrunkReplacedOrDeletedFiles) {
    const std::string first = simulatedLog(4, 200, 0.0) + "\n";  // no CR waiting for its LF
    const std::string second = simulatedLog(6, 120, 0.0) + "\n";
    test::TempDir dir;
    const std::string path = dir.writeFile("live.log", first);
    Session followed;
    ASSERT_TRUE(startFollowing(followed, path).ok);
    ASSERT_EQ(followed.frames.count(), 200u);

    // Truncated, then written again with other content.
    std::filesystem::resize_file(path, 0);
    append(path, second);
    FollowUpdate update = followAppended(followed);
    EXPECT_EQ(update.kind, FollowUpdate::Kind::Reloaded);
    EXPECT_NE(update.message.find("shortened"), std::string::npos) << update.message;
    FreshLoad fresh;
    freshLoad(fresh, dir, second, 0);
    followed.logPath.clear();
    EXPECT_EQ(difference(followed, fresh.session), "");
    followed.logPath = path;

    // Rotated: renamed away and a new file created under the name.
    std::filesystem::rename(path, path + ".1");
    dir.writeFile("live.log", first);
    update = followAppended(followed);
    EXPECT_EQ(update.kind, FollowUpdate::Kind::Reloaded);
    EXPECT_NE(update.message.find("replaced"), std::string::npos) << update.message;
    EXPECT_EQ(followed.frames.count(), 200u);

    // Rewritten in place with as many bytes: noticed from the bytes already read.
    std::string rewritten = first;
    rewritten[first.size() - 20] = rewritten[first.size() - 20] == '1' ? '2' : '1';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << rewritten;
    EXPECT_EQ(followAppended(followed).kind, FollowUpdate::Kind::Reloaded);

    // Deleted: missing through the grace period first, then deleted; what was shown stays.
    std::filesystem::remove(path);
    update = followAppended(followed);
    EXPECT_EQ(update.kind, FollowUpdate::Kind::Missing);
    EXPECT_EQ(followed.frames.count(), 200u);
    setMissingGrace(followed, std::chrono::milliseconds(0));
    update = followAppended(followed);
    EXPECT_EQ(update.kind, FollowUpdate::Kind::Deleted);
    EXPECT_EQ(update.message, path + " was deleted");
    EXPECT_EQ(followed.frames.count(), 200u);  // what was shown stays
}

// After every change of the file under its name the follower equals a fresh load of what the
// file now holds, and the first lines written after the change are never lost: truncation to
// nothing and to a shorter log, a rotation whose new file comes a few looks later, a rewrite
// in place, a FIFO put in its place, then a log again.
TEST(LogFollow, EqualsAFreshLoadAfterTheFileChangesUnderItsName) {
    const std::string a = simulatedLog(4, 200, 0.05) + "\n";
    const std::string b = simulatedLog(6, 120, 0.05) + "\n";
    const std::string c = simulatedLog(9, 60, 0.05) + "\n";
    test::TempDir dir;
    const std::string path = dir.writeFile("live.log", a);
    Session followed;
    ASSERT_TRUE(startFollowing(followed, path).ok);
    ASSERT_TRUE(!waitingForFrames(followed));
    std::string content = a;  // what the file holds now
    const auto equalsFreshLoad = [&](const std::string& when) {
        FreshLoad fresh;
        freshLoad(fresh, dir, content, 0);
        if (!fresh.loaded) {
            EXPECT_TRUE(waitingForFrames(followed)) << when;
            EXPECT_TRUE(followed.frames.empty()) << when;
            EXPECT_FALSE(followed.model.frameCount.has_value()) << when;
            return;
        }
        followed.logPath.clear();
        EXPECT_EQ(difference(followed, fresh.session), "") << when;
        followed.logPath = path;
    };
    const auto rewrite = [&](const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        content = bytes;
    };
    const auto grow = [&](const std::string& bytes) {
        append(path, bytes);
        content += bytes;
    };

    // Truncated to nothing: the session empties and waits; the first lines after it all come.
    rewrite("");
    FollowUpdate update = followAppended(followed);
    EXPECT_EQ(update.kind, FollowUpdate::Kind::Reloaded);
    EXPECT_TRUE(update.rebuilt);
    equalsFreshLoad("truncated to nothing");
    grow(b.substr(0, 5000));
    EXPECT_EQ(followAppended(followed).kind, FollowUpdate::Kind::Appended);
    equalsFreshLoad("the first lines after the truncation");
    grow(b.substr(5000));
    followAppended(followed);
    equalsFreshLoad("the rest after the truncation");

    // Truncated to a shorter log that is not a prefix of the old one.
    rewrite(c);
    EXPECT_EQ(followAppended(followed).kind, FollowUpdate::Kind::Reloaded);
    equalsFreshLoad("truncated to a shorter log");

    // Rotated: renamed away, the new file made a few looks later, written in two parts.
    std::filesystem::rename(path, path + ".1");
    for (int look = 0; look < 3; ++look) {
        EXPECT_EQ(followAppended(followed).kind, FollowUpdate::Kind::Missing);
        content = c;  // the session keeps the rotated log meanwhile
        equalsFreshLoad("the name without a file");
    }
    rewrite(a.substr(0, 3000));
    EXPECT_EQ(followAppended(followed).kind, FollowUpdate::Kind::Reloaded);
    equalsFreshLoad("the new file after the rotation");
    grow(a.substr(3000));
    EXPECT_EQ(followAppended(followed).kind, FollowUpdate::Kind::Appended);
    equalsFreshLoad("the new file grown");

    // Replaced by a FIFO: refused at once without waiting for a writer; the session stays.
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    update = followAppended(followed);
    EXPECT_EQ(update.kind, FollowUpdate::Kind::Failed);
    EXPECT_EQ(update.message, "Cannot follow " + path + ": not a regular file");
    equalsFreshLoad("a FIFO in the log's place");
    EXPECT_TRUE(isFollowing(followed));

    // A log in its place again is read from its start.
    std::filesystem::remove(path);
    rewrite(b);
    EXPECT_EQ(followAppended(followed).kind, FollowUpdate::Kind::Reloaded);
    equalsFreshLoad("a log after the FIFO");

    // Replaced by a file that is no telemetry log: refused as a load refuses it.
    const std::string kept = content;
    std::filesystem::remove(path);
    rewrite("not a log line\r\nnor this\r\n");
    update = followAppended(followed);
    EXPECT_EQ(update.kind, FollowUpdate::Kind::Failed);
    EXPECT_NE(update.message.find("is not a telemetry log"), std::string::npos) << update.message;
    content = kept;
    equalsFreshLoad("a file that is no log");
}

TEST(LogFollow, RefusesWhatCannotBeFollowed) {
    test::TempDir dir;
    Session session;
    EXPECT_FALSE(startFollowing(session, (dir.path() / "none.log").string()).ok);
    EXPECT_FALSE(startFollowing(session, dir.path().string()).ok);
    EXPECT_FALSE(isFollowing(session));
    // Lines of which none carries a receive time: refused as a load refuses them.
    const std::string path = dir.writeFile("x.log", "hello\r\n");
    const LoadResult notALog = startFollowing(session, path);
    EXPECT_FALSE(notALog.ok);
    EXPECT_EQ(notALog.error, path + " is not a telemetry log (no line carries a receive time)");
    EXPECT_FALSE(isFollowing(session));
    // A FIFO is refused without waiting for a writer to open it.
    const std::string fifo = (dir.path() / "pass.log").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const LoadResult fromFifo = startFollowing(session, fifo);
    EXPECT_FALSE(fromFifo.ok);
    EXPECT_NE(fromFifo.error.find("not a regular file"), std::string::npos) << fromFifo.error;
    // The first line still being written: waiting, not refused.
    const std::string started = dir.writeFile("y.log", "PACKET 02 19 ");
    EXPECT_TRUE(startFollowing(session, started).ok);
    EXPECT_TRUE(waitingForFrames(session));
    EXPECT_TRUE(session.logPath.empty());
}

TEST(LogFollow, AWholeLogReadsAsOpenLogReadsIt) {
    // Several megabytes: runs large enough for the two-thread parse, progress reports, and a
    // last line still being written.
    const std::string complete = simulatedLog(8, 70'000, 0.05) + "\r\n";
    const std::string content = complete + test::packetLine(2, 0x19, 0).substr(0, 90);
    test::TempDir dir;
    const std::string path = dir.writeFile("live.log", content);
    Session followed;
    std::vector<double> shares;
    LoadHooks hooks;
    hooks.reading = [&shares](double share) { shares.push_back(share); };
    ASSERT_TRUE(startFollowing(followed, path, hooks).ok);
    ASSERT_GE(shares.size(), 2u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_LE(shares.back(), 1.0);
    FreshLoad fresh;
    freshLoad(fresh, dir, complete, 0);
    ASSERT_TRUE(fresh.loaded);
    followed.logPath.clear();
    EXPECT_EQ(difference(followed, fresh.session), "");
}

TEST(LogFollow, AWholeLargeLogReadsAsOpenLogReadsItWhateverItsLines) {
    // Read a part ahead on a second thread while the part before is stored: a line longer than
    // any log line and lines of every end among megabytes of them, a refusal for want of memory
    // half-way with the next part already being read.
    const std::string first = simulatedLog(9, 30'000, 0.05);
    const std::string content =
        first + std::string(kLongestLine + 5'000, 'x') + "\r\n" + simulatedLog(10, 20'000, 0.05);
    test::TempDir dir;
    const std::string path = dir.writeFile("live.log", content);
    const std::string shown = dir.writeFile("shown.log", simulatedLog(2, 50, 0.0));
    Session followed;
    ASSERT_TRUE(openLog(followed, shown).ok);
    LoadHooks tight;
    tight.memoryLimit = 20'000 * FrameStore::kStandardFrameBytes;
    const LoadResult refused = startFollowing(followed, path, tight);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error.rfind("Not enough memory to load " + path + " (", 0), 0u)
        << refused.error;
    EXPECT_EQ(followed.logPath, shown);  // the log shown stays
    EXPECT_EQ(followed.frames.count(), 50u);

    ASSERT_TRUE(startFollowing(followed, path).ok);
    FreshLoad fresh;
    freshLoad(fresh, dir, content, 0);
    ASSERT_TRUE(fresh.loaded);
    EXPECT_GT(fresh.session.frames.count(), 45'000u);
    followed.logPath.clear();
    EXPECT_EQ(difference(followed, fresh.session), "");
}

TEST(LogFollow, TheMemoryLimitHoldsWhenStartingAndLater) {
    test::TempDir dir;
    const std::string shown = dir.writeFile("shown.log", simulatedLog(2, 50, 0.0));
    const std::string path = dir.writeFile("live.log", simulatedLog(3, 400, 0.0));
    Session session;
    ASSERT_TRUE(openLog(session, shown).ok);
    LoadHooks tight;
    tight.memoryLimit = 20'000;  // about a hundred lines
    const LoadResult refused = startFollowing(session, path, tight);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error.rfind("Not enough memory to load " + path + " (", 0), 0u)
        << refused.error;
    EXPECT_FALSE(isFollowing(session));
    EXPECT_EQ(session.logPath, shown);  // the log shown stays
    EXPECT_EQ(session.frames.count(), 50u);

    LoadHooks roomy;
    roomy.memoryLimit = 200'000;
    ASSERT_TRUE(startFollowing(session, path, roomy).ok);
    ASSERT_EQ(session.frames.count(), 400u);
    append(path, simulatedLog(4, 2'000, 0.0));
    const FollowUpdate update = followAppended(session);
    EXPECT_EQ(update.kind, FollowUpdate::Kind::Failed);
    EXPECT_EQ(update.message.rfind("Not enough memory to follow " + path + " further (", 0), 0u)
        << update.message;
    // Whole runs of lines are stored or none: the session is as it was, table included.
    EXPECT_EQ(session.frames.count(), session.table.rowCount());
    EXPECT_LE(session.frames.bytes(), 200'000u);
}

TEST(LogFollow, AnEmptyLogLetsTheShownLogGo) {
    test::TempDir dir;
    const std::string shown = dir.writeFile("shown.log", simulatedLog(2, 50, 0.0));
    const std::string path = dir.writeFile("live.log", "");
    Session session;
    ASSERT_TRUE(openLog(session, shown).ok);
    ASSERT_TRUE(startFollowing(session, path).ok);
    EXPECT_TRUE(waitingForFrames(session));
    EXPECT_TRUE(session.frames.empty());
    EXPECT_TRUE(session.logPath.empty());
    EXPECT_FALSE(session.model.frameCount.has_value());
    append(path, simulatedLog(5, 30, 0.0) + "\n");
    EXPECT_EQ(followAppended(session).kind, FollowUpdate::Kind::Appended);
    EXPECT_EQ(session.frames.count(), 30u);
    EXPECT_EQ(session.logPath, path);
}

}  // namespace
}  // namespace orvex

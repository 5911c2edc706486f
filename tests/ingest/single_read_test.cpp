// The loader reads its input once. Checked against the literal two-pass reading (a first pass
// finds the offset for the frames ahead of the first clock-reference line, a second times every
// line) on random logs, and for a FIFO and standard input against the same bytes as a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <optional>
#include <random>
#include <thread>

#include "ingest/clock_reference.h"
#include "ingest/line_parser.h"
#include "ingest/log_loader.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;
using test::referenceLine;
using test::unixMs;

const long long kT0 = unixMs(2012, 3, 17, 10, 0, 0);

// Every line of the bytes as the reader splits them (CR, CR LF or LF; a last line without one).
std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::optional<std::int32_t> offsetOf(const std::string& line) {
    return checkReferenceFrame(line).offset;
}

// The stored lines (raw line, " #", frame time) of the literal two passes.
std::vector<std::string> twoPassReference(const std::string& bytes, std::int32_t offset) {
    const std::vector<std::string> lines = splitLines(bytes);
    std::string last;
    for (const std::string& l : lines) {
        last = l;
        if (isReferenceLine(l)) break;
    }
    if (hasPacketType(last, kClockReferenceType)) offset = offsetOf(last).value_or(offset);
    std::vector<std::string> stored;
    for (const std::string& l : lines) {
        if (l.empty()) continue;
        if (isReferenceLine(l)) offset = offsetOf(l).value_or(offset);
        DateValue t = receiveDate(l);
        t.seconds += offset;
        stored.push_back(l + " #" + frameTimeText(t));
    }
    return stored;
}

// A random log: packets, good and bad clock references, lines without a receive time, empty
// lines, every kind of line end, and sometimes a last line of type 00 without the prefix.
std::string randomLog(std::mt19937& random) {
    std::string log;
    const char* ends[] = {"\r\n", "\n", "\r"};
    const int lines = static_cast<int>(random() % 40);
    for (int i = 0; i < lines; ++i) {
        const long long t = kT0 + i * 7000;
        std::string line;
        switch (random() % 8) {
            case 0:
                line = referenceLine(t, 2012, 3, 17, 10, static_cast<int>(random() % 60), 5);
                break;
            case 1:
                line = referenceLine(t, 2012, 2, 30, 10, 0, 0);  // no such date: no offset
                break;
            case 2:
                line = packetLine(0x02, 0x19, t).substr(0, random() % 157);
                break;
            case 3:
                line.clear();
                break;
            default:
                line = packetLine(0x02, 0x19, t);
        }
        log += line + ends[random() % 3];
    }
    if (random() % 4 == 0) {
        std::string unprefixed = referenceLine(kT0, 2012, 3, 17, 9, 0, 0);
        log += unprefixed.replace(0, 6, "packet");
    }
    return log;
}

std::vector<std::string> storedLines(const LoadResult& r) {
    std::vector<std::string> lines;
    for (std::size_t i = 1; i <= r.frames.count(); ++i) lines.emplace_back(r.frames.line(i));
    return lines;
}

TEST(SingleRead, EqualsTheTwoPassReadingOnRandomLogs) {
    std::mt19937 random(20121213);
    test::TempDir dir;
    for (int round = 0; round < 300; ++round) {
        const std::string bytes = randomLog(random);
        const auto start = static_cast<std::int32_t>(random() % 100) - 50;
        const LoadResult r = loadFrames(dir.writeFile("r.log", bytes), start);
        const std::vector<std::string> expected = twoPassReference(bytes, start);
        SCOPED_TRACE("round " + std::to_string(round));
        if (!r.ok) {  // only an input without any frame, or without a receive time, is refused
            EXPECT_TRUE(expected.empty() || r.report.unreadableReceiveTimes == expected.size())
                << r.error;
            continue;
        }
        EXPECT_EQ(storedLines(r), expected);
    }
}

TEST(SingleRead, EqualsTheTwoPassReadingAcrossReadBlocksAndThreads) {
    // Several megabytes, so the input is read in several runs, with line ends of every kind
    // falling on the runs' edges somewhere.
    std::mt19937 random(7);
    std::string bytes;
    while (bytes.size() < (5u << 20)) bytes += randomLog(random);
    test::TempDir dir;
    const LoadResult r = loadFrames(dir.writeFile("big.log", bytes), 3);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(storedLines(r), twoPassReference(bytes, 3));
}

// The frames a memory limit lets in, line by line: the loader's sink fed one parsed line at a
// time, as several logs merged into one are stored.
std::size_t framesWithin(const std::string& bytes, std::size_t memoryLimit) {
    LoadHooks hooks;
    hooks.memoryLimit = memoryLimit;
    LineSink sink(0, hooks);
    ParsedRun run;
    parseRun(bytes, run);
    for (const ParsedLine& line : run.lines) {
        if (!sink.add(line, line.lineNumber, "")) break;
    }
    return sink.frames();
}

// The loader stores runs of standard lines at once; a memory limit still stops it after exactly
// the frames that storing one line at a time lets in, and the message says how many.
TEST(SingleRead, MemoryLimitStopsAtTheSameFrameAsLineByLineStoring) {
    std::mt19937 random(99);
    std::string bytes;
    while (bytes.size() < 60000) bytes += randomLog(random);
    test::TempDir dir;
    const std::string path = dir.writeFile("limit.log", bytes);
    const std::size_t all = framesWithin(bytes, std::numeric_limits<std::size_t>::max());
    int limits = 0;
    for (std::size_t limit = 150;; limit += 17, ++limits) {  // finer than a frame
        SCOPED_TRACE("limit " + std::to_string(limit));
        const std::size_t expected = framesWithin(bytes, limit);
        if (expected == all) break;
        LoadHooks hooks;
        hooks.memoryLimit = limit;
        const LoadResult r = loadFrames(path, 0, hooks);
        ASSERT_FALSE(r.ok);
        EXPECT_NE(r.error.find(" (" + std::to_string(expected) + " frames read)"),
                  std::string::npos)
            << r.error;
    }
    EXPECT_GT(limits, 10);
}

// Writes the bytes into fd from another thread, as a receiver or `cat` would.
std::thread writer(int fd, std::string bytes) {
    return std::thread([fd, bytes = std::move(bytes)] {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(fd, bytes.data() + done, std::min<std::size_t>(4000, bytes.size() - done));
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
}

std::string sampleBytes() {
    std::string log;
    for (int i = 0; i < 3000; ++i) {  // well beyond one read buffer of a pipe
        log += packetLine(0x02, 0x19, kT0 + i * 1000) + "\r\n";
        if (i == 1500) log += referenceLine(kT0 + i * 1000, 2012, 3, 17, 10, 30, 0) + "\r\n";
    }
    return log;
}

TEST(SingleRead, FifoGivesWhatTheSameBytesAsAFileGive) {
    test::TempDir dir;
    const std::string bytes = sampleBytes();
    const LoadResult fromFile = loadFrames(dir.writeFile("a.log", bytes), 0);
    ASSERT_TRUE(fromFile.ok) << fromFile.error;
    const std::string fifo = (dir.path() / "pass.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread feed([&] { writer(::open(fifo.c_str(), O_WRONLY), bytes).join(); });
    const LoadResult fromFifo = loadFrames(fifo, 0);
    feed.join();
    ASSERT_TRUE(fromFifo.ok) << fromFifo.error;
    EXPECT_EQ(storedLines(fromFifo), storedLines(fromFile));
    EXPECT_EQ(fromFifo.clockOffset, fromFile.clockOffset);
}

TEST(SingleRead, StandardInputIsReadAsDash) {
    test::TempDir dir;
    const std::string bytes = sampleBytes();
    const LoadResult fromFile = loadFrames(dir.writeFile("a.log", bytes), 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int savedStdin = ::dup(STDIN_FILENO);
    ASSERT_EQ(::dup2(pipeFds[0], STDIN_FILENO), STDIN_FILENO);
    ::close(pipeFds[0]);
    std::thread feed = writer(pipeFds[1], bytes);
    const LoadResult fromStdin = loadFrames("-", 0);
    feed.join();
    ::dup2(savedStdin, STDIN_FILENO);
    ::close(savedStdin);
    std::clearerr(stdin);
    ASSERT_TRUE(fromStdin.ok) << fromStdin.error;
    EXPECT_EQ(storedLines(fromStdin), storedLines(fromFile));
}

}  // namespace
}  // namespace orvex

// Runs of lines against the line-by-line reading of the same input: with and without the
// read-ahead thread, on inputs of several buffers with line ends of every kind on the buffers'
// edges and lines longer than a buffer (which no log holds: runs leave them out, or the reader
// skips them in bounded memory, but they are there and counted either way).
#include "ingest/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace orvex {
namespace {

// Stands for a line longer than kLongestLine.
const std::string kLong = "<longer than any log line>";

std::string orLong(std::string line) {
    return line.size() > kLongestLine ? kLong : line;
}

std::vector<std::string> linesOneByOne(const std::string& path) {
    LineReader reader;
    std::string reason;
    EXPECT_TRUE(reader.open(path, reason)) << reason;
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line)) lines.push_back(orLong(std::string(line)));
    EXPECT_FALSE(reader.failed());
    return lines;
}

// The lines of every run, split at CR, CR LF and LF; each run ends with a line end but the last.
std::vector<std::string> linesOfRuns(const std::string& path, bool readAhead) {
    LineReader reader;
    std::string reason;
    EXPECT_TRUE(reader.open(path, reason)) << reason;
    if (readAhead) reader.readAhead();
    std::vector<std::string> lines;
    std::string_view run;
    while (reader.nextBlock(run)) {
        if (reader.skippedLine()) {
            EXPECT_TRUE(run.empty());
            lines.push_back(kLong);
            continue;
        }
        std::string line;
        for (std::size_t i = 0; i < run.size(); ++i) {
            if (run[i] != '\r' && run[i] != '\n') {
                line += run[i];
                continue;
            }
            if (run[i] == '\r' && i + 1 < run.size() && run[i + 1] == '\n') ++i;
            lines.push_back(orLong(std::move(line)));
            line.clear();
        }
        if (!line.empty()) lines.push_back(orLong(std::move(line)));
    }
    EXPECT_FALSE(reader.failed());
    return lines;
}

// About eight megabytes: short and standard-width lines, now and then one of up to three
// megabytes, empty lines, and CR, LF and CR LF ends.
std::string randomInput(std::mt19937& random) {
    std::string input;
    const char* ends[] = {"\r\n", "\n", "\r"};
    while (input.size() < (8u << 20)) {
        std::size_t width = random() % 200;
        if (random() % 2000 == 0) width = random() % (3u << 20);
        if (random() % 20 == 0) width = 0;
        std::string line(width, 'x');
        for (std::size_t k = 0; k < width; k += 97)
            line[k] = static_cast<char>('A' + random() % 26);
        input += line + ends[random() % 3];
    }
    if (random() % 2 == 0) input += "last line without an end";
    return input;
}

TEST(LineReader, RunsWithAndWithoutReadAheadGiveTheLinesOfLineByLineReading) {
    std::mt19937 random(1213);
    test::TempDir dir;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string path = dir.writeFile("r.log", randomInput(random));
        const std::vector<std::string> expected = linesOneByOne(path);
        EXPECT_EQ(linesOfRuns(path, false), expected);
        EXPECT_EQ(linesOfRuns(path, true), expected);
    }
}

TEST(LineReader, ReadAheadFromAFifoGivesWhatTheFileGives) {
    std::mt19937 random(7);
    const std::string input = randomInput(random);
    test::TempDir dir;
    const std::vector<std::string> expected = linesOneByOne(dir.writeFile("a.log", input));
    const std::string fifo = (dir.path() / "pass.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread feed([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        for (std::size_t done = 0; done < input.size();) {
            const ssize_t n =
                ::write(fd, input.data() + done, std::min<std::size_t>(70000, input.size() - done));
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    const std::vector<std::string> lines = linesOfRuns(fifo, true);
    feed.join();
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace orvex

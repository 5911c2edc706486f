// The standard-line reader against a plain reading of the same rule: "PACKET", 32 fields of a
// blank and two upper-case hex digits, 42 blanks, 13 decimal digits, 157 characters in all.
#include "ingest/frame_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ingest/frame_bytes.h"

namespace orvex {
namespace {

bool upperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The rule spelled out character by character, with the general byte reader for the bytes.
std::optional<StandardLine> plainReading(const std::string& line) {
    if (line.size() != 157 || line.compare(0, 6, "PACKET") != 0) return {};
    for (std::size_t i = 0; i < 32; ++i) {
        const std::size_t at = 6 + 3 * i;
        if (line[at] != ' ' || !upperHex(line[at + 1]) || !upperHex(line[at + 2])) return {};
    }
    for (std::size_t k = 102; k < 144; ++k) {
        if (line[k] != ' ') return {};
    }
    std::int64_t ms = 0;
    for (std::size_t k = 144; k < 157; ++k) {
        if (line[k] < '0' || line[k] > '9') return {};
        ms = ms * 10 + (line[k] - '0');
    }
    return StandardLine{parseFrameBytes(line), ms};
}

std::string randomStandardLine(std::mt19937& random) {
    FrameBytes bytes;
    for (int i = 1; i <= FrameBytes::kCount; ++i) {
        bytes.set(i, static_cast<std::uint8_t>(random() & 0xFF));
    }
    std::string text(kStandardLineWidth, '?');
    writeStandardLine(bytes, static_cast<std::int64_t>(random() % 9'999'999'999'999LL),
                      text.data());
    return text;
}

// Both readers: the one loads use (vectors where the processor has them) and the portable one.
using Reader = std::optional<StandardLine> (*)(std::string_view);
class StandardLineReaders : public ::testing::TestWithParam<Reader> {};
INSTANTIATE_TEST_SUITE_P(Readers, StandardLineReaders,
                         ::testing::Values(&readStandardLine, &readStandardLinePortable));

TEST_P(StandardLineReaders, WrittenLinesReadBack) {
    std::mt19937 random(7);
    for (int n = 0; n < 2000; ++n) {
        const std::string line = randomStandardLine(random);
        const auto s = GetParam()(line);
        ASSERT_TRUE(s.has_value()) << line;
        const auto plain = plainReading(line);
        EXPECT_EQ(s->bytes, plain->bytes);
        EXPECT_EQ(s->receiveMs, plain->receiveMs);
    }
}

// Every byte value in every field, and receive times from 0 to thirteen nines.
TEST_P(StandardLineReaders, EveryByteAndTheExtremeReceiveTimes) {
    for (const std::int64_t ms : {0LL, 1LL, 99'999'999LL, 100'000'000LL, 9'999'999'999'999LL}) {
        for (int value = 0; value < 256; ++value) {
            FrameBytes bytes;
            for (int i = 1; i <= FrameBytes::kCount; ++i) {
                bytes.set(i, static_cast<std::uint8_t>(value + 7 * i));
            }
            std::string line(kStandardLineWidth, '?');
            writeStandardLine(bytes, ms, line.data());
            const auto s = GetParam()(line);
            ASSERT_TRUE(s.has_value()) << line;
            ASSERT_EQ(s->bytes, bytes) << line;
            ASSERT_EQ(s->receiveMs, ms) << line;
        }
    }
}

// One or two characters replaced anywhere (lower-case digits, blanks, letters beyond F, bytes
// above 127, NUL), or the length changed: the reader agrees with the plain rule every time.
TEST_P(StandardLineReaders, DamagedLinesAgreeWithThePlainRule) {
    const std::string replacements = std::string("0123456789ABCDEFGabcdef ZP\t\x7F\x80\xFF") + '\0';
    std::mt19937 random(11);
    int rejected = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string line = randomStandardLine(random);
        const int edits = 1 + static_cast<int>(random() % 2);
        for (int e = 0; e < edits; ++e) {
            line[random() % line.size()] = replacements[random() % replacements.size()];
        }
        if (random() % 50 == 0) line.pop_back();
        if (random() % 50 == 0) line.push_back('0');
        const auto s = GetParam()(line);
        const auto plain = plainReading(line);
        ASSERT_EQ(s.has_value(), plain.has_value()) << line;
        if (s) {
            ASSERT_EQ(s->bytes, plain->bytes) << line;
            ASSERT_EQ(s->receiveMs, plain->receiveMs) << line;
        } else {
            ++rejected;
        }
    }
    EXPECT_GT(rejected, 1000);  // the damage really reached the checks
}

}  // namespace
}  // namespace orvex

// Frame time labels written with the day kept from the label before, against frameTimeText which
// writes every label whole: runs of times through a day and across midnights, the way a log's
// frames come, jumps back and forth, times before 1970, the zero date and the extremes.
#include "export/row_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace orvex {
namespace {

std::vector<std::int64_t> extremeSeconds() {
    using L32 = std::numeric_limits<std::int32_t>;
    using L64 = std::numeric_limits<std::int64_t>;
    std::vector<std::int64_t> v = {0,
                                   -1,
                                   1,
                                   86399,
                                   86400,
                                   -86399,
                                   -86400,
                                   -86401,
                                   kZeroDate.seconds,
                                   kZeroDate.seconds - 1,
                                   L32::min(),
                                   L32::max(),
                                   std::int64_t{L32::min()} - L32::max(),
                                   std::int64_t{L32::max()} * 2,
                                   253402300799,  // 31.12.9999 23:59:59
                                   253402300800,
                                   -62135596800,  // 01.01.0001
                                   -62167219200,  // 01.01.0000
                                   -62167219201,
                                   L64::max() / 2,
                                   L64::min() / 2};
    return v;
}

// Sorted runs at the receive cadences a log shows, with the occasional jump (a new pass, a
// clock reference that moves the offset, a frame timed at the zero date).
std::vector<std::int64_t> randomSeconds() {
    std::mt19937_64 random(6021);  // a fixed seed: the same times on every run
    std::uniform_int_distribution<std::int64_t> anywhere(-4'000'000'000, 4'000'000'000);
    std::uniform_int_distribution<int> step(0, 90);
    std::uniform_int_distribution<int> jump(0, 999);
    std::vector<std::int64_t> v;
    std::int64_t t = 1331942400;  // 17.03.2012 00:00:00
    for (int i = 0; i < 300000; ++i) {
        const int j = jump(random);
        if (j == 0) t = anywhere(random);
        if (j == 1) t -= step(random) * 1000;
        if (j == 2) v.push_back(kZeroDate.seconds);
        t += step(random);
        v.push_back(t);
    }
    return v;
}

TEST(FrameTimeWriterTest, EqualsTheWholeLabelForEveryTime) {
    std::vector<std::int64_t> times = extremeSeconds();
    const std::vector<std::int64_t> random = randomSeconds();
    times.insert(times.end(), random.begin(), random.end());
    const std::vector<std::int64_t> extremes = extremeSeconds();
    times.insert(times.end(), extremes.begin(), extremes.end());  // again, after a kept day
    FrameTimeWriter writer;
    char text[kFrameTimeTextWidth];
    for (const std::int64_t seconds : times) {
        writer.write(DateValue{seconds}, text);
        ASSERT_EQ(std::string_view(text, sizeof text), frameTimeText(DateValue{seconds}))
            << seconds;
    }
}

// Blocks reused for piece after piece, with rows dropped again, hold exactly what was appended.
TEST(TextBlockTest, HoldsWhatWasAppendedAcrossGrowthAndReuse) {
    std::mt19937 random(44);
    TextBlock block;
    for (int piece = 0; piece < 4; ++piece) {
        std::string expected;
        block.clear();
        for (int i = 0; i < 20000; ++i) {
            const std::size_t size = block.size();
            const std::string cell(random() % 40, static_cast<char>('a' + random() % 26));
            const std::size_t separators = random() % 3;
            block.append(cell);
            block.append(separators, ';');
            block.append('\n');
            if (random() % 5 == 0) {
                block.truncate(size);
            } else {
                expected.append(cell).append(separators, ';').append(1, '\n');
            }
        }
        ASSERT_EQ(block.view(), expected);
    }
}

// Rows written as their numbers, each worker marking its rows, so the joined pieces show any row
// lost, repeated or out of order, and which worker formatted it.
FormatRows numberedRows(std::vector<int>& workerOfRow) {
    return [&workerOfRow](int worker, std::size_t first, std::size_t last, TextBlock& out) {
        for (std::size_t row = first; row < last; ++row) {
            if (row % 3 == 0) continue;  // a row without a line
            out.append(std::to_string(row));
            out.append('\n');
            workerOfRow[row] = worker;
        }
    };
}

std::string expectedRows(std::size_t rowCount) {
    std::string text = "head\n";
    for (std::size_t row = 1; row <= rowCount; ++row) {
        if (row % 3 != 0) text.append(std::to_string(row)).append("\n");
    }
    return text;
}

// An empty cell may be a view without an address; a new block has no buffer yet. Neither may
// reach memcpy (the sanitizers' build stops on it).
TEST(TextBlockTest, EmptyTextsOnAnEmptyBlockAddNothing) {
    TextBlock block;
    block.append(std::string_view{});
    block.append(std::size_t{0}, ';');
    EXPECT_EQ(block.view(), "");
    block.append(std::string_view{});
    block.append("x");
    block.append(std::string_view{});
    EXPECT_EQ(block.view(), "x");
}

TEST(FormatInBlocksTest, PiecesJoinToEveryRowInOrderOnOneThreadOrTwo) {
    for (const std::size_t parallelFrom : {std::size_t{0}, std::size_t{1000}}) {
        for (const std::size_t blockRows : {1, 2, 3, 7, 64}) {
            for (std::size_t rowCount = 0; rowCount <= 60; ++rowCount) {
                std::vector<int> workerOfRow(rowCount + 1, -1);
                TextBlock block;
                block.append("head\n");
                std::string joined;
                const bool ok = formatInBlocks(
                    rowCount, blockRows, parallelFrom, numberedRows(workerOfRow),
                    [&joined](std::string_view piece) {
                        joined.append(piece);
                        return true;
                    },
                    block);
                ASSERT_TRUE(ok);
                ASSERT_EQ(joined, expectedRows(rowCount)) << blockRows << " " << rowCount;
                // On two threads, blocks alternate between the workers.
                for (std::size_t row = 1; row <= rowCount; ++row) {
                    if (row % 3 == 0) continue;
                    const int expected =
                        parallelFrom == 0 ? static_cast<int>((row - 1) / blockRows % 2) : 0;
                    ASSERT_EQ(workerOfRow[row], expected) << blockRows << " " << row;
                }
            }
        }
    }
}

TEST(FormatInBlocksTest, RefusedPieceStopsTheRowsAfterIt) {
    constexpr std::size_t kRows = 50;
    for (const std::size_t parallelFrom : {std::size_t{0}, std::size_t{1000}}) {
        std::vector<int> workerOfRow(kRows + 1, -1);
        const std::string all = expectedRows(kRows);
        for (std::size_t refuseAt = 1; refuseAt <= 10; ++refuseAt) {
            TextBlock block;
            block.append("head\n");
            std::string joined;
            std::size_t calls = 0;
            const bool ok = formatInBlocks(
                kRows, 5, parallelFrom, numberedRows(workerOfRow),
                [&](std::string_view piece) {
                    joined.append(piece);
                    return ++calls < refuseAt;
                },
                block);
            EXPECT_FALSE(ok);
            EXPECT_EQ(calls, refuseAt);
            EXPECT_EQ(all.compare(0, joined.size(), joined), 0);
        }
    }
}

TEST(FormatInBlocksTest, FailureOnEitherThreadIsPassedOn) {
    for (const int failing : {0, 1}) {
        const FormatRows format = [failing](int worker, std::size_t, std::size_t, TextBlock&) {
            if (worker == failing) throw std::bad_alloc();
        };
        TextBlock block;
        std::size_t pieces = 0;
        EXPECT_THROW(
            formatInBlocks(
                100, 10, 0, format, [&pieces](std::string_view) { return ++pieces, true; }, block),
            std::bad_alloc)
            << failing;
        EXPECT_LE(pieces, 1u);
    }
}

}  // namespace
}  // namespace orvex

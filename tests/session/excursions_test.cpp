// Grouping out-of-limit values into excursions: runs, single frames, a value back inside, a
// silence between passes, the two sides, and counter changes.
#include "session/excursions.h"

#include <gtest/gtest.h>

#include "decode/limits_file.h"
#include "session/open_log.h"
#include "session/session.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;

// Base receive time of every frame in this file; each Frame's seconds are added to it, so {10,
// 220} is received ten seconds after it.
const long long kT0 = test::unixMs(2012, 3, 17, 10, 0, 0);

// Battery voltage = raw * 0.018 - 0.0668: 220 → 3.8932, 190 → 3.3532, 180 → 3.1732,
// 240 → 4.2532 (with yellow 3.5-4.2 and red 3.3-4.25).
struct Frame {
    long long seconds;  // after kT0
    std::uint8_t raw;
};

// One expected excursion; first and last are positions in the frames vector, and expectExcursions
// turns them into table rows.
struct Expected {
    LimitState state;
    std::size_t first;  // index into the frames, from 0
    std::size_t last;
    std::size_t frames;
    std::string worst;
};

// Builds a log of a clock reference followed by one packet per frame, with raw at the given byte,
// opens it into session and runs findExcursions. The shipped limits of index are dereferenced
// unchecked, so index must have shipped limits.
std::vector<Excursion> excursionsOf(const std::vector<Frame>& frames, ParameterIndex index,
                                    std::uint8_t packetType, std::uint8_t subtype, int byte,
                                    Session& session) {
    test::TempDir dir;
    std::vector<std::string> lines = {test::referenceLine(kT0, 2012, 3, 17, 10, 0, 0)};
    for (const Frame& f : frames) {
        lines.push_back(packetLine(packetType, subtype, kT0 + f.seconds * 1000, {{byte, f.raw}}));
    }
    // EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions returning
    // void.
    EXPECT_TRUE(openLog(session, dir.writeLog("x.log", lines)).ok);
    return findExcursions(session.frames, session.table, index, *shippedLimits().find(index));
}

void expectExcursions(const std::vector<Excursion>& found, const std::vector<Expected>& expected,
                      const Session& session) {
    // Sizes are asserted first so the loop never reads past the end of expected.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Excursion& e = found[i];
        EXPECT_EQ(e.state, expected[i].state) << i;
        // Rows count from 1 and row 1 holds the reference line, so frame position 0 is row 2 and
        // position 1 is row 3.
        EXPECT_EQ(e.firstRow, expected[i].first + 2) << i;  // slot 1 is the clock reference
        EXPECT_EQ(e.lastRow, expected[i].last + 2) << i;
        EXPECT_EQ(e.frames, expected[i].frames) << i;
        EXPECT_EQ(e.worst.valueText('.'), expected[i].worst) << i;
        // The reported worst value must be the one stored at worstRow.
        EXPECT_EQ(session.table.value(e.worstRow, e.index), e.worst) << i;
    }
}

// Limits: red below 3.3, yellow below 3.5. Frames 1-3 read 3.3532, 3.1732, 3.3532 and form one
// RedLow excursion whose worst is 3.1732. Frames 7 and 8 are both yellow but 1220 s apart, so they
// split. At frame 9, 4.2532 is above red 4.25, and frame 10 is on the low side again, so the side
// change splits it.
TEST(Excursions, RunsSingleFramesGapsAndSides) {
    const std::vector<Frame> frames = {
        {10, 220},   {20, 190},   {30, 180},   {40, 190},  // 1-3: yellow, red, yellow: one, red
        {50, 220},   {60, 190},   {70, 220},               // 5: a single frame
        {80, 190},   {1300, 190},                          // 7, 8: twenty minutes apart: two
        {1310, 240}, {1320, 190}, {1330, 220},             // 9: high side, then 10: low side
    };
    Session session;
    const auto found = excursionsOf(frames, 33, 0x02, 0x19, 11, session);
    expectExcursions(found,
                     {
                         {LimitState::RedLow, 1, 3, 3, "3.1732"},
                         {LimitState::YellowLow, 5, 5, 1, "3.3532"},
                         {LimitState::YellowLow, 7, 7, 1, "3.3532"},
                         {LimitState::YellowLow, 8, 8, 1, "3.3532"},
                         {LimitState::RedHigh, 9, 9, 1, "4.2532"},
                         {LimitState::YellowLow, 10, 10, 1, "3.3532"},
                     },
                     session);
    // The last frame reads 3.8932, inside 3.5-4.2, so the current state is Normal; index 34 with
    // empty limits is also Normal.
    EXPECT_EQ(currentLimitState(session.table, 33, *shippedLimits().find(33)), LimitState::Normal);
    EXPECT_EQ(currentLimitState(session.table, 34, ParameterLimits{}), LimitState::Normal);
}

TEST(Excursions, NoneInsideTheLimits) {
    Session session;
    // 220, 200, 230 give 3.8932, 3.5332, 4.0732, all inside the yellow band.
    EXPECT_TRUE(
        excursionsOf({{10, 220}, {20, 200}, {30, 230}}, 33, 0x02, 0x19, 11, session).empty());
}

// Values 5,5,6,6,7,8,8 change at positions 2, 4 and 5. Positions 4 and 5 are adjacent, so they
// merge into one excursion of two frames whose worst is the last value, 8.
TEST(Excursions, EveryChangeOfABootCounter) {
    // Boot attempts in bytes 15-16 of the OBC status packet; the low byte is enough here.
    const std::vector<Frame> frames = {{10, 5}, {20, 5}, {30, 6}, {40, 6},
                                       {50, 7}, {60, 8}, {70, 8}};
    Session session;
    const auto found = excursionsOf(frames, 333, 0x01, 0x19, 15, session);
    expectExcursions(found,
                     {
                         {LimitState::Changed, 2, 2, 1, "6"},
                         {LimitState::Changed, 4, 5, 2, "8"},
                     },
                     session);
    EXPECT_EQ(currentLimitState(session.table, 333, *shippedLimits().find(333)),
              LimitState::Normal);  // 8 after 8
    // The first frame has no predecessor, so it counts as Normal and not Changed.
    EXPECT_EQ(seriesStates(session.table, 333, *shippedLimits().find(333)),
              (std::vector<LimitState>{LimitState::Normal, LimitState::Normal, LimitState::Changed,
                                       LimitState::Normal, LimitState::Changed, LimitState::Changed,
                                       LimitState::Normal}));
}

}  // namespace
}  // namespace orvex

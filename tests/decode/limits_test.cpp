// Limit states at their bounds, the shipped limits and a user file over them, and the problems
// a malformed limits file reports.
#include "decode/limits.h"

#include <gtest/gtest.h>

#include "decode/limits_file.h"
#include "test_support.h"

namespace orvex {
namespace {

// Bounds rise from red low 3.3 to red high 4.25, with the yellow band between them.
ParameterLimits batteryLimits() {
    ParameterLimits l;
    l.redLow = 3.3;
    l.yellowLow = 3.5;
    l.yellowHigh = 4.2;
    l.redHigh = 4.25;
    return l;
}

// A value exactly on a bound takes the milder state. 3.3 equals redLow and is YellowLow, 3.5 is
// Normal, 4.2 is Normal and 4.25 is YellowHigh; only a value strictly past a bound moves to the
// next state.
TEST(Limits, StatesAtTheExactBounds) {
    const ParameterLimits l = batteryLimits();
    const std::pair<double, LimitState> cases[] = {
        {3.2999, LimitState::RedLow},    {3.3, LimitState::YellowLow},
        {3.4999, LimitState::YellowLow}, {3.5, LimitState::Normal},
        {4.2, LimitState::Normal},       {4.2001, LimitState::YellowHigh},
        {4.25, LimitState::YellowHigh},  {4.2501, LimitState::RedHigh},
        {-1e300, LimitState::RedLow},    {1e300, LimitState::RedHigh},
    };
    for (const auto& [v, state] : cases) {
        EXPECT_EQ(l.stateOf(Value::real(v)), state) << v;
    }
    // Whole numbers are compared as numbers: 3 is below 3.3, and 4 lies in the normal band.
    EXPECT_EQ(l.stateOf(Value::whole(3)), LimitState::RedLow);
    EXPECT_EQ(l.stateOf(Value::whole(4)), LimitState::Normal);
    // Texts, hex words and missing values have no limit state.
    EXPECT_EQ(l.stateOf(Value::text("LOW")), LimitState::Normal);
    EXPECT_EQ(l.stateOf(Value::hexWord(0, 1)), LimitState::Normal);
    EXPECT_EQ(l.stateOf(Value{}), LimitState::Normal);
}

// An unset bound never fires, so with only yellowLow set even 1e9 is Normal.
TEST(Limits, OneSidedBoundsAndChangeAlarms) {
    ParameterLimits floor;
    floor.yellowLow = 0;
    EXPECT_EQ(floor.stateOf(Value::real(-0.01)), LimitState::YellowLow);
    EXPECT_EQ(floor.stateOf(Value::real(1e9)), LimitState::Normal);

    ParameterLimits counter;
    counter.alarmOnChange = true;
    // With no previous value, or an empty one, there is nothing to compare and the state is
    // Normal. Any difference, up or down, is Changed.
    EXPECT_EQ(counter.stateOf(Value::whole(7)), LimitState::Normal);  // first value
    EXPECT_EQ(counter.stateOf(Value::whole(7), Value::whole(7)), LimitState::Normal);
    EXPECT_EQ(counter.stateOf(Value::whole(8), Value::whole(7)), LimitState::Changed);
    EXPECT_EQ(counter.stateOf(Value::whole(6), Value::whole(7)), LimitState::Changed);
    EXPECT_EQ(counter.stateOf(Value::whole(8), Value{}), LimitState::Normal);
    // A red bound outranks a change.
    counter.redHigh = 100;
    EXPECT_EQ(counter.stateOf(Value::whole(101), Value::whole(7)), LimitState::RedHigh);
}

// Every problem the shipped text gives fails the test with its own text. Index 305 must have no
// shipped entry, because the malformed-file checks refuse limits for it.
TEST(LimitsFile, ShippedLimitsReadWithoutProblems) {
    const LimitsRead read = readLimits(shippedLimitsText(), "data/limits.toml");
    for (const LimitsProblem& p : read.problems) ADD_FAILURE() << p.text();
    ASSERT_NE(shippedLimits().find(33), nullptr);
    EXPECT_EQ(shippedLimits().find(33)->redLow, 3.3);
    EXPECT_EQ(shippedLimits().find(33)->yellowLow, 3.5);
    EXPECT_FALSE(shippedLimits().find(33)->comment.empty());
    ASSERT_NE(shippedLimits().find(333), nullptr);
    EXPECT_TRUE(shippedLimits().find(333)->alarmOnChange);
    for (const ParameterIndex i : {34, 36, 65, 66, 69, 70, 101, 340, 341, 342, 343}) {
        EXPECT_NE(shippedLimits().find(i), nullptr) << i;
    }
    EXPECT_EQ(shippedLimits().find(305), nullptr);
}

// Each table in the user file replaces the shipped entry of its index whole, so 33 keeps only its
// yellow_low and loses its shipped red_low. An empty table leaves its index without limits.
// Indices the file does not name keep their shipped entries.
TEST(LimitsFile, UserEntriesOverrideShippedOnesOneByOne) {
    test::TempDir dir;
    const std::string file = dir.writeFile("user.toml",
                                           "[33]\nyellow_low = 3.6\n"
                                           "[36]\n"  // empty: no limits for 36
                                           "[290]\nred_low = -120.5\n");
    const LimitsLoad load = loadLimits(file);
    EXPECT_EQ(load.message, "");
    ASSERT_NE(load.limits.find(33), nullptr);
    EXPECT_EQ(load.limits.find(33)->yellowLow, 3.6);
    EXPECT_EQ(load.limits.find(33)->redLow, std::nullopt);  // the whole entry is replaced
    EXPECT_EQ(load.limits.find(36), nullptr);
    ASSERT_NE(load.limits.find(290), nullptr);
    EXPECT_EQ(load.limits.find(290)->redLow, -120.5);
    ASSERT_NE(load.limits.find(69), nullptr);  // untouched shipped entry
    EXPECT_EQ(load.limits.find(69)->redLow, shippedLimits().find(69)->redLow);
    // Without a user file the shipped limits apply as they are.
    EXPECT_EQ(loadLimits("").limits.find(33)->yellowLow, 3.5);
}

// One malformed limits text and the start of the first problem it must report.
struct Malformed {
    std::string text;
    std::string problem;  // "line:column: what" begins with this
};

// Only the first problem is checked, and only as a prefix: rfind at position 0 tests that the text
// begins with the file name and the expected start. A wrongly typed value is reported at the
// value's column, as column 11 after "red_low = ". Disagreeing bounds within one table are
// reported at the table name, 1:2.
TEST(LimitsFile, MalformedFilesNameLineColumnAndWhatIsWrong) {
    const std::vector<Malformed> cases = {
        {"[33\nred_low = 3\n", "1:4: "},
        {"[33]\nred_low = 3\nred_low = 4\n",
         "3:11: Error while parsing key-value pair: cannot redefine"},
        {"[237]\nred_low = 1\n", "1:2: no parameter has the index \"237\""},
        {"[battery]\nred_low = 1\n", "1:2: no parameter has the index \"battery\""},
        {"33 = 3.5\n", "1:6: [33] must be a table of limits"},
        {"[33]\nred_low = 4\nred_high = 3\n", "1:2: red_low is above red_high in [33]"},
        {"[33]\nyellow_low = 3.6\nyellow_high = 3.5\n",
         "1:2: yellow_low is above yellow_high in [33]"},
        {"[33]\nred_low = \"low\"\n", "2:11: red_low must be a number"},
        {"[33]\nred_high = [4]\n", "2:12: red_high must be a number"},
        {"[33]\nred_low = nan\n", "2:11: red_low must be a finite number"},
        {"[33]\nred_lo = 3\n", "2:1: unknown key \"red_lo\""},
        {"[33]\nchanges = \"yes\"\n", "2:11: changes takes \"alarm\""},
        {"[33]\ncomment = 5\n", "2:11: comment must be a text in quotes"},
        {"[33]\nchanges = \"alarm\"\n", "1:2: changes = \"alarm\" needs a whole-number parameter"},
        {"[305]\nred_low = 1\n", "1:2: parameter 305 shows texts or hex words"},
    };
    for (const Malformed& c : cases) {
        const LimitsRead read = readLimits(c.text, "user.toml");
        ASSERT_FALSE(read.problems.empty()) << c.text;
        EXPECT_EQ(read.problems[0].text().rfind("user.toml:" + c.problem, 0), 0u)
            << read.problems[0].text() << " for " << c.text;
    }
}

// One bad key anywhere rejects the whole file, so the valid yellow_low of 3.9 for 33 is not
// applied and 3.5 stays. The message gives the file, line and column of the fault.
TEST(LimitsFile, AMalformedUserFileLeavesTheShippedLimitsAndSaysSo) {
    test::TempDir dir;
    const std::string file = dir.writeFile("user.toml", "[33]\nyellow_low = 3.9\n[34]\nx = 1\n");
    const LimitsLoad load = loadLimits(file);
    EXPECT_EQ(load.limits.find(33)->yellowLow, 3.5);
    EXPECT_NE(load.message.find(file + ":4:1: unknown key \"x\""), std::string::npos)
        << load.message;
    EXPECT_NE(load.message.find("the shipped limits apply"), std::string::npos);
    // A missing file falls back the same way, with the system's reason after the name.
    const LimitsLoad missing = loadLimits((dir.path() / "none.toml").string());
    EXPECT_NE(missing.message.find("none.toml: No such file or directory"), std::string::npos)
        << missing.message;
    EXPECT_EQ(missing.limits.find(33)->yellowLow, 3.5);
}

}  // namespace
}  // namespace orvex

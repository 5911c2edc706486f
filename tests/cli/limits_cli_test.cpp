// orvex-decode limits and explain: outputs and exit statuses.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "cli_run.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;

const long long kT0 = test::unixMs(2012, 3, 17, 10, 0, 0);

using test::CliRun;

CliRun run(const std::vector<std::string>& args) {
    return test::runCli(args);
}

// The limits command prints this header even when there are no excursions.
const std::string kHeader = "index\tcaption\tstate\tfrom\tto\tworst\tframes\n";

class LimitsCliTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string low;   // battery below its floor in two frames
    std::string fine;  // everything inside the limits

    void SetUp() override {
        const std::string reference = test::referenceLine(kT0, 2012, 3, 17, 10, 0, 0);
        // The raw bytes 220, 190, 180 and 220 give 3.8932, 3.3532, 3.1732 and 3.8932 at 10:00:01
        // to 10:00:04. Only the middle two lie below the shipped floor.
        low = dir.writeLog("low.log", {reference, packetLine(0x02, 0x19, kT0 + 1000, {{11, 220}}),
                                       packetLine(0x02, 0x19, kT0 + 2000, {{11, 190}}),
                                       packetLine(0x02, 0x19, kT0 + 3000, {{11, 180}}),
                                       packetLine(0x02, 0x19, kT0 + 4000, {{11, 220}})});
        fine =
            dir.writeLog("fine.log", {reference, packetLine(0x02, 0x19, kT0 + 1000, {{11, 220}})});
    }
};

TEST_F(LimitsCliTest, ExcursionsAsTsvWithStatusFive) {
    const CliRun r = run({"limits", low});
    EXPECT_EQ(r.status, 5) << r.err;
    // The two low frames merge into one red-low excursion from 10:00:02 to 10:00:03. Its worst
    // value is 3.1732 and it covers 2 frames.
    EXPECT_EQ(r.out, kHeader +
                         "33\tBattery Voltage\tred-low\t17.03.2012 10:00:02\t17.03.2012 "
                         "10:00:03\t3.1732\t2\n");
    // Two logs are merged before checking, and the decimal separator also applies to the worst
    // value.
    const CliRun comma = run({"--decimal-separator", ",", "limits", fine, low});
    EXPECT_EQ(comma.status, 5);
    EXPECT_NE(comma.out.find("\t3,1732\t2\n"), std::string::npos) << comma.out;
}

TEST_F(LimitsCliTest, StatusZeroWhenEveryValueIsInside) {
    const CliRun r = run({"limits", fine});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kHeader);
    EXPECT_EQ(r.err, "");
}

TEST_F(LimitsCliTest, AUserFileOverridesAndAMalformedOneIsReported) {
    const std::string loose = dir.writeFile("loose.toml", "[33]\nred_low = 3.0\n");
    // A floor of 3.0 is below every value in the log, so the user file replaces the shipped limit
    // and the status is 0.
    const CliRun r = run({"limits", low, "--limits", loose});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string bad = dir.writeFile("bad.toml", "[33]\nred_low = 3.0\nred_high = 2\n");
    // --limits may come before the log. The contradictory file is rejected as a whole, and the
    // shipped limits still find the excursion.
    const CliRun b = run({"limits", "--limits", bad, low});
    EXPECT_EQ(b.status, 5);  // the shipped limits apply
    EXPECT_NE(b.err.find(bad + ":1:2: red_low is above red_high in [33]"), std::string::npos)
        << b.err;
    EXPECT_NE(b.err.find("the shipped limits apply"), std::string::npos) << b.err;
}

TEST_F(LimitsCliTest, LimitsUsageAndLoadErrors) {
    // Each case is a usage error: limits without a log, --limits with a command other than limits,
    // and --limits without a file.
    EXPECT_EQ(run({"limits"}).status, 1);
    EXPECT_EQ(run({"frames", low, "--limits", "x.toml"}).status, 1);
    EXPECT_EQ(run({"limits", low, "--limits"}).status, 1);
    EXPECT_EQ(run({"limits", low, (dir.path() / "none.log").string()}).status, 2);
    EXPECT_NE(run({"--help"}).out.find("5 limits: some value is out of limits"), std::string::npos);
}

TEST_F(LimitsCliTest, ExplainPrintsTheInspectorText) {
    // Frame 3 is the 190 byte: frame 1 is the reference line and frame 2 holds 220.
    const CliRun r = run({"explain", low, "33", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Parameter:     33 Battery Voltage (V)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Frame:         3 of 5\n"), std::string::npos);
    EXPECT_NE(r.out.find("Packet:        02/19 decodeEpsBattery, kind 21\n"), std::string::npos);
    EXPECT_NE(r.out.find("Frame time:    17.03.2012 10:00:02\n"), std::string::npos);
    // The hex dump marks the byte that was decoded (0xBE at offset 11) with brackets.
    EXPECT_NE(r.out.find("            9  00  00 [BE] 00"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Conversion:    byte 11 = 0xBE = 190; 190 \u00D7 0.018 \u2212 0.0668 = "
                         "3.3532\n"),
              std::string::npos);
    // Value gives the full conversion result, while Current value gives it with two decimals.
    EXPECT_NE(r.out.find("Value:         3.3532\nCurrent value: 3.35\n"), std::string::npos);
    const CliRun last = run({"explain", low, "33", "last"});
    EXPECT_EQ(last.status, 0);
    EXPECT_NE(last.out.find("Frame:         5 of 5\n"), std::string::npos) << last.out;
}

TEST_F(LimitsCliTest, ExplainUsageErrors) {
    // A frame number of 0, 9 or -1, frame 1 (the reference line, which has no battery value),
    // index 237, a non-number, and a missing frame operand are each refused.
    const std::vector<std::vector<std::string>> bad = {
        {"explain", low, "33"},       {"explain", low, "33", "0"},     {"explain", low, "33", "9"},
        {"explain", low, "33", "1"},  {"explain", low, "237", "2"},    {"explain", low, "x", "2"},
        {"explain", low, "33", "-1"}, {"explain", low, "305", "last"},
    };
    for (const auto& args : bad) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 1) << args[2] << " " << (args.size() > 3 ? args[3] : "");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(r.err.empty());
    }
    // One operand more: the first ones are logs (here "33", which is none).
    const CliRun extra = run({"explain", low, "33", "2", "4"});
    // With five operands, everything before the index and frame is read as a log, so "33" fails to
    // open and the status is 2, not a usage error.
    EXPECT_EQ(extra.status, 2);
    EXPECT_EQ(extra.err, "orvex-decode: Cannot open 33: No such file or directory\n");
}

}  // namespace
}  // namespace orvex

// orvex-decode --derived: derived parameters listed, printed, tabled, limited and explained like
// the decoded ones; problems of the file as FILE:LINE warnings.
#include <gtest/gtest.h>

#include "cli/cli.h"
#include "cli_run.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;

const long long kT0 = test::unixMs(2012, 3, 17, 10, 0, 0);

// Battery voltage p33 = raw * 0.018 - 0.0668: 220 -> 3.8932, 180 -> 3.1732 (at 10:00:01, :02).
class DerivedCliTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string log;
    std::string derived;

    void SetUp() override {
        log = dir.writeLog("x.log", {test::referenceLine(kT0, 2012, 3, 17, 10, 0, 0),
                                     packetLine(0x02, 0x19, kT0 + 1000, {{11, 220}}),
                                     packetLine(0x02, 0x19, kT0 + 2000, {{11, 180}})});
        derived = dir.writeFile("d.toml",
                                "[[derived]]\nindex = 1001\ncaption = \"Doubled\"\n"
                                "unit = \"V\"\ndecimals = 2\nexpression = \"p33 * 2\"\n"
                                "[[derived]]\nindex = 1002\ncaption = \"Bad\"\n"
                                "expression = \"p33 +\"\n");
    }
};

TEST_F(DerivedCliTest, EveryCommandTakesThem) {
    const test::CliRun series = test::runCli({"series", log, "1001", "--derived", derived});
    EXPECT_EQ(series.status, 0) << series.err;
    EXPECT_EQ(series.out, "17.03.2012 10:00:01 UTC:   7.79 V\n17.03.2012 10:00:02 UTC:   6.35 V\n");
    // The warning is written to standard error while the status stays 0, so a broken entry does
    // not stop the command.
    EXPECT_EQ(series.err, "orvex-decode: warning: " + derived +
                              ":7: the expression cannot be read: Unexpected end of expression\n");

    const test::CliRun current =
        test::runCli({"--decimal-separator", ",", "current", log, "--derived", derived});
    // Derived values come after every decoded parameter. Parameter 363 is empty because this log
    // has no 01/1A packet, and 1001 holds the last frame's 3.1732 × 2 = 6.3464, printed as 6,35.
    EXPECT_TRUE(current.out.ends_with("\n363\t\n1001\t6,35\n")) << current.out;

    const test::CliRun parameters = test::runCli({"parameters", "--derived", derived});
    EXPECT_TRUE(parameters.out.starts_with("index\tcaption\tunit\tpage\tpacket\texpression\n"));
    // With derived parameters loaded, the listing gains an expression column, and a derived row
    // shows "Derived" as its page and "derived" as its packet.
    EXPECT_TRUE(parameters.out.ends_with("\n1001\tDoubled\tV\tDerived\tderived\tp33 * 2\n"));

    const test::CliRun table = test::runCli({"table", log, "--derived", derived});
    EXPECT_NE(table.out.find(",1001 Doubled\n"), std::string::npos);
    // The derived column comes last. Its first row is 3.8932 × 2 = 7.7864, rounded to two
    // decimals.
    EXPECT_NE(table.out.find(",7.79\n"), std::string::npos) << table.out;

    const test::CliRun explain =
        test::runCli({"explain", log, "1001", "last", "--derived", derived});
    EXPECT_EQ(explain.status, 0) << explain.err;
    EXPECT_NE(explain.out.find("Expression:    p33 * 2\n"), std::string::npos) << explain.out;
    // Frame 3 is the second packet, because the reference line is frame 1.
    EXPECT_NE(explain.out.find("Input p33 = 3.1732 from frame 3 at 17.03.2012 10:00:02\n"),
              std::string::npos)
        << explain.out;
    EXPECT_NE(explain.out.find("Conversion:    byte 11 = 0xB4 = 180"), std::string::npos)
        << explain.out;
}

TEST_F(DerivedCliTest, LimitsFileSetsLimitsOnThem) {
    // Only the 10:00:02 value 6.35 is below 7, so there is one excursion covering one frame, and
    // the status is 5.
    const std::string limits = dir.writeFile("l.toml", "[1001]\nred_low = 7\n");
    const test::CliRun r = test::runCli({"limits", log, "--limits", limits, "--derived", derived});
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(
        r.out.find("1001\tDoubled\tred-low\t17.03.2012 10:00:02\t17.03.2012 10:00:02\t6.35\t1\n"),
        std::string::npos)
        << r.out;
}

TEST_F(DerivedCliTest, UnknownIndicesAndUnreadableFiles) {
    // An entry whose expression cannot be read defines no parameter, so its index is as unknown as
    // 1001 is without --derived.
    EXPECT_EQ(test::runCli({"series", log, "1002", "--derived", derived}).status, 1);
    EXPECT_EQ(test::runCli({"series", log, "1001"}).status, 1);
    const test::CliRun missing = test::runCli({"current", log, "--derived", log + ".none"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "orvex-decode: Cannot read " + log + ".none: No such file or directory\n");
    EXPECT_EQ(test::runCli({"current", log, "--derived"}).status, 1);
    // A directory given to --derived cannot be read, which gives status 2, not the usage status.
    EXPECT_EQ(test::runCli({"current", log, "--derived", dir.path().string()}).status, 2);
}

}  // namespace
}  // namespace orvex

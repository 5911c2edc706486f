// orvex-decode where things go wrong: standard output that cannot be written, operands that look
// like options, --help next to a bad option, file names that are not UTF-8.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "cli/cli.h"
#include "cli/output.h"
#include "test_support.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using test::packetLine;

const long long kT0 = test::unixMs(2012, 3, 17, 10, 0, 0);

// What one in-memory run of orvex-decode gave: its exit status and the text of both streams.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Both streams go to string streams, so this form of the run never meets a failing descriptor. It
// is the reference the descriptor runs are compared against.
Outcome run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::run(args, out, err);
    return {status, out.str(), err.str()};
}

class CliRobustness : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string log;

    void SetUp() override {
        // A reference line and two packets of different kinds: enough for every command to have
        // output to write.
        log = dir.writeLog("pass.log", {test::referenceLine(kT0, 2012, 3, 17, 10, 0, 0),
                                        packetLine(0x02, 0x19, kT0 + 1000, {{11, 220}}),
                                        packetLine(0x02, 0x1A, kT0 + 2000, {{9, 5}})});
    }
};

// A descriptor whose writes fail, and the reason they give.
struct BrokenOutput {
    // Names the case in the failure trace.
    const char* what;
    // Opens a fresh descriptor for each command, because every run is expected to close the one it
    // was given.
    std::function<int()> open;
    // The errno whose strerror text must end the error message.
    int error;
};

TEST_F(CliRobustness, UnwritableStandardOutputEndsWithStatusFourAndTheReason) {
    // A closed pipe must give EPIPE here rather than end the test program.
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    const std::vector<BrokenOutput> outputs = {
        {"a full disk", [] { return ::open("/dev/full", O_WRONLY); }, ENOSPC},
        {"a pipe whose reader is gone",
         [] {
             int ends[2];
             // The read end is closed at once, so every write to ends[1] fails. A failed pipe()
             // returns -1, which the ASSERT_GE below turns into a failure.
             if (::pipe(ends) != 0) return -1;
             ::close(ends[0]);
             return ends[1];
         },
         EPIPE},
        {"a descriptor open for reading only", [] { return ::open("/dev/null", O_RDONLY); }, EBADF},
    };
    // Every kind of output is covered, including commands that take no log (parameters, --help,
    // --version).
    const std::vector<std::vector<std::string>> commands = {
        {"frames", log},       {"current", log}, {"timeframes", log}, {"table", log},
        {"series", log, "33"}, {"csv", log},     {"parameters"},      {"--help"},
        {"--version"}};
    for (const BrokenOutput& o : outputs) {
        for (const auto& args : commands) {
            SCOPED_TRACE(std::string(o.what) + ": " + args[0]);
            const int fd = o.open();
            ASSERT_GE(fd, 0);
            std::ostringstream err;
            EXPECT_EQ(cli::runToDescriptor(args, fd, err), cli::kNotWritable);
            // The reason must be the last thing on the error stream, with the text the system
            // gives for that errno.
            EXPECT_TRUE(err.str().ends_with("orvex-decode: Cannot write standard output: " +
                                            std::string(std::strerror(o.error)) + "\n"))
                << err.str();
            // F_GETFD returns -1 on a descriptor that is no longer open, which proves the run
            // closed fd itself.
            EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "descriptor left open";
        }
    }
    ::signal(SIGPIPE, previous);
}

// The cases include runs that fail (frames without a log, an unknown index), so the status and
// error text must match too, not only the output.
TEST_F(CliRobustness, WritableStandardOutputGetsEverythingAndKeepsTheStatus) {
    const std::string file = (dir.path() / "out.txt").string();
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"frames", log}, {"series", log, "33"}, {"frames"}, {"series", log, "999"}}) {
        SCOPED_TRACE(args[0]);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::ostringstream err;
        const int status = cli::runToDescriptor(args, fd, err);
        const Outcome expected = run(args);
        EXPECT_EQ(status, expected.status);
        EXPECT_EQ(test::readFile(file), expected.out);
        EXPECT_EQ(err.str(), expected.err);
    }
}

TEST_F(CliRobustness, DoubleDashEndsTheOptions) {
    // The working directory moves into the temporary folder so that relative operands such as "-h"
    // name the copies made below; it is restored at the end.
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    // Copies of the log under names that look like options; each one prints the same frames as the
    // log.
    for (const char* name : {"-h", "--x.log", "--sets"}) {
        fs::copy_file(log, dir.path() / name, fs::copy_options::overwrite_existing);
    }
    const std::string frames = run({"frames", log}).out;
    ASSERT_FALSE(frames.empty());
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // empty: not compared
    };
    // After "--" every argument is an operand, even one that looks like an option. Without "--",
    // "-h" is the help and "--x.log" an unknown option. A "--" in front of the command is refused.
    const std::vector<Case> cases = {
        {{"frames", "--", log}, 0, frames},
        {{"frames", "--", "-h"}, 0, frames},
        {{"frames", "--", "--x.log"}, 0, frames},
        {{"--decimal-separator", ",", "frames", "--", "--sets"}, 0, frames},
        {{"series", "--", "-h", "33"}, 0, run({"series", log, "33"}).out},
        {{"series", log, "--", "33"}, 0, run({"series", log, "33"}).out},
        {{"frames", log, "--"}, 0, frames},
        {{"frames", "-h"}, 0, cli::usage()},             // without "--" it is the help
        {{"frames", "--x.log"}, 1, ""},                  // and an unknown option
        {{"frames", "--", log, "x"}, 2, ""},             // two logs, the second missing
        {{"frames", "--", "-h", "--x.log"}, 0, frames},  // two copies: every frame once
        {{"frames", "--"}, 1, ""},
        {{"csv", "--", log, "--sets", "eps2"}, 1, ""},  // after "--", no option
        {{"--", "frames", log}, 1, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (!c.out.empty()) {
            EXPECT_EQ(r.out, c.out);
        }
        // Every case that ends with status 1 prints the usage after a blank line.
        if (c.status == 1) {
            EXPECT_NE(r.err.find("\n\nUsage:"), std::string::npos) << r.err;
        }
    }
    // The first 35 characters show the reason, a blank line and the start of the usage text.
    EXPECT_EQ(run({"frames", "--"}).err.substr(0, 35), "orvex-decode: frames takes LOG\n\nUsa");
    // "--x.log" loads as the copy, and the missing x alone is reported, with the system's reason
    // and no usage text.
    EXPECT_EQ(run({"frames", "--", "--x.log", "x"}).err,
              "orvex-decode: Cannot open x: No such file or directory\n");
    fs::current_path(previous);
}

// --help is answered wherever it stands, with commands, operands or --version beside it. An
// unknown option wins either before or after it.
TEST_F(CliRobustness, HelpIsAnsweredUnlessAnOptionIsUnknown) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--help"}, 0, ""},
        {{"-h"}, 0, ""},
        {{"frames", "--help"}, 0, ""},
        {{"--help", "frames", log, "x"}, 0, ""},
        {{"--help", "--decimal-separator", ";"}, 0, ""},
        {{"--version", "--help"}, 0, ""},
        {{"--help", "--bogus"}, 1, "orvex-decode: unknown option --bogus\n\nUsage:"},
        {{"--bogus", "--help"}, 1, "orvex-decode: unknown option --bogus\n\nUsage:"},
        {{"frames", log, "--help", "--semicolom"},
         1,
         "orvex-decode: unknown option --semicolom\n\nUsage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(r.out, cli::usage());
            EXPECT_TRUE(r.err.empty()) << r.err;
        } else {
            EXPECT_TRUE(r.out.empty());
            // rfind from position 0 returns 0 only when err starts with the expected text.
            EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        }
    }
}

// An empty list and a lone comma both name no set. The run must fail before anything is written,
// so no export file appears beside the log.
TEST_F(CliRobustness, EmptySetListIsAUsageError) {
    for (const std::string& sets : {std::string(), std::string(",")}) {
        const Outcome r = run({"csv", log, "--sets", sets});
        EXPECT_EQ(r.status, 1) << sets;
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(fs::exists(dir.path() / "pass_eps_2.csv"));
    }
    EXPECT_EQ(
        run({"csv", log, "--sets", ""})
            .err.rfind("orvex-decode: --sets takes a list such as adcs2,eps2,eps3\n\nUsage:", 0),
        0u);
}

// Each stem goes into the paths as raw bytes. The output and error texts must hold the same bytes,
// with no conversion.
TEST_F(CliRobustness, FileNamesArePrintedAsTheirBytes) {
    // UTF-8, Latin-1 (not UTF-8) and bytes that Windows-1252 would turn into other characters.
    for (const std::string stem : {"\xC3\x9C"
                                   "berflug-\xC3\xA9",
                                   "x\xDCy",
                                   "a\x80\x9F"
                                   "b"}) {
        SCOPED_TRACE(stem);
        const std::string copy = (dir.path() / (stem + ".log")).string();
        fs::copy_file(log, copy);
        const Outcome csv = run({"csv", copy, "--sets", "eps2"});
        EXPECT_EQ(csv.status, 0) << csv.err;
        // With no --output, the export goes beside the log: its stem plus the set's suffix.
        EXPECT_EQ(csv.out, (dir.path() / (stem + "_eps_2.csv")).string() + "\n");
        const std::string missing = (dir.path() / (stem + "-gone.log")).string();
        const Outcome load = run({"frames", missing});
        EXPECT_EQ(load.status, 2);
        EXPECT_EQ(load.err.rfind("orvex-decode: Cannot open " + missing + ": ", 0), 0u) << load.err;
        // A target the export refuses names its file the same way.
        fs::create_directory(dir.path() / (stem + "_eps_3.csv"));
        const Outcome refused = run({"csv", copy, "--sets", "eps3"});
        EXPECT_EQ(refused.status, 4);
        EXPECT_EQ(refused.err, "orvex-decode: Cannot write " +
                                   (dir.path() / (stem + "_eps_3.csv")).string() +
                                   ": Is a directory\n");
    }
}

}  // namespace
}  // namespace orvex

namespace orvex {
namespace {

// An empty operand names no log, index or row; before it was refused, "series LOG ''" read past
// the operands it had.
TEST(CliOperands, EmptyOperandsAndTheNonParameterIndicesAreUsageErrorsThatSayWhy) {
    const test::TempDir dir;
    const std::string log = dir.writeLog("pass.log", {packetLine(0x02, 0x19, kT0, {{11, 0xE5}})});
    // Each case pairs arguments with text its message must contain. Index 1 and index 2 point to
    // the commands that print what those indices hold; 0 and -1 fall outside 33-38.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"series", log, ""}, "series takes LOG INDEX, none of them empty"},
        {{"series", "", "33"}, "series takes LOG INDEX, none of them empty"},
        {{"explain", log, "33", ""}, "explain takes LOG INDEX ROW, none of them empty"},
        {{"explain", log, "", "last"}, "explain takes LOG INDEX ROW, none of them empty"},
        {{"frames", ""}, "frames takes LOG"},
        {{"frames", log, ""}, "none of them empty"},
        {{"current", "--", ""}, "none of them empty"},
        {{"limits", log, "--limits", ""}, "--limits takes a FILE"},
        {{"series", log, "1"}, "index 1 is no parameter; beacons LOG prints the beacon texts"},
        {{"series", log, "2"}, "index 2 is no parameter; timeframes LOG prints the time frames"},
        {{"series", log, "0"}, "INDEX must be a whole number, one of 33-38"},
        {{"series", log, "-1"}, "INDEX must be a whole number, one of 33-38"},
    };
    // Every case must end with status 1 and a message starting with the program's name, and print
    // nothing on standard output.
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_TRUE(r.err.starts_with("orvex-decode: ")) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << c.message;
    }
}

}  // namespace
}  // namespace orvex

// orvex-decode over several logs and folders: the same output as for the hand-made merged log.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "cli_run.h"
#include "merge_reference.h"
#include "session/archive.h"
#include "session/session.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;
using test::referenceLine;
using test::unixMs;

const long long kT0 = unixMs(2012, 3, 17, 10, 0, 0);

using test::CliRun;

// Runs orvex-decode through the shared test helper, which gives the status and both output
// streams.
CliRun run(const std::vector<std::string>& args) {
    return test::runCli(args);
}

// Two stations' copies of a pass, one with a line the loader warns about.
class ArchiveCliTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    // Log b's first packet repeats a's second with the same arguments 800 ms later. That makes the
    // one duplicate the warnings test expects to be dropped. Its second line has no receive time,
    // which is the warning at b:2.
    std::vector<std::vector<std::string>> files{
        {referenceLine(kT0, 2012, 3, 17, 10, 0, 5), packetLine(0x02, 0x19, kT0 + 1000, {{11, 200}}),
         packetLine(0x03, 0x19, kT0 + 4000, {{11, 90}})},
        {packetLine(0x02, 0x19, kT0 + 1800, {{11, 200}}), "PACKET 02 garbage",
         packetLine(0x02, 0x19, kT0 + 3000, {{11, 201}})}};
    // The folder also gets a readme.txt, so a folder run that matches the merged log's output
    // shows that files not ending in .log are passed over.
    std::string folder = (dir.path() / "passes").string();
    std::string a, b, merged;

    void SetUp() override {
        std::filesystem::create_directories(folder);
        a = dir.writeLog("passes/a.log", files[0]);
        b = dir.writeLog("passes/b.log", files[1]);
        dir.writeFile("passes/readme.txt", "not a log");
        // The expected output comes from the hand-made merge of both files' lines, written as one
        // log beside the folder.
        merged = dir.writeFile("merged.log", test::referenceMerge(files, false).text);
    }
};

TEST_F(ArchiveCliTest, FolderAndLogsPrintWhatTheMergedLogPrints) {
    // Each command is run once on the merged log for the expected output. It is then run on the
    // folder, on a and b, and on a and b after "--"; all must print the same bytes.
    for (const std::vector<std::string>& command : {std::vector<std::string>{"frames"},
                                                    {"timeframes"},
                                                    {"current"},
                                                    {"table"},
                                                    {"series", "33"},
                                                    {"explain", "33", "last"}}) {
        // Operands after the log, such as the index and row, follow it, as in "series LOG 33".
        std::vector<std::string> one = {command[0], merged};
        one.insert(one.end(), command.begin() + 1, command.end());
        const CliRun expected = run(one);
        ASSERT_EQ(expected.status, 0) << expected.err;
        for (const std::vector<std::string>& logs :
             {std::vector<std::string>{folder}, {a, b}, {"--", a, b}}) {
            std::vector<std::string> args = {command[0]};
            args.insert(args.end(), logs.begin(), logs.end());
            args.insert(args.end(), command.begin() + 1, command.end());
            const CliRun r = run(args);
            EXPECT_EQ(r.status, 0) << command[0] << r.err;
            EXPECT_EQ(r.out, expected.out) << command[0];
        }
    }
}

TEST_F(ArchiveCliTest, WarningsNameFileAndLineAndTheDuplicatesDropped) {
    const CliRun r = run({"frames", folder});
    EXPECT_EQ(r.err,
              "orvex-decode: warning: 1 line(s) without a receive time; their frame time counts "
              "from 30.12.1899\n"
              "orvex-decode: warning: 1 duplicate frame(s) dropped: another log holds the same "
              "bytes within 10 s\n"
              "orvex-decode: warning: " +
                  b + ":2: no receive time at columns 145-157\n");
    // With --keep-duplicates the repeated packet stays, so the output is exactly one frame line
    // longer.
    const CliRun kept = run({"frames", "--keep-duplicates", a, b});
    EXPECT_EQ(kept.out.size(), r.out.size() + 179);  // one more stored frame line
}

// The folder holds no log itself, only a sub-folder with a copy of a.
TEST_F(ArchiveCliTest, FoldersWithoutLogsAndSubFolders) {
    const std::string empty = (dir.path() / "empty").string();
    std::filesystem::create_directories(empty + "/day1");
    std::filesystem::copy_file(a, empty + "/day1/a.log");
    const CliRun flat = run({"current", empty});
    EXPECT_EQ(flat.status, cli::kNotLoadable);
    EXPECT_EQ(flat.err, "orvex-decode: " + empty +
                            " holds no .log files (--recursive looks into its sub-folders)\n");
    const CliRun deep = run({"--recursive", "current", empty});
    EXPECT_EQ(deep.status, 0) << deep.err;
    // With --recursive the only log found is the copy of a, so the output is that of a alone.
    EXPECT_EQ(deep.out, run({"current", a}).out);
    // parameters takes no log, so --recursive next to it is a usage error.
    EXPECT_EQ(run({"parameters", "--recursive"}).status, cli::kUsage);
}

TEST_F(ArchiveCliTest, CsvOfSeveralLogsGoesToTheOutputPrefix) {
    const CliRun refused = run({"csv", folder});
    EXPECT_EQ(refused.status, cli::kUsage);
    EXPECT_TRUE(refused.err.starts_with(
        "orvex-decode: csv of several logs or a folder needs --output PREFIX\n"));
    // This writes merged_eps_2.csv beside the merged log (the log's stem plus the set's suffix);
    // it is the reference compared at the end.
    ASSERT_EQ(run({"csv", merged}).status, 0);
    const std::string prefix = (dir.path() / "out" / "a_to_b").string();
    std::filesystem::create_directories(dir.path() / "out");
    const CliRun written = run({"csv", a, b, "--output", prefix, "--sets", "eps2,adcs2"});
    ASSERT_EQ(written.status, 0) << written.err;
    // Each file written is printed on its own line: the prefix plus the set's suffix. adcs2 comes
    // before eps2 here, although --sets named eps2 first.
    EXPECT_EQ(written.out, prefix + "_adcs_2.csv\n" + prefix + "_eps_2.csv\n");
    EXPECT_EQ(test::readFile(prefix + "_eps_2.csv"),
              test::readFile((dir.path() / "merged_eps_2.csv").string()));
    // --output belongs to csv only.
    EXPECT_EQ(run({"frames", a, "--output", prefix}).status, cli::kUsage);
}

TEST_F(ArchiveCliTest, CsvNeverWritesOverOneOfTheLogs) {
    // With the prefix x the eps2 target is x_eps_2.csv, the very file passed as the second log.
    // The run must refuse it and leave its bytes as they were.
    const std::string log = dir.writeLog("x_eps_2.csv", files[1]);  // a log by another name
    const std::string before = test::readFile(log);
    const CliRun r = run({"csv", a, log, "--output", (dir.path() / "x").string()});
    EXPECT_EQ(r.status, cli::kNotWritable);
    EXPECT_NE(r.err.find("Cannot write " + log + ": that is the log itself"), std::string::npos);
    EXPECT_EQ(test::readFile(log), before);
}

// One log: the title is its path and there is no CSV prefix. Several: the title counts the files
// and names the first and last by file name. The prefix is the first log's folder, its stem,
// "_to_" and the last log's stem, with only the final extension dropped ("pass-0318.b"). Only
// files 0 and 2 get paths. Once a folder is set, it is the title.
TEST(ArchiveNames, TitleAndCsvPrefixFollowTheFirstAndLastLog) {
    Session s;
    s.logPath = "/data/one.log";
    EXPECT_EQ(logTitle(s), "/data/one.log");
    EXPECT_EQ(defaultCsvPrefix(s), "");
    s.archive.files.resize(3);
    s.archive.files[0].path = "/data/st1/pass-0317.log";
    s.archive.files[2].path = "/data/st2/pass-0318.b.log";
    EXPECT_EQ(logTitle(s), "3 logs: pass-0317.log \u2026 pass-0318.b.log");
    EXPECT_EQ(defaultCsvPrefix(s), "/data/st1/pass-0317_to_pass-0318.b");
    s.archive.folder = "/data";
    EXPECT_EQ(logTitle(s), "/data");
}

}  // namespace
}  // namespace orvex

// Replacing export files: the log is never a target under any name, existing targets keep their
// mode and are replaced only when the caller may write them, an interrupted export leaves no
// temporary file and a killed one's is removed by the next export.
#include "export/file_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <thread>

#include "session/csv_dialog_model.h"
#include "session/open_log.h"
#include "session/session.h"
#include "test_support.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using test::packetLine;
using test::readFile;

const long long kT0 = test::unixMs(2012, 3, 17, 10, 0, 0);

std::vector<std::string> sampleLines() {
    return {packetLine(0x02, 0x1A, kT0, {{9, 0x0A}, {11, 0xA0}}),
            packetLine(0x02, 0x1A, kT0 + 1000, {{12, 255}})};
}

// The eps2 export set is dereferenced unchecked, so it must exist.
const CsvExportSet& eps2() {
    return *findCsvExportSet("eps2");
}

// lstat, so a symbolic link reports its own mode; 07777 keeps the permission, set-id and sticky
// bits.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// The export's temporary files left in a folder.
std::vector<std::string> temporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".orvex-tmp-") != std::string::npos) names.push_back(name);
    }
    return names;
}

// Each test gets a fresh folder holding pass.log; target is the path the eps2 export writes for
// it, as the status checks below compare against target.
class ReplaceTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    Session session;
    std::string log;
    fs::path target;

    void SetUp() override {
        log = dir.writeLog("pass.log", sampleLines());
        target = dir.path() / "pass_eps_2.csv";
    }
    void load(const std::string& path) {
        const LoadResult r = openLog(session, path);
        ASSERT_TRUE(r.ok) << r.error;
    }
};

TEST_F(ReplaceTest, TheLogItselfIsNeverATargetUnderAnyName) {
    struct Case {
        const char* what;
        std::function<std::string()> arrange;  // returns the path the log is opened by
    };
    const fs::path folder = dir.path();
    const std::vector<Case> cases = {
        {"the log opened through a link, its real name is the target's",
         [&] {
             // The log now lives under the name the export derives for Q.log, and it is opened
             // through the link Q.log.
             fs::rename(log, folder / "Q_eps_2.csv");
             fs::create_symlink("Q_eps_2.csv", folder / "Q.log");
             return (folder / "Q.log").string();
         }},
        {"the target is a symbolic link to the log",
         [&] {
             fs::create_symlink("pass.log", target);
             return log;
         }},
        {"the target is a hard link of the log",
         [&] {
             fs::create_hard_link(log, target);
             return log;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases leave links and renamed files behind, so everything is cleared and the log
        // rewritten before each case.
        fs::remove(target);
        fs::remove(folder / "Q.log");
        fs::remove(folder / "Q_eps_2.csv");
        log = dir.writeLog("pass.log", sampleLines());
        const std::string opened = c.arrange();
        load(opened);
        const std::string before = readFile(opened);
        const std::string csvPath = csvOutputPath(opened, eps2());
        const CsvWriteResult r = writeCsvFile(session, ',', eps2());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, "Cannot write " + csvPath + ": that is the log itself");
        // The window's dialog goes through the same export.
        CsvDialogModel dialog;
        // Only the second export set is checked; the dialog must refuse with the same status as
        // writeCsvFile.
        dialog.checked = {false, true, false};
        EXPECT_FALSE(generateCsv(session, dialog));
        EXPECT_EQ(dialog.status, r.status);
        EXPECT_EQ(readFile(opened), before);
        EXPECT_TRUE(temporaries(folder).empty());
    }
}

TEST_F(ReplaceTest, ExistingTargetsKeepModeAndAreReplacedOnlyWhenWritable) {
    load(log);
    const fs::path other = dir.path() / "other.csv";
    // Setting the mask is the only way to read it, so the old mask is restored at once. A new file
    // gets 0666 & ~mask, for example 0644 under mask 022.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string reason;  // empty: replaced
        mode_t mode;         // of the target afterwards, for a replaced one
    };
    // mode is captured by value because the parameter is gone once older returns; dir and target
    // are still captured by reference.
    const auto older = [&](mode_t mode) {
        return [&, mode] {
            dir.writeFile("pass_eps_2.csv", "older");
            ::chmod(target.c_str(), mode);
        };
    };
    // mode is checked only for replaced targets, so refused cases carry 0.
    const std::vector<Case> cases = {
        {"absent", [] {}, "", static_cast<mode_t>(0666 & ~mask)},
        {"private 0600", older(0600), "", 0600},
        {"group-readable 0640", older(0640), "", 0640},
        {"group-writable 0664", older(0664), "", 0664},
        {"nobody may write it (0444), not even root", older(0444), "Permission denied", 0},
        {"a folder", [&] { fs::create_directory(target); }, "Is a directory", 0},
        {"a FIFO", [&] { ::mkfifo(target.c_str(), 0644); }, "not a regular file", 0},
        {"a hard link: the other name keeps the old content",
         [&] {
             // The other name must keep "older", so the target is replaced by a new file and not
             // rewritten in place.
             older(0640)();
             fs::create_hard_link(target, other);
         },
         "", 0640},
        {"a symbolic link: the link is replaced, the file it names kept",
         [&] {
             dir.writeFile("other.csv", "older");
             fs::create_symlink("other.csv", target);
         },
         "", static_cast<mode_t>(0666 & ~mask)},
    };
    const std::string expected = csvContent(csvSource(session), ',', eps2());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all because one case leaves a folder at target.
        fs::remove_all(target);
        fs::remove(other);
        c.arrange();
        const CsvWriteResult r = writeCsvFile(session, ',', eps2());
        if (c.reason.empty()) {
            ASSERT_TRUE(r.ok) << r.status;
            // Even when target was a link, a success leaves a regular file there.
            EXPECT_FALSE(fs::is_symlink(target));
            EXPECT_EQ(readFile(target), expected);
            EXPECT_EQ(modeOf(target), c.mode);
            if (fs::exists(other)) {
                EXPECT_EQ(readFile(other), "older");
            }
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.status, "Cannot write " + target.string() + ": " + c.reason);
            // The content is compared only when a regular file is left, which the folder and FIFO
            // cases do not leave.
            if (fs::is_regular_file(target)) {
                EXPECT_EQ(readFile(target), "older");
            }
        }
        EXPECT_TRUE(temporaries(dir.path()).empty());
    }
}

TEST_F(ReplaceTest, AFileTheCallerMayNotWriteIsKept) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file; the check cannot refuse it";
    load(log);
    dir.writeFile("pass_eps_2.csv", "older");
    ::chmod(target.c_str(), 0466);  // others may write, the owner may not
    const CsvWriteResult r = writeCsvFile(session, ',', eps2());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, "Cannot write " + target.string() + ": Permission denied");
    EXPECT_EQ(readFile(target), "older");
    EXPECT_EQ(modeOf(target), 0466u);
}

TEST_F(ReplaceTest, RootReplacingAnotherUsersFileLeavesItThatUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user";
    load(log);
    dir.writeFile("pass_eps_2.csv", "older");
    ::chmod(target.c_str(), 0640);
    // Gives the file another user's and group's ids, so the check below shows the replacement
    // keeps owner, group and mode.
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(writeCsvFile(session, ',', eps2()).ok);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Ends the export by sig once the temporary file is complete, in a child process.
void exportInterruptedBy(int sig, const Session& session) {
    ::signal(sig, SIG_DFL);
    removeTemporaryOnSignals();
    ReplaceHooks hooks;
    hooks.written = [sig](const std::string&) { ::raise(sig); };
    writeCsvFile(csvSource(session), ',', eps2(), hooks);
    std::_Exit(0);
}

TEST_F(ReplaceTest, InterruptedExportRemovesItsTemporaryAndEndsByTheSignal) {
    load(log);
    dir.writeFile("pass_eps_2.csv", "older");
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        EXPECT_EXIT(exportInterruptedBy(sig, session), ::testing::KilledBySignal(sig), "");
        // Checked in the parent after the child died: no temporary is left and the older target is
        // untouched.
        EXPECT_TRUE(temporaries(dir.path()).empty());
        EXPECT_EQ(readFile(target), "older");
    }
}

// Several files written at once (as the command's export sets are) and a signal while all are
// part-written: every temporary file goes, the older targets stay.
void exportsInterruptedTogether(const fs::path& folder) {
    ::signal(SIGTERM, SIG_DFL);
    removeTemporaryOnSignals();
    constexpr int kFiles = 3;
    // One count per writer plus the main thread, so SIGTERM is raised only after each writer has
    // written its part and is blocked.
    std::latch started(kFiles + 1);
    std::vector<std::jthread> writers;
    for (int k = 0; k < kFiles; ++k) {
        writers.emplace_back([&, k] {
            replaceFile((folder / ("out" + std::to_string(k) + ".csv")).string(),
                        [&](const ByteSink& sink) {
                            sink("part of the file");
                            started.arrive_and_wait();
                            // The return below is never reached; it only gives the lambda the type
                            // replaceFile expects.
                            for (;;) ::pause();  // until the signal ends the process
                            return true;
                        });
        });
    }
    started.arrive_and_wait();
    ::raise(SIGTERM);
    // Reached only if SIGTERM did not end the process, which fails the test.
    std::_Exit(0);
}

TEST(ConcurrentReplace, ASignalRemovesTheTemporariesOfEveryFileBeingWritten) {
    const test::TempDir dir;
    for (int k = 0; k < 3; ++k) dir.writeFile("out" + std::to_string(k) + ".csv", "older");
    EXPECT_EXIT(exportsInterruptedTogether(dir.path()), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(temporaries(dir.path()).empty());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(readFile((dir.path() / ("out" + std::to_string(k) + ".csv")).string()), "older");
    }
}

// With SIGTERM already ignored, the raise in the written hook does nothing, the export finishes,
// the child exits 0 and the target holds the full content.
TEST_F(ReplaceTest, IgnoredSignalStaysIgnored) {
    load(log);
    const auto ignoring = [this] {
        ::signal(SIGTERM, SIG_IGN);
        removeTemporaryOnSignals();
        ReplaceHooks hooks;
        hooks.written = [](const std::string&) { ::raise(SIGTERM); };
        std::_Exit(writeCsvFile(csvSource(session), ',', eps2(), hooks).ok ? 0 : 1);
    };
    EXPECT_EXIT(ignoring(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(target), csvContent(csvSource(session), ',', eps2()));
}

TEST_F(ReplaceTest, KilledExportsTemporaryIsRemovedByTheNextExport) {
    load(log);
    // SIGKILL cannot be handled, so its temporary stays behind for the next export to remove.
    EXPECT_EXIT(exportInterruptedBy(SIGKILL, session), ::testing::KilledBySignal(SIGKILL), "");
    const std::vector<std::string> left = temporaries(dir.path());
    ASSERT_EQ(left.size(), 1u);
    // rfind at 0 is a prefix test: a hidden name beside the target, followed by the marker.
    EXPECT_EQ(left[0].rfind(".pass_eps_2.csv.orvex-tmp-", 0), 0u) << left[0];
    ASSERT_TRUE(writeCsvFile(session, ',', eps2()).ok);
    EXPECT_TRUE(temporaries(dir.path()).empty());
}

// A pid that no process has: a child's, once it was reaped.
pid_t goneProcess() {
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Removed only when the name is exactly "." + target name + ".orvex-tmp-" + digits + "-" + six
// letters or digits, and either the pid is gone or the file is older than kStaleAfterSeconds. Of
// the cases, only the first and third qualify, hence 2 below. The live pid with a fresh file is
// kept.
TEST(StaleTemporaries, OnlyTheExactNamesOfGoneOrOldExportsAreRemoved) {
    test::TempDir dir;
    const std::string target = (dir.path() / "k_adcs_2.csv").string();
    const std::string dead = std::to_string(goneProcess());
    const std::string alive = std::to_string(::getpid());
    const std::time_t now = std::time(nullptr);
    struct Case {
        std::string name;
        std::time_t age;
        bool removed;
    };
    const std::vector<Case> cases = {
        {".k_adcs_2.csv.orvex-tmp-" + dead + "-EMpVP3", 0, true},
        {".k_adcs_2.csv.orvex-tmp-" + alive + "-EMpVP3", 0, false},  // an export in progress
        {".k_adcs_2.csv.orvex-tmp-" + alive + "-aB3xYz", kStaleAfterSeconds + 60, true},
        {"k_adcs_2.csv.EMpVP3", kStaleAfterSeconds + 60, false},  // not a name of ours
        {".k_adcs_2.csv.orvex-tmp-" + dead + "-EMpVP", 0, false},
        {".k_adcs_2.csv.orvex-tmp-" + dead + "-EMpVP3x", 0, false},
        {".k_adcs_2.csv.orvex-tmp-x" + dead + "-EMpVP3", 0, false},
        {".k_adcs_2.csv.orvex-tmp--EMpVP3", 0, false},
        {".k_adcs_2.csv.orvex-tmp-" + dead + "-EMp.P3", 0, false},
        {".k_eps_2.csv.orvex-tmp-" + dead + "-EMpVP3", 0, false},  // another target's
        {"..k_adcs_2.csv.orvex-tmp-" + dead + "-EMpVP3", 0, false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.writeFile(c.name, "partial");
        // Access and modification times are both set to now minus age.
        const timespec times[2] = {{now - c.age, 0}, {now - c.age, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    // A folder with a qualifying name must survive, so only files are removed.
    fs::create_directory(dir.path() / (".k_adcs_2.csv.orvex-tmp-" + dead + "-Folder"));
    EXPECT_EQ(removeStaleTemporaries(target, now), 2);
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / (".k_adcs_2.csv.orvex-tmp-" + dead + "-Folder")));
}

// The stale-name check above expects this shape, with six characters in place of the X's.
TEST(TemporaryNames, AreHiddenBesideTheTargetAndNameTheProcess) {
    EXPECT_EQ(temporaryTemplate("/data/k_adcs_2.csv", 42),
              "/data/.k_adcs_2.csv.orvex-tmp-42-XXXXXX");
    EXPECT_EQ(temporaryTemplate("k.csv", 7), ".k.csv.orvex-tmp-7-XXXXXX");
}

}  // namespace
}  // namespace orvex

namespace orvex {
namespace {

// Pictures, workspaces and plot CSV files go through replaceFileWith with the loaded logs (and
// the workspace read) as the inputs it spares.
TEST(SparingReplace, NoInputIsATargetUnderAnyNameAndOtherTargetsAreReplacedWhole) {
    // Inputs are the log and the workspace; a hard link of either one is refused with the same
    // message.
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir)> arrange;  // makes out.png
        const char* refused;                               // empty: written
    };
    const std::vector<Case> cases = {
        {"a new file", [](const fs::path&) {}, ""},
        {"an older picture",
         [](const fs::path& d) { std::ofstream(d / "out.png", std::ios::binary) << "old"; }, ""},
        {"a symbolic link to the log",
         [](const fs::path& d) { fs::create_symlink("a.log", d / "out.png"); },
         "that is the log itself"},
        {"a hard link of the log",
         [](const fs::path& d) { fs::create_hard_link(d / "a.log", d / "out.png"); },
         "that is the log itself"},
        {"a hard link of the workspace",
         [](const fs::path& d) { fs::create_hard_link(d / "w.json", d / "out.png"); },
         "that is the log itself"},
        {"a folder", [](const fs::path& d) { fs::create_directory(d / "out.png"); },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        const std::string log = dir.writeFile("a.log", "the log\n");
        const std::string workspace = dir.writeFile("w.json", "{}");
        c.arrange(dir.path());
        const std::string target = (dir.path() / "out.png").string();
        const std::string reason = replaceFileWith(target, {log, workspace}, "picture");
        // find of an empty refused string matches at 0, so the next line checks emptiness exactly.
        EXPECT_NE(reason.find(c.refused), std::string::npos) << reason;
        EXPECT_EQ(reason.empty(), *c.refused == '\0') << reason;
        EXPECT_EQ(readFile(log), "the log\n");
        EXPECT_EQ(readFile(workspace), "{}");
        if (reason.empty()) {
            EXPECT_EQ(readFile(target), "picture");
        }
        EXPECT_TRUE(temporaries(dir.path()).empty());
    }
    // The same name as an input (the log given as --output) is refused before anything opens.
    const test::TempDir dir;
    // The target path equals an input path, so the refusal is decided from the names alone.
    const std::string log = dir.writeFile("b.png", "the log\n");
    EXPECT_EQ(replaceFileWith(log, {log}, "picture"), "that is the log itself");
    EXPECT_EQ(readFile(log), "the log\n");
}

TEST(SparingReplace, AFullDiskKeepsTheOlderFileAndLeavesNoTemporary) {
    const test::TempDir dir;
    const std::string target = dir.writeFile("out.svg", "older");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The limit is set in a child so the test process keeps its own file-size limit.
    if (child == 0) {
        // A file-size limit stands in for a full disk; its signal ignored, writes fail EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string reason = replaceFileWith(target, {}, std::string(100000, 'x'));
        ::_exit(reason == std::strerror(EFBIG) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(target), "older");
    EXPECT_TRUE(temporaries(dir.path()).empty());
}

}  // namespace
}  // namespace orvex

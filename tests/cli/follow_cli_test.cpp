// orvex-decode COMMAND LOG --follow, run as a process while the log is written in pieces: what it
// prints equals what the command prints for the final log; SIGTERM ends it with status 0, a
// deleted log with status 2, and a late first clock reference is announced, not reprinted. The
// tests wait for what the process shows (its output, its open log, its sleep), never a fixed time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "cli/cli.h"
#include "test_support.h"

namespace orvex {
namespace {

using namespace std::chrono_literals;

const long long kT0 = test::unixMs(2012, 3, 17, 10, 0, 0);

// How long a wait for the follower may take before the test gives up. Every wait ends as soon
// as what it waits for holds; the bound only has to outlast a loaded machine (CI runs the suite
// two at a time, under sanitizers too).
constexpr auto kPatience = 60s;

// Polls done until it holds or the patience is used up.
template <typename Done>
bool eventually(Done&& done) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
}

// orvex-decode with standard output and error in files.
class FollowingProcess {
  public:
    FollowingProcess(const std::vector<std::string>& args, const std::string& out,
                     const std::string& err) {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(o, STDOUT_FILENO);
            ::dup2(e, STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(ORVEX_DECODE_BINARY)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(ORVEX_DECODE_BINARY, argv.data());
            ::_exit(127);
        }
    }
    ~FollowingProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    FollowingProcess(const FollowingProcess&) = delete;
    FollowingProcess& operator=(const FollowingProcess&) = delete;

    // The exit status once it ended, or -1 if it did not end.
    int wait(int signal = 0) {
        if (signal != 0) ::kill(pid_, signal);
        int status = 0;
        if (!eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Whether it has path open and sleeps between two looks at it: it has read what path held
    // when it went to sleep. (Following, it blocks nowhere but in that sleep.)
    bool sleepsFollowing(const std::string& path) const {
        const std::string proc = "/proc/" + std::to_string(pid_);
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::canonical(path, ec);
        bool open = false;
        for (const auto& fd : std::filesystem::directory_iterator(proc + "/fd", ec)) {
            std::error_code e;
            open = open || std::filesystem::read_symlink(fd.path(), e) == file;
        }
        std::ifstream stat(proc + "/stat");
        std::string line;
        std::getline(stat, line);
        // "pid (comm) state ...": the state follows the last ')'.
        const std::size_t close = line.rfind(')');
        return open && close != std::string::npos && line.substr(close + 1, 3) == " S ";
    }

  private:
    pid_t pid_ = -1;
};

void append(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// Waits until the file holds text.
bool waitFor(const std::string& path, const std::string& text) {
    return eventually([&] { return test::readFile(path) == text; });
}

std::string nonFollowing(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(cli::run(args, out, err), cli::kOk);
    return out.str();
}

// Beacons, packets and clock references, the first reference on the first line.
std::string growingLog(int lines) {
    std::string log = test::referenceLine(kT0, 2012, 3, 17, 10, 0, 5) + "\r\n";
    for (int n = 1; n < lines; ++n) {
        const long long t = kT0 + n * 2000LL;
        if (n % 7 == 0) {
            log += test::beaconLine(t, "ORVEX-1 beacon text 12345678");
        } else if (n % 11 == 0) {
            log += test::referenceLine(t, 2012, 3, 17, 10, n / 30, n % 60);
        } else {
            log += test::packetLine(2, 0x19, t, {{11, static_cast<std::uint8_t>(n)}});
        }
        log += "\r\n";
    }
    return log;
}

// What cannot be followed is refused at once as a usage error, never followed in part.
TEST(FollowCli, RefusesWhatItCannotFollow) {
    test::TempDir dir;
    const std::string log = dir.writeLog("a.log", {test::packetLine(0x02, 0x19, 1000)});
    const std::string other = dir.writeLog("b.log", {test::packetLine(0x02, 0x19, 2000)});
    const std::vector<std::vector<std::string>> cases = {
        {"frames", log, other, "--follow"}, {"frames", dir.path().string(), "--follow"},
        {"current", log, "--follow"},       {"frames", log, "--follow", "--keep-duplicates"},
        {"frames", "-", "--follow"},
    };
    for (const auto& args : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(cli::run(args, out, err), 1) << args[1] << " " << args.back();
        EXPECT_TRUE(out.str().empty());
        EXPECT_FALSE(err.str().empty());
    }
}

TEST(FollowCli, PrintsWhatTheFinalLogPrints) {
    const std::string content = growingLog(90);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"frames"}, {"timeframes"}, {"series", "33"}, {"beacons"}}) {
        SCOPED_TRACE(command.front());
        test::TempDir dir;
        const std::string log = dir.writeFile("live.log", content.substr(0, 500));
        std::vector<std::string> args{command.front(), log};
        args.insert(args.end(), command.begin() + 1, command.end());
        const std::string out = (dir.path() / "out").string();
        FollowingProcess process(
            [&] {
                auto a = args;
                a.push_back("--follow");
                return a;
            }(),
            out, (dir.path() / "err").string());
        std::mt19937 random(7);
        for (std::size_t at = 500; at < content.size();) {
            const std::size_t piece =
                std::min<std::size_t>(1 + random() % 700, content.size() - at);
            append(log, std::string_view(content).substr(at, piece));
            at += piece;
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        }
        EXPECT_TRUE(waitFor(out, nonFollowing(args)));
        EXPECT_EQ(process.wait(SIGTERM), cli::kOk);
    }
}

TEST(FollowCli, WaitsForFramesAndEndsWhenTheLogIsDeleted) {
    test::TempDir dir;
    const std::string log = dir.writeFile("live.log", "");
    const std::string out = (dir.path() / "out").string();
    const std::string err = (dir.path() / "err").string();
    FollowingProcess process({"frames", log, "--follow"}, out, err);
    // Frames come only once it has read the empty log and waits.
    ASSERT_TRUE(eventually([&] { return process.sleepsFollowing(log); }));
    EXPECT_EQ(test::readFile(err), "");
    const std::string content = growingLog(5);
    append(log, content);
    EXPECT_TRUE(waitFor(out, nonFollowing({"frames", log})));
    // Deleted, and no file made under the name through the grace period.
    std::filesystem::remove(log);
    EXPECT_EQ(process.wait(), cli::kNotLoadable);
    EXPECT_EQ(test::readFile(err), "orvex-decode: " + log +
                                       " is missing; waiting for a file of that name\n"
                                       "orvex-decode: " +
                                       log + " was deleted\n");
}

// After the log is truncated, truncated to a shorter log, or rotated (renamed, the new file
// made some looks later), what is printed after the notice is exactly what the command prints
// for the file as it now is, and the first lines written after the change are all there.
TEST(FollowCli, PrintsWhatAFreshLoadPrintsAfterTruncationAndRotation) {
    const std::string old = growingLog(200);
    const std::string later = growingLog(50);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"frames"}, {"timeframes"}, {"series", "33"}, {"beacons"}}) {
        SCOPED_TRACE(command.front());
        test::TempDir dir;
        const std::string log = dir.writeFile("f.log", old);
        std::vector<std::string> args{command.front(), log};
        args.insert(args.end(), command.begin() + 1, command.end());
        std::vector<std::string> following = args;
        following.push_back("--follow");
        const std::string out = (dir.path() / "out").string();
        const std::string err = (dir.path() / "err").string();
        FollowingProcess process(following, out, err);
        const std::string before = nonFollowing(args);
        ASSERT_TRUE(waitFor(out, before));

        // Truncated to nothing, and 50 lines written once it has seen the empty file.
        std::filesystem::resize_file(log, 0);
        const std::string shortened = log + " was shortened; read again from the start\n";
        ASSERT_TRUE(eventually([&] {
            return test::readFile(err).find(shortened) != std::string::npos &&
                   process.sleepsFollowing(log);
        }));
        append(log, later);
        const std::string afterTruncation = before + nonFollowing(args);
        EXPECT_TRUE(waitFor(out, afterTruncation));

        // Truncated to a shorter log at once (no look in between may see it empty).
        std::ofstream(log, std::ios::binary | std::ios::trunc)
            << later.substr(0, later.find("\r\n", 2000) + 2);
        const std::string shorter = afterTruncation + nonFollowing(args);
        EXPECT_TRUE(waitFor(out, shorter));

        // Rotated: the new file is made after the follower has looked at the name without one.
        std::filesystem::rename(log, log + ".1");
        ASSERT_TRUE(eventually(
            [&] { return test::readFile(err).find(" is missing;") != std::string::npos; }));
        append(log, later.substr(0, 3000));
        append(log, later.substr(3000));
        EXPECT_TRUE(waitFor(out, shorter + nonFollowing(args)));
        EXPECT_EQ(process.wait(SIGTERM), cli::kOk);
        EXPECT_EQ(test::readFile(err),
                  "orvex-decode: " + shortened + "orvex-decode: " + shortened +
                      "orvex-decode: " + log + " is missing; waiting for a file of that name\n" +
                      "orvex-decode: " + log +
                      " was replaced by another file; read again from the start\n");
    }
}

// A FIFO put in the log's place is refused at once (the follower never waits for a writer).
TEST(FollowCli, EndsWhenAFifoReplacesTheLog) {
    test::TempDir dir;
    const std::string log = dir.writeFile("f.log", growingLog(20));
    const std::string out = (dir.path() / "out").string();
    const std::string err = (dir.path() / "err").string();
    FollowingProcess process({"frames", log, "--follow"}, out, err);
    ASSERT_TRUE(waitFor(out, nonFollowing({"frames", log})));
    std::filesystem::remove(log);
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    EXPECT_EQ(process.wait(), cli::kNotLoadable);
    EXPECT_NE(
        test::readFile(err).find("orvex-decode: Cannot follow " + log + ": not a regular file\n"),
        std::string::npos)
        << test::readFile(err);
}

TEST(FollowCli, AnnouncesLinesRetimedByALateFirstReference) {
    test::TempDir dir;
    std::string head;
    for (int n = 0; n < 3; ++n) head += test::packetLine(2, 0x19, kT0 + n * 1000) + "\r\n";
    const std::string log = dir.writeFile("live.log", head);
    const std::string out = (dir.path() / "out").string();
    const std::string err = (dir.path() / "err").string();
    FollowingProcess process({"frames", log, "--follow"}, out, err);
    // The three lines are printed before the reference arrives.
    const std::string printedBefore = nonFollowing({"frames", log});
    ASSERT_TRUE(waitFor(out, printedBefore));
    append(log, test::referenceLine(kT0 + 5000, 2012, 3, 17, 11, 0, 0) + "\r\n");
    const auto lines = [&] {
        const std::string printed = test::readFile(out);
        return std::count(printed.begin(), printed.end(), '\n');
    };
    const std::string announcement = "3 printed line(s); their frame times changed";
    EXPECT_TRUE(eventually([&] {
        return lines() == 4 && test::readFile(err).find(announcement) != std::string::npos;
    })) << test::readFile(out)
        << test::readFile(err);
    EXPECT_EQ(process.wait(SIGTERM), cli::kOk);
    // The three lines stay as printed; only the reference line follows them.
    const std::string printed = test::readFile(out);
    EXPECT_EQ(printed.substr(0, printedBefore.size()), printedBefore);
    EXPECT_EQ(lines(), 4);
    EXPECT_NE(test::readFile(err).find(announcement), std::string::npos) << test::readFile(err);
}

}  // namespace
}  // namespace orvex

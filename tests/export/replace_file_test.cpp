// The safe writer on its own, below any session: what reaches the target, what an abandoned
// write leaves, and which leftover temporary files a later write clears.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "export/file_replace.h"
#include "test_support.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using test::readFile;

// Sorted names let a test compare the whole folder against an exact list, so any temporary left
// behind shows up.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// temporaryTemplate with its X filled in, as mkstemp would.
std::string temporaryOf(const std::string& target, pid_t pid) {
    std::string name = temporaryTemplate(target, pid);
    // Only the last six characters are filled, the X that mkstemp requires, so the name matches
    // what a real write for that process id would create.
    std::replace(name.end() - 6, name.end(), 'X', 'q');
    return name;
}

// The child leaves at once through _Exit, skipping atexit handlers. waitpid reaps it, so the
// returned id names a process that has ended.
pid_t pidOfAnEndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(ReplaceFile, EveryPieceReachesTheTargetWhichKeepsTheOlderFilesMode) {
    test::TempDir dir;
    const std::string target = dir.writeFile("out.csv", "older content, longer than the new");
    ::chmod(target.c_str(), 0640);
    // The empty piece and the 300000-byte piece show that empty writes add nothing and large ones
    // arrive whole. The older content is longer than the new, so any leftover tail would show in
    // the read-back.
    const std::vector<std::string> pieces = {"a;b\r\n", "", std::string(300000, 'x'), "\r\n"};
    const std::string error = replaceFile(target, [&](const ByteSink& sink) {
        for (const std::string& piece : pieces) {
            if (!sink(piece)) return false;
        }
        return true;
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(readFile(target), pieces[0] + pieces[2] + pieces[3]);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The replacement must carry the 0640 mode set on the older file.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.csv"});
}

TEST(ReplaceFile, AFillThatGivesUpKeepsTheOlderFileAndLeavesNoTemporary) {
    test::TempDir dir;
    const std::string target = dir.writeFile("out.csv", "older");
    std::string temporary;
    ReplaceHooks hooks;
    hooks.written = [&](const std::string& path) { temporary = path; };
    const std::string error = replaceFile(
        target,
        [](const ByteSink& sink) {
            // The fill writes some bytes and then gives up. replaceFile must report EIO, never
            // call the written hook, and leave the older file with no temporary.
            sink("part of it");
            return false;
        },
        hooks);
    EXPECT_EQ(error, std::strerror(EIO));
    EXPECT_EQ(temporary, "") << "a write that gave up reached the rename step";
    EXPECT_EQ(readFile(target), "older");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.csv"});
}

TEST(ReplaceFile, LeftoversOfEndedOrStaleWritesGoOthersStay) {
    test::TempDir dir;
    const std::string target = (dir.path() / "out.csv").string();
    // Three leftovers: one from a process that has ended, one from this running process, and one
    // named for another target.
    const std::string ended = temporaryOf(target, pidOfAnEndedProcess());
    const std::string running = temporaryOf(target, ::getpid());
    const std::string otherTarget = temporaryOf((dir.path() / "other.csv").string(), 1);
    for (const std::string& path : {ended, running, otherTarget}) {
        dir.writeFile(fs::path(path).filename().string(), "x");
    }
    const std::time_t now = std::time(nullptr);
    EXPECT_EQ(removeStaleTemporaries(target, now), 1);  // the ended process's only
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(running));
    // Once untouched for long enough, even a running process's file is stale.
    EXPECT_EQ(removeStaleTemporaries(target, now + kStaleAfterSeconds + 1), 1);
    EXPECT_FALSE(fs::exists(running));
    // Even at a time past the stale limit, a temporary named for another target is left alone.
    EXPECT_TRUE(fs::exists(otherTarget)) << "another target's temporary was removed";
}

}  // namespace
}  // namespace orvex

// The input gate: every kind of input against every kind of file that may stand where it is
// expected. Nothing blocks, nothing unbounded is read, every refusal says why.
#include "ingest/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "decode/limits_file.h"
#include "test_support.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is closed and written out before the call returns. On a
// FIFO, the open waits until a reader opens the other end.
void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// One input that may stand where a file is expected, with the reason each input kind must give for
// it. An empty reason means the kind opens the input; nullptr means the kind is not tried with it.
struct HostileInput {
    const char* name;
    std::function<std::string(const fs::path& dir)> make;  // makes it, returns its path
    // Expected reason per kind: empty when the kind accepts it.
    const char* streamed;
    const char* regular;
    const char* side;
};

// Built once on first use. Each make lambda runs anew per test, in a directory of its own.
const std::vector<HostileInput>& hostileInputs() {
    static const std::vector<HostileInput> cases = {
        {"small regular file",
         [](const fs::path& d) {
             write(d / "small", "[33]\nred_low = 3.0\n");
             return (d / "small").string();
         },
         "", "", ""},
        {"side file over the bound",
         [](const fs::path& d) {
             // The comma expression creates the empty file and then yields its path. Resizing to
             // one byte past kSideFileMaxBytes makes a file over the side-file bound without
             // writing its contents. Only the side kind refuses it; both log kinds accept it.
             fs::resize_file((write(d / "big", ""), d / "big"), kSideFileMaxBytes + 1);
             return (d / "big").string();
         },
         "", "", "larger than 4 MB"},
        {"FIFO without a writer",
         [](const fs::path& d) {
             ::mkfifo((d / "fifo").c_str(), 0600);
             // Streamed is nullptr for this input, so only the regular and side kinds try it. They
             // must refuse it without waiting for a writer, or the test would hang.
             return (d / "fifo").string();
         },
         nullptr, "not a regular file", "not a regular file"},
        {"folder", [](const fs::path& d) { return d.string(); }, "Is a directory", "Is a directory",
         "Is a directory"},
        {"endless device", [](const fs::path&) { return std::string("/dev/zero"); },
         "a device, not a log file", "not a regular file", "not a regular file"},
        {"missing file", [](const fs::path& d) { return (d / "none").string(); },
         "No such file or directory", "No such file or directory", "No such file or directory"},
        {"dangling link",
         [](const fs::path& d) {
             // The target is never created, so the link resolves to nothing.
             fs::create_symlink(d / "gone", d / "dangling");
             return (d / "dangling").string();
         },
         "No such file or directory", "No such file or directory", "No such file or directory"},
        {"looping link",
         [](const fs::path& d) {
             // The link points at itself, so resolving it fails with the system's loop error.
             fs::create_symlink(d / "loop", d / "loop");
             return (d / "loop").string();
         },
         "Too many levels of symbolic links", "Too many levels of symbolic links",
         "Too many levels of symbolic links"},
        {"empty name", [](const fs::path&) { return std::string(); }, "No such file or directory",
         "No such file or directory", "No such file or directory"},
    };
    return cases;
}

// A fresh TempDir per case keeps each input apart from the files that earlier cases made.
TEST(InputGate, EachKindAcceptsOrRefusesEachHostileInputWithItsReasonAndNeverBlocks) {
    for (const HostileInput& c : hostileInputs()) {
        const test::TempDir dir;
        const std::string path = c.make(dir.path());
        const std::pair<InputKind, const char*> kinds[] = {{InputKind::StreamedLog, c.streamed},
                                                           {InputKind::RegularLog, c.regular},
                                                           {InputKind::SideFile, c.side}};
        for (const auto& [kind, expected] : kinds) {
            // A streamed FIFO would wait for its writer, as a reader of a pipe expects.
            if (expected == nullptr) continue;
            // A new InputFile per kind, so each refusal is checked on a file that no earlier open
            // touched.
            InputFile file;
            std::string reason;
            const bool opened = openInput(path, kind, file, reason);
            // The open succeeds exactly when the expected reason is empty. On a refusal the reason
            // must contain the expected text, and the file must hold no descriptor, so fd is -1.
            EXPECT_EQ(opened, *expected == '\0') << c.name << ": " << reason;
            if (*expected != '\0') {
                EXPECT_NE(reason.find(expected), std::string::npos) << c.name << ": " << reason;
                EXPECT_EQ(file.fd(), -1) << c.name;
            } else {
                EXPECT_GE(file.fd(), 0) << c.name;
            }
        }
    }
}

// The writer's open blocks until a reader opens the FIFO, so the streamed open is what lets the
// writer go on. The test ends only if openInput opens the read end and returns.
TEST(InputGate, AStreamedFifoIsReadOnceItsWriterComes) {
    const test::TempDir dir;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { write(fifo, "line\n"); });
    InputFile file;
    std::string reason;
    ASSERT_TRUE(openInput(fifo.string(), InputKind::StreamedLog, file, reason)) << reason;
    char text[16] = {};
    std::size_t got = 0;
    // A pipe may hand over fewer bytes than were written, so reads repeat until the five bytes of
    // "line\n" are in. A read of zero (end of file) or an error fails at once, and each read is
    // bounded by the room left in the 16-byte buffer.
    while (got < 5) {
        const ssize_t n = ::read(file.fd(), text + got, sizeof text - got);
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    // Joined before the text is checked and before the TempDir holding the FIFO goes out of scope.
    writer.join();
    EXPECT_EQ(std::string(text, got), "line\n");
}

// The 1000-byte file passes under the default bound and fails under a bound of 999, one byte below
// its size.
TEST(InputGate, SideFilesAreReadWholeUpToTheirBound) {
    const test::TempDir dir;
    const fs::path path = dir.path() / "limits.toml";
    write(path, std::string(1000, 'x'));
    std::string content;
    std::string reason;
    ASSERT_TRUE(readSideFile(path.string(), content, reason)) << reason;
    EXPECT_EQ(content.size(), 1000u);
    EXPECT_FALSE(readSideFile(path.string(), content, reason, 999));
    EXPECT_NE(reason.find("too large"), std::string::npos) << reason;
    EXPECT_EQ(content.size(), 1000u) << "a refused read leaves the content as it was";
}

// The third argument is a limit; 1000 is high enough that no case here reaches it. A TOML header
// counts one level per dotted part, so [a.b.c] gives 3. Brackets inside comments, inside basic
// strings with escaped quotes, and inside literal strings count nothing. In JSON mode "]]]]][["
// gives 2: the unmatched closers before the two openers do not lower the result.
TEST(InputGate, NestingDepthCountsBracketsAndDottedKeysOutsideStringsAndComments) {
    const struct {
        const char* text;
        bool toml;
        int depth;
    } cases[] = {
        {"[33]\nred_low = 3.3\n", true, 1},
        {"[a.b.c]\nx = 1.5\n", true, 3},
        {"a.b.c.d = 1\n", true, 3},
        {"x = [[1, 2.5], [3.25]]\n", true, 3},
        {"x = {a.b = 1}\n", true, 2},
        {"# [[[[[[ not nested\n[1]\n", true, 1},
        {"x = \"[[[[[\\\"[[[[\"\n", true, 0},
        {"x = '[[[['\n", true, 0},
        {R"({"panels": [{"traces": [{"index": 33}]}]})", false, 5},
        {R"({"a": "]]]]", "b": [[[]]]})", false, 4},
        {"]]]]][[", false, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(nestingDepth(c.text, c.toml, 1000), c.depth) << c.text;
    // Hostile depth is found in one pass and reported past the limit.
    const std::string deep = "[" + std::string(200000, 'a').replace(1, 199998, 199998, '.') + "]";
    EXPECT_GT(nestingDepth(deep, true), kMaxNesting);
    EXPECT_GT(nestingDepth(std::string(100000, '['), false), kMaxNesting);
}

// Each file here fails to load as a limits file, yet loading must not fail: the message names the
// path and the reason and says the shipped limits apply. The FIFO is named limits.toml and has no
// writer, so it must be refused without blocking. For each index from 1 to 363, a limit must exist
// exactly where a shipped one does.
TEST(InputGate, LimitsFilesThatAreNoLimitsFilesLeaveTheShippedLimitsWithTheirName) {
    const test::TempDir dir;
    const fs::path deep = dir.path() / "deep.toml";
    std::string header = "[a";
    // 50000 dotted parts in one header, far deeper than the 64 levels the message names.
    for (int i = 0; i < 50000; ++i) header += ".a";
    write(deep, header + "]\n");
    const fs::path fifo = dir.path() / "limits.toml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = dir.path() / "big.toml";
    write(big, "");
    fs::resize_file(big, kSideFileMaxBytes + 1);
    const struct {
        std::string path;
        const char* why;
    } cases[] = {{deep.string(), "nested deeper than 64 levels"},
                 {fifo.string(), "not a regular file"},
                 {big.string(), "larger than 4 MB"},
                 {dir.path().string(), "Is a directory"},
                 {"/dev/zero", "not a regular file"}};
    for (const auto& c : cases) {
        const LimitsLoad load = loadLimits(c.path);
        EXPECT_NE(load.message.find(c.path), std::string::npos) << load.message;
        EXPECT_NE(load.message.find(c.why), std::string::npos) << load.message;
        EXPECT_NE(load.message.find("the shipped limits apply"), std::string::npos);
        for (ParameterIndex index = 1; index <= 363; ++index) {
            EXPECT_EQ(load.limits.find(index) != nullptr, shippedLimits().find(index) != nullptr)
                << c.path << " changed the limits of " << index;
        }
    }
}

TEST(InputGate, FoldersListTheirLogsAndNameWhatTheySkipOrCannotRead) {
    const test::TempDir dir;
    const fs::path top = dir.path();
    write(top / "b.log", "x");
    write(top / "a.log", "x");
    write(top / "notes.txt", "x");
    fs::create_symlink(top / "gone.log", top / "dangling.log");
    fs::create_symlink(top / "looping.log", top / "looping.log");
    ::mkfifo((top / "fifo.log").c_str(), 0600);
    fs::create_directory(top / "sub");
    write(top / "sub" / "c.log", "x");
    fs::create_directory_symlink(top, top / "sub" / "back");  // not followed: it would loop

    // Not recursive: only regular files ending in .log, in name order, so a.log comes before b.log
    // although b.log was written first.
    const FolderListing flat = listFolderLogs(top.string(), false);
    EXPECT_EQ(flat.error, "");
    EXPECT_EQ(flat.logs,
              (std::vector<std::string>{(top / "a.log").string(), (top / "b.log").string()}));
    // Exactly three warnings: the dangling link, the looping link and the FIFO. notes.txt and the
    // sub folder are passed over without a warning.
    ASSERT_EQ(flat.warnings.size(), 3u);
    // True when a single warning names both the entry and the reason.
    const auto warned = [&](const std::string& entry, const std::string& why) {
        for (const std::string& w : flat.warnings)
            if (w.find(entry) != std::string::npos && w.find(why) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(warned("dangling.log", "dangling symbolic link"));
    EXPECT_TRUE(warned("looping.log", "Too many levels of symbolic links"));
    EXPECT_TRUE(warned("fifo.log", "not a regular file"));

    // Recursive: c.log in sub is added after the top-level logs. The back link is not followed, so
    // only three logs are found.
    const FolderListing deep = listFolderLogs(top.string(), true);
    EXPECT_EQ(deep.logs.size(), 3u);
    EXPECT_EQ(deep.logs.back(), (top / "sub" / "c.log").string());

    const FolderListing missing = listFolderLogs((top / "none").string(), true);
    EXPECT_NE(missing.error.find("none: No such file or directory"), std::string::npos);
    // An unreadable subfolder fails the whole listing: the error names the folder and no logs are
    // returned, not even those already found at the top.
    if (::geteuid() != 0) {  // root reads any folder
        fs::permissions(top / "sub", fs::perms::none);
        const FolderListing locked = listFolderLogs(top.string(), true);
        // Restored before any check, so the TempDir can delete sub when the test ends.
        fs::permissions(top / "sub", fs::perms::owner_all);
        EXPECT_EQ(locked.error, "Cannot open " + (top / "sub").string() + ": Permission denied");
        EXPECT_TRUE(locked.logs.empty());
    }
}

}  // namespace
}  // namespace orvex

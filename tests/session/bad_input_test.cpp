// Logs written by other programs, often truncated or corrupted: every case loads or is refused
// with a clear message, and nothing already loaded, nor the log file, is lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "session/open_log.h"
#include "session/parameter_selection.h"
#include "session/session.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;
using test::unixMs;

// Base receive time in milliseconds for the frames built here.
const long long kT0 = unixMs(2012, 3, 17, 10, 0, 0);

// The same seed always gives the same bytes; each byte is the low 8 bits of one generator output.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Overwrites the 13 characters from index 144, the receive-time field at columns 145-157.
std::string withReceiveTime(std::string line, const std::string& text13) {
    return line.replace(144, 13, text13);
}

// Builds one frame for each type 1-4 and subtype 0x19-0x1B, 12 lines at kT0, with bytes 5 to 32
// set to 0xFF.
std::string counterFrames() {
    std::string log;
    const test::ByteMap all7F = [] {
        test::ByteMap m;
        for (int i = 5; i <= 32; ++i) m[i] = 0xFF;
        return m;
    }();
    for (const std::uint8_t type : {0x01, 0x02, 0x03, 0x04}) {
        for (const std::uint8_t subtype : {0x19, 0x1A, 0x1B}) {
            log += packetLine(type, subtype, kT0, all7F) + "\r\n";
        }
    }
    return log;
}

constexpr const char* kNotALog = "is not a telemetry log (no line carries a receive time)";

// Describes one damaged log: its bytes, whether opening it must succeed, and text that the error
// (if refused) or the joined warnings (if loaded) must contain. An empty message is found in any
// text, so those cases check only that the log loads.
struct BadInput {
    const char* name;
    std::function<std::string()> content;  // the log file's bytes
    bool loads;
    const char* message;  // part of the error, or of a warning when it loads
};

const std::vector<BadInput>& badInputs() {
    // Built once, on the first call. content is a function, so large inputs such as the 10 MB
    // lines are made only when their case runs.
    static const std::vector<BadInput> cases = {
        {"empty file", [] { return std::string(); }, false, "holds no telemetry frames"},
        {"only empty lines", [] { return std::string("\r\n\n\r\r\n"); }, false,
         "holds no telemetry frames"},
        // Files without a single receive time are not logs at all; the loaded log stays.
        {"random bytes", [] { return randomBytes(20000, 7); }, false, kNotALog},
        {"NUL bytes", [] { return std::string(5000, '\0'); }, false, kNotALog},
        {"blank lines", [] { return std::string("   \r\n\t\n  \n"); }, false, kNotALog},
        {"10 MB single line", [] { return std::string(10 << 20, 'A'); }, false, kNotALog},
        {"a line of 2 characters", [] { return std::string("PA\r\n"); }, false, kNotALog},
        {"no number at 145-157",
         [] { return withReceiveTime(packetLine(2, 0x19, 0), "  12:00:00 PM") + "\r\n"; }, false,
         kNotALog},
        // A damaged log still loads, with its damage reported.
        {"random bytes around one frame",
         [] {
             // The random bytes include line breaks, so the frame sits among lines that have no
             // receive time and are warned about.
             return randomBytes(3000, 8) + "\n" + packetLine(2, 0x19, kT0) + "\n" +
                    randomBytes(3000, 9);
         },
         true, "without a receive time"},
        {"a 10 MB line after a frame",
         [] { return packetLine(2, 0x19, kT0) + "\n" + std::string(10 << 20, 'A'); }, true,
         "line 2: longer than 65536 bytes, which no log line is: skipped"},
        {"receive time of 13 nines",
         [] { return withReceiveTime(packetLine(2, 0x19, 0), "9999999999999"); }, true, ""},
        {"reference frame with invalid BCD",
         [] {
             std::string l = test::referenceLine(kT0, 2012, 3, 17, 10, 0, 0);
             return l.replace(28, 2, "1A") + "\r\n";  // the month, byte 8 at columns 29-30
         },
         true, "not a BCD number"},
        {"reference frame on 31 June",
         [] { return test::referenceLine(kT0, 2012, 6, 31, 10, 0, 0); }, true, "not a valid date"},
        {"reference frame at hour 24",
         [] { return test::referenceLine(kT0, 2012, 6, 30, 24, 0, 0); }, true, "not a valid date"},
        {"reference frame with timer counter 2^31",
         [] { return test::referenceLine(kT0, 2012, 6, 30, 10, 0, 0, 0x80000000u); }, true,
         "exceeds 2147483647"},
        {"counters above 32767 and 2^31 in every packet", counterFrames, true, ""},
    };
    return cases;
}

TEST(BadInput, EveryCaseLoadsOrIsRefusedClearlyAndNothingIsLost) {
    test::TempDir dir;
    // The good log is opened first in every session, so a refused open can be checked against it.
    // Its frame sets byte 11 to 220, which the test expects to read back as 3.89 in parameter 33.
    const std::string good = dir.writeLog("good.log", {packetLine(0x02, 0x19, kT0, {{11, 220}})});
    for (const BadInput& c : badInputs()) {
        SCOPED_TRACE(c.name);
        Session session;
        ASSERT_TRUE(openLog(session, good).ok);
        const std::string bytes = c.content();
        // Every case overwrites bad.log in the same folder.
        const std::string path = dir.writeFile("bad.log", bytes);
        const LoadResult r = openLog(session, path);
        // Compared with the bytes written, whether or not the open succeeded.
        EXPECT_EQ(test::readFile(path), bytes) << "the log file must never change";
        EXPECT_EQ(r.ok, c.loads) << r.error;
        if (!r.ok) {
            EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
            // A refusal leaves the session on the good log: its path, its one frame and its value.
            EXPECT_EQ(session.logPath, good);
            EXPECT_EQ(session.model.currentValues[33], "3.89");
            EXPECT_EQ(session.frames.count(), 1u);
            continue;
        }
        EXPECT_EQ(session.logPath, path);
        // A loaded log replaces the session's frames, and the table gets one row per frame.
        EXPECT_EQ(session.table.rowCount(), session.frames.count());
        std::string warnings;
        for (const std::string& w : describeWarnings(r.report)) warnings += w + "\n";
        EXPECT_NE(warnings.find(c.message), std::string::npos) << warnings;
        // Every parameter index from 1 to kLastIndex is selected on the damaged log. A ScanError
        // is accepted; any other exception fails the test.
        for (ParameterIndex index = 1; index <= kLastIndex; ++index) {
            try {
                selectParameter(session, index);  // never crashes; may stop with a scan error
            } catch (const ScanError&) {
            }
        }
    }
}

TEST(BadInput, FoldersAndDevicesAreRefused) {
    test::TempDir dir;
    // Every message has the form "Cannot open <path>: <reason>", and for /dev/zero and /dev/null
    // the reason says it is a device.
    for (const auto& [path, message] : std::vector<std::pair<std::string, std::string>>{
             {dir.path().string(), "Is a directory"},
             {"/dev/zero", "a device, not a log file"},
             {"/dev/null", "a device, not a log file"},
             {(dir.path() / "missing.log").string(), "No such file or directory"}}) {
        SCOPED_TRACE(path);
        Session session;
        const LoadResult r = openLog(session, path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Cannot open " + path + ": " + message);
        // A fresh session whose first open failed holds no log path.
        EXPECT_TRUE(session.logPath.empty());
    }
}

TEST(BadInput, MemoryLimitEndsTheLoadWithACountAndChangesNothing) {
    test::TempDir dir;
    std::vector<std::string> lines;
    // 100 frames a second apart; a 2000-byte limit holds only part of them.
    for (int i = 0; i < 100; ++i) lines.push_back(packetLine(0x02, 0x19, kT0 + i * 1000));
    const std::string path = dir.writeLog("big.log", lines);
    Session session;
    const std::string good = dir.writeLog("good.log", {packetLine(0x02, 0x19, kT0)});
    ASSERT_TRUE(openLog(session, good).ok);
    LoadHooks hooks;
    hooks.memoryLimit = 2000;  // a few dozen frames
    const LoadResult r = openLog(session, path, hooks);
    EXPECT_FALSE(r.ok);
    // rfind at position 0 tests that the error starts with this text; the frame count inside it is
    // not fixed.
    EXPECT_EQ(r.error.rfind("Not enough memory to load " + path + " (", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(" frames read)"), std::string::npos) << r.error;
    // The session keeps the good log and its single frame.
    EXPECT_EQ(session.logPath, good);
    EXPECT_EQ(session.frames.count(), 1u);
}

}  // namespace
}  // namespace orvex

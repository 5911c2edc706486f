/*
 * Builds telemetry frame lines from numbered bytes, and manages scratch folders and files for the
 * tests. packetLine, referenceLine and beaconLine fill a ByteMap and pass it to frameLine, which
 * lays out the fixed-width text. TempDir owns a fresh folder for the test's lifetime and writes
 * files under it.
 */
#include "test_support.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "ingest/frame_bytes.h"

namespace orvex::test {

std::string frameLine(const ByteMap& bytes, long long receiveMs) {
    std::string line = "PACKET";
    // "PACKET" plus 32 repetitions of a space and two hex digits is 102 characters; padding to 144
    // puts the time right after.
    for (int i = 1; i <= 32; ++i) {
        const auto found = bytes.find(i);
        line += ' ';
        line += hexByteText(found == bytes.end() ? 0 : found->second);
    }
    line.resize(144, ' ');
    char ms[32];
    // Zero-padded to 13 digits: 5000 becomes 0000000005000, which after the 144 padded columns
    // gives a 157-character line.
    std::snprintf(ms, sizeof ms, "%013lld", receiveMs);
    line += ms;
    return line;
}

std::string packetLine(std::uint8_t type, std::uint8_t subtype, long long receiveMs,
                       ByteMap bytes) {
    // Type and subtype replace whatever the map held at bytes 1 and 4.
    bytes[1] = type;
    bytes[4] = subtype;
    return frameLine(bytes, receiveMs);
}

namespace {
std::uint8_t bcd(int v) {
    // Valid for 0 to 99: 17 becomes 1*16+7, which is 0x17.
    return static_cast<std::uint8_t>((v / 10) * 16 + v % 10);
}
}  // namespace

std::string referenceLine(long long receiveMs, int year, int month, int day, int hour, int minute,
                          int second, std::uint32_t timerCounter, std::uint8_t status) {
    // The year is split into century and year, so 2012 gives 0x20 and 0x12. The timer counter is
    // stored low byte first, so 1000 (0x3E8) gives E8 03 00 00 at bytes 13 to 16.
    ByteMap b{{1, 0x00},
              {6, bcd(year / 100)},
              {7, bcd(year % 100)},
              {8, bcd(month)},
              {9, bcd(day)},
              {10, bcd(hour)},
              {11, bcd(minute)},
              {12, bcd(second)},
              {13, static_cast<std::uint8_t>(timerCounter & 0xFF)},
              {14, static_cast<std::uint8_t>((timerCounter >> 8) & 0xFF)},
              {15, static_cast<std::uint8_t>((timerCounter >> 16) & 0xFF)},
              {16, static_cast<std::uint8_t>((timerCounter >> 24) & 0xFF)},
              {17, status}};
    return frameLine(b, receiveMs);
}

std::string beaconLine(long long receiveMs, const std::string& text28) {
    ByteMap b{{1, 0x07}, {4, 0x19}};
    // The text fills bytes 5 to 32. Anything past 28 characters is ignored, and a shorter text
    // leaves the remaining bytes at 0.
    for (std::size_t k = 0; k < 28 && k < text28.size(); ++k) {
        b[static_cast<int>(5 + k)] = static_cast<std::uint8_t>(text28[k]);
    }
    return frameLine(b, receiveMs);
}

long long unixMs(int year, int month, int day, int hour, int minute, int second, int ms) {
    return civilToSeconds(year, month, day, hour, minute, second) * 1000 + ms;
}

// mkdtemp makes a folder that did not exist before (tests run in parallel; create_directories
// would quietly share one), with a name of the same length in every run and no random seed.
TempDir::TempDir() {
    std::string name = (std::filesystem::temp_directory_path() / "orvex-test-XXXXXX").string();
    // mkdtemp replaces the trailing X's in the string's own buffer, so name holds the created path
    // afterwards.
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(),
                                std::string("mkdtemp ").append(name));
    }
    path_ = name;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Gives the owner full rights on the top folder first, so a test that made it read-only does
    // not block the removal. Errors are ignored so the destructor does not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::writeLog(const std::string& name, const std::vector<std::string>& lines,
                              const std::string& eol) const {
    std::string content;
    // The last line also ends with eol.
    for (const std::string& l : lines) content += l + eol;
    return writeFile(name, content);
}

std::string TempDir::writeFile(const std::string& name, const std::string& content) const {
    const std::filesystem::path p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    // Binary mode writes line endings exactly as given, so the default "\r\n" from writeLog
    // reaches the file unchanged.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace orvex::test

// Builders for telemetry lines and logs used across the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace orvex::test {

// Frame bytes 1..32 by number; bytes not given are 0.
using ByteMap = std::map<int, std::uint8_t>;

// A 157-character frame line: "PACKET", the 32 bytes as upper-case hex, the receive time in
// milliseconds at columns 145-157.
std::string frameLine(const ByteMap& bytes, long long receiveMs);
// A packet of the given type and subtype with further bytes.
std::string packetLine(std::uint8_t type, std::uint8_t subtype, long long receiveMs,
                       ByteMap bytes = {});
// A clock-reference frame carrying the on-board time (BCD), a timer counter and a status byte.
std::string referenceLine(long long receiveMs, int year, int month, int day, int hour, int minute,
                          int second, std::uint32_t timerCounter = 1000, std::uint8_t status = 1);
// A beacon frame with the 28-character text.
std::string beaconLine(long long receiveMs, const std::string& text28);

// Milliseconds since 1970 of a UTC date and time.
long long unixMs(int year, int month, int day, int hour, int minute, int second, int ms = 0);

// A fresh folder removed at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes the lines joined and ended by eol; returns the file's path.
    std::string writeLog(const std::string& name, const std::vector<std::string>& lines,
                         const std::string& eol = "\r\n") const;
    std::string writeFile(const std::string& name, const std::string& content) const;

  private:
    std::filesystem::path path_;
};

std::string readFile(const std::string& path);

}  // namespace orvex::test

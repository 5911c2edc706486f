// One log per pass, two stations.
#include "pass_files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvex::simulate {
namespace {

// 600000 ms.
constexpr std::int64_t kPassGapMs = 10 * 60 * 1000;
// With 157-character lines, 144 + 13 = 157, so the receive time is the last field of a line.
constexpr std::size_t kReceiveColumn = 144;  // 0-based start of the 13 digits
constexpr std::size_t kReceiveWidth = 13;

// Builds a UTC name from ms, truncated to whole seconds; e.g. ms 86400000 gives
// pass-19700102-000000-a.log.
std::string passName(std::int64_t ms, char station) {
    using namespace std::chrono;
    const sys_seconds t{seconds{ms / 1000}};
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    char name[64];
    std::snprintf(name, sizeof name, "pass-%04d%02u%02u-%02ld%02ld%02ld-%c.log",
                  static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<long>(hms.hours().count()),
                  static_cast<long>(hms.minutes().count()),
                  static_cast<long>(hms.seconds().count()), station);
    return name;
}

}  // namespace

// Lines without a readable receive time are skipped; when no line has one, 0 is returned and the
// pass is named for midnight of 1970-01-01.
std::int64_t firstReceiveMs(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (const std::int64_t ms = lineReceiveMs(line); ms >= 0) return ms;
    }
    return 0;
}

// A line that is too short or has any non-digit in the 13 columns, such as a dropped or garbled
// time, yields -1.
std::int64_t lineReceiveMs(const std::string& line) {
    if (line.size() < kReceiveColumn + kReceiveWidth) return -1;
    std::int64_t ms = 0;
    for (std::size_t k = kReceiveColumn; k < kReceiveColumn + kReceiveWidth; ++k) {
        if (line[k] < '0' || line[k] > '9') return -1;
        ms = ms * 10 + (line[k] - '0');
    }
    return ms;
}

// Short lines are left as they are; %013lld pads the value with leading zeros to fill the field.
void setLineReceiveMs(std::string& line, std::int64_t ms) {
    if (line.size() < kReceiveColumn + kReceiveWidth) return;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%013lld", static_cast<long long>(ms));
    line.replace(kReceiveColumn, kReceiveWidth, digits, kReceiveWidth);
}

PassFiles::PassFiles(std::string folder, double secondStation, std::uint64_t seed)
    : folder_(std::move(folder)), secondStation_(secondStation), rng_(seed ^ 0x5DEECE66DULL) {}

// Only timed lines decide pass boundaries: the old pass is written before this line is added, so
// the line opens the next pass. The empty check keeps the first line from splitting against the
// initial lastMs_ of 0. A failed write is reported but the line is still kept.
bool PassFiles::add(const std::string& line) {
    const std::int64_t ms = lineReceiveMs(line);
    bool ok = true;
    if (ms >= 0) {  // a damaged line stays with the pass it came in
        if (!pass_.empty() && ms - lastMs_ > kPassGapMs) ok = writePass();
        lastMs_ = ms;
    }
    pass_.push_back(line);
    return ok;
}

bool PassFiles::finish() {
    // An empty pass writes nothing and counts as success.
    return pass_.empty() || writePass();
}

bool PassFiles::writePass() {
    const std::int64_t first = firstReceiveMs(pass_);
    bool ok = true;
    // With secondStation_ at 0 or below no draw is taken; the single-station file holds the pass
    // unchanged.
    if (secondStation_ <= 0 || !rng_.chance(secondStation_)) {
        ok = writeFile(passName(first, 'a'), pass_);
    } else {  // two stations: each misses some frames, so together they hear more than either
        std::vector<std::string> own;
        for (const std::string& line : pass_) {
            // The first station drops each line with a 5% chance, timed or not.
            if (!rng_.chance(0.05)) own.push_back(line);
        }
        ok = writeFile(passName(first, 'a'), own);
        const std::vector<std::string> copy = secondStationCopy(first);
        // The -b file is named for its own delayed first time; writeFile is called before && ok,
        // so it is written even when the -a file failed.
        if (!copy.empty()) ok = writeFile(passName(firstReceiveMs(copy), 'b'), copy) && ok;
    }
    pass_.clear();
    return ok;
}

// The second station: further along the track, with its own delay and dropouts.
std::vector<std::string> PassFiles::secondStationCopy(std::int64_t first) {
    // The second station starts hearing up to 90 s later and stops up to 90 s earlier; a pass
    // shorter than that window leaves from above to, so every timed line is skipped and the copy
    // may be empty.
    const auto from = first + static_cast<std::int64_t>(rng_.uniform(0, 90000));
    const auto to = lastMs_ - static_cast<std::int64_t>(rng_.uniform(0, 90000));
    const auto delay = static_cast<std::int64_t>(rng_.uniform(150, 2500));
    std::vector<std::string> copy;
    for (const std::string& line : pass_) {
        const std::int64_t ms = lineReceiveMs(line);
        // Untimed lines skip the window test and are dropped only by the 8% draw; that draw is
        // taken only for lines inside the window.
        if ((ms >= 0 && (ms < from || ms > to)) || rng_.chance(0.08)) continue;
        copy.push_back(line);
        // One delay per pass plus 0 to 40 ms of jitter per line.
        if (ms >= 0) setLineReceiveMs(copy.back(), ms + delay + rng_.integer(0, 40));
    }
    return copy;
}

bool PassFiles::writeFile(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = folder_ + "/" + name;
    // "wb" replaces any file of the same name.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "orvex-simulate: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    bool ok = true;
    for (const std::string& line : lines) {
        // Once a write fails, the && stops all further writes to this file.
        ok = ok && std::fputs(line.c_str(), out) >= 0 && std::fputs("\r\n", out) >= 0;
    }
    const int error = ok ? 0 : errno;
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "orvex-simulate: cannot write %s: %s\n", path.c_str(),
                     std::strerror(error != 0 ? error : errno));
    }
    return ok;
}

}  // namespace orvex::simulate

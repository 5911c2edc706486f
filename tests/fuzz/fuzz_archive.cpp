// A fuzzed log split into random files, loaded as one timeline.
//
// The first eight bytes seed the split, the rest is the log. Its lines are dealt out to one to
// four files in order, some of them copied into a second file with a shifted receive time (as a
// second station would hear them), each file with its own line ends. Checks: loading the files
// as one gives exactly what loading the hand-made merged log gives (frames, their texts, times
// and bytes, clock offset, warning counts and reasons), with or without duplicates kept; a file
// with lines but none with a receive time is refused by name.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "fuzz_support.h"
#include "ingest/clock_reference.h"
#include "ingest/log_archive.h"
#include "merge_reference.h"

namespace {

using namespace orvex;
using Files = std::vector<std::vector<std::string>>;

// The line heard a little later: the receive-time columns moved on when they hold 13 digits.
std::string shifted(std::string line, std::mt19937_64& rng) {
    if (line.size() < 157) return line;
    const std::string digits = line.substr(144, 13);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return line;
    const long long ms = std::stoll(digits) + static_cast<long long>(rng() % 12000);
    const std::string moved = std::to_string(ms);
    if (moved.size() == 13) line.replace(144, 13, moved);
    return line;
}

Files split(std::string_view log, std::mt19937_64& rng) {
    Files files(1 + rng() % 4);
    for (const std::string_view line : fuzz::nonEmptyLines(log)) {
        const std::size_t f = rng() % files.size();
        files[f].emplace_back(line);
        if (files.size() > 1 && rng() % 4 == 0) {
            files[(f + 1 + rng() % (files.size() - 1)) % files.size()].push_back(
                rng() % 2 == 0 ? std::string(line) : shifted(std::string(line), rng));
        }
    }
    return files;
}

std::string text(const std::vector<std::string>& lines, std::mt19937_64& rng) {
    static constexpr const char* kEnds[] = {"\n", "\r\n", "\r"};
    const char* end = kEnds[rng() % 3];
    std::string out;
    for (const std::string& line : lines) out.append(line).append(end);
    if (!lines.empty() && rng() % 4 == 0) out.resize(out.size() - std::string_view(end).size());
    return out;
}

bool hasReceiveTime(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (receiveTimeNumber(line)) return true;
    }
    return lines.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t seed = 0;
    for (std::size_t k = 0; k < 8 && k < size; ++k) seed = seed << 8 | data[k];
    const std::string_view log = fuzz::asText(data, size).substr(std::min<std::size_t>(size, 8));
    std::mt19937_64 rng(seed);
    const Files files = split(log, rng);
    std::vector<std::string> paths;
    for (std::size_t f = 0; f < files.size(); ++f) {
        paths.push_back(
            fuzz::writeScratchFile("part" + std::to_string(f) + ".log", text(files[f], rng)));
    }
    const bool keep = rng() % 2 == 0;
    const ArchiveLoad archive = loadArchive(paths, 0, {keep});
    std::size_t refused = files.size();
    for (std::size_t f = 0; f < files.size() && refused == files.size(); ++f) {
        if (!hasReceiveTime(files[f])) refused = f;
    }
    if (refused < files.size()) {
        fuzz::check(archive.load.error ==
                        paths[refused] + " is not a telemetry log (no line carries a receive time)",
                    "a file without receive times was not refused", archive.load.error);
    } else {
        const test::ReferenceMerge merged = test::referenceMerge(files, keep);
        const LoadResult expected =
            loadFrames(fuzz::writeScratchFile("merged.log", merged.text), 0);
        const std::string difference = test::loadDifference(expected, archive.load);
        fuzz::check(difference.empty(), "the files load unlike their merged log", difference);
        fuzz::check(
            !archive.load.ok || archive.load.report.duplicatesDropped == merged.duplicatesDropped,
            "duplicates counted unlike the merged log");
    }
    fuzz::emptyScratchFolder();
    return 0;
}

// Several logs loaded as one timeline: a pass per file, two stations' copies of the same pass,
// or a folder of them. The result is that of loading the one log made of all their lines in
// merged order (see merged_lines.h), less the frames a second station heard too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ingest/log_loader.h"

namespace orvex {

struct ArchiveOptions {
    bool keepDuplicates = false;  // keep the frames two stations heard, both copies
};

// What one file of an archive gave.
struct LogFileSummary {
    std::string path;
    std::size_t frames = 0;    // lines stored from it
    std::size_t warnings = 0;  // its lines without a receive time, bad reference frames, long lines
    std::size_t duplicatesDropped = 0;                    // its frames another file held already
    std::optional<double> firstReceiveMs, lastReceiveMs;  // earliest and latest receive time
};

struct ArchiveLoad {
    LoadResult load;  // as for one log; report.duplicatesDropped counts the copies dropped
    std::vector<LogFileSummary> files;  // in the order given
};

// Loads the logs in the given order (which settles equal receive times) with the clock offset
// in force before them. Fails when a file cannot be read, when none holds a frame, or when a
// file with lines has no receive time in any of them (not a telemetry log); an empty file among
// others is allowed. Reads every file once (the first few kilobytes of a regular file twice);
// FIFOs and standard input are read once too, and stay open until they are read to the end.
ArchiveLoad loadArchive(const std::vector<std::string>& paths, std::int32_t startOffset,
                        const ArchiveOptions& options = {}, const LoadHooks& hooks = {});

// The *.log files of a folder (and of its sub-folders when recursive), sorted by path; a
// failure to read the folder or one below it gives its reason in error, and the *.log entries
// skipped (dangling or looping links, not regular files) are added to warnings when given.
std::vector<std::string> listLogFiles(const std::string& folder, bool recursive, std::string& error,
                                      std::vector<std::string>* warnings = nullptr);

}  // namespace orvex

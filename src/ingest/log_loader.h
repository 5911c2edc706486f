// Loading a telemetry log: one pass over a file, FIFO, pipe or standard input gives every line
// its frame time from the clock-reference frames. Decoding is the next layer's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ingest/frame_store.h"

namespace orvex {

struct LoadWarning {
    std::size_t lineNumber;  // 1-based line of the file
    std::string reason;
};

// What a load met on the way; the front end decides how to show it.
struct LoadReport {
    std::size_t frames = 0;
    std::size_t unreadableReceiveTimes = 0;  // lines without a number at columns 145-157
    std::size_t badReferenceFrames = 0;      // clock-reference frames that gave no offset
    std::vector<LoadWarning> warnings;       // the first few, in file order
    static constexpr std::size_t kMaxWarnings = 10;
};

struct LoadResult {
    bool ok = false;
    std::string error;  // why the log could not be loaded
    LoadReport report;
    FrameStore frames;             // every stored line with its frame time
    std::int32_t clockOffset = 0;  // as the last usable clock-reference frame set it
};

// Optional observers of a running load.
struct LoadHooks {
    // Now and then while the file is read: the share read so far, 0 to 1, so a window can keep
    // itself painted and show progress. Not called for a pipe, whose size is unknown.
    std::function<void(double share)> reading;
    // Bytes the frame store may grow to before the load gives up for want of memory; 0 for
    // three quarters of the physical memory (or of the address-space limit, when lower).
    std::size_t memoryLimit = 0;
};

// Reads the log at path ("-": standard input). Refuses folders, devices, inputs without a frame
// and inputs in which no line carries a receive time. startOffset is the clock offset in force
// before it (the frames of a log without a usable clock-reference frame keep it).
LoadResult loadFrames(const std::string& path, std::int32_t startOffset,
                      const LoadHooks& hooks = {});

// One line per warning group and the first line numbers, for stderr or a report dialog.
std::vector<std::string> describeWarnings(const LoadReport& report);

}  // namespace orvex

// Loading a telemetry log: one pass over a file, FIFO, pipe or standard input gives every line
// its frame time from the clock-reference frames. Decoding is the next layer's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ingest/frame_store.h"

namespace orvex {

struct LoadWarning {
    std::size_t lineNumber;  // 1-based line of the file
    std::string reason;
    std::string file{};  // the file of the line when several logs were loaded as one, else empty
};

// What a load met on the way; the front end decides how to show it.
struct LoadReport {
    std::size_t frames = 0;
    std::size_t unreadableReceiveTimes = 0;  // lines without a number at columns 145-157
    std::size_t badReferenceFrames = 0;      // clock-reference frames that gave no offset
    std::size_t longLines = 0;               // lines longer than kLongestLine, skipped
    std::vector<LoadWarning> warnings;       // the first few, in file order
    std::size_t duplicatesDropped = 0;       // frames two stations heard (several logs)
    static constexpr std::size_t kMaxWarnings = 10;
};

struct LoadResult {
    bool ok = false;
    std::string error;  // why the log could not be loaded
    LoadReport report;
    FrameStore frames;             // every stored line with its frame time
    std::int32_t clockOffset = 0;  // as the last usable clock-reference frame set it
    // Entries of the folders given that were passed over (a dangling link, a FIFO named *.log),
    // each naming the entry and why; the load goes on without them.
    std::vector<std::string> skippedEntries;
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

// The bytes a frame store may grow to under these hooks: their memoryLimit, or three quarters of
// the physical memory (and of the address-space limit when one is set), so that an endless
// input ends with a message rather than the kernel's out-of-memory killer.
std::size_t memoryLimitOf(const LoadHooks& hooks);

// Reads the log at path ("-": standard input). Refuses folders, devices, inputs without a frame
// and inputs in which no line carries a receive time. startOffset is the clock offset in force
// before it (the frames of a log without a usable clock-reference frame keep it).
LoadResult loadFrames(const std::string& path, std::int32_t startOffset,
                      const LoadHooks& hooks = {});

struct ParsedLine;
struct LineSinkState;

// The loader's state fed line by line from another source than one file (several logs merged
// into one timeline): each line is stored and timed exactly as loadFrames stores the same line
// of one log, and the memory limit applies alike.
class LineSink {
  public:
    LineSink(std::int32_t startOffset, const LoadHooks& hooks);
    ~LineSink();
    LineSink(const LineSink&) = delete;
    LineSink& operator=(const LineSink&) = delete;

    // Stores one non-empty line; warnings it raises name file and lineNumber. False, storing
    // nothing, when the frames would outgrow the memory limit.
    bool add(const ParsedLine& line, std::size_t lineNumber, const std::string& file);
    std::size_t frames() const;
    // Room for about this many frames, as a load of one log of that size makes.
    void reserve(std::size_t frames);
    LoadReport& report();
    // The frames still waiting for an offset take the last line's (as at the end of one log);
    // the result is ok and holds every stored frame, however few.
    LoadResult finish();

  private:
    std::unique_ptr<LineSinkState> state_;
};

// Counts a line longer than kLongestLine and warns of it at lineNumber (1-based).
void skipLongLine(LoadReport& report, std::size_t lineNumber);
// The same for the long lines of a run (numbers within it) that follows linesBefore lines.
void skipLongLines(LoadReport& report, const std::vector<std::size_t>& lines,
                   std::size_t linesBefore);
std::string longLineWarning();

// One line per warning group and the first line numbers, for stderr or a report dialog.
std::vector<std::string> describeWarnings(const LoadReport& report);

}  // namespace orvex

// Reading a log that another program is still writing: each call reads what was appended since
// the last one, up to the last complete line, into a frame store, timing the frames as a load of
// the file's content up to that line end would (loadFrames). A half-written last line waits for
// its line end, and so does a CR until the next byte shows whether an LF belongs to it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ingest/frame_store.h"
#include "ingest/line_parser.h"
#include "ingest/log_loader.h"

namespace orvex {

// What a read of the appended lines did.
struct TailRead {
    enum class Status {
        Read,     // the lines complete so far were read (perhaps none)
        Restart,  // the file shrank, was replaced or rotated: it must be read from the start
        Missing,  // nothing is under the file's name (deleted, or rotated and not made anew yet)
        Failed,   // reading failed (reason)
        // The frames would outgrow the memory limit: the lines from there on were not stored
        // and the next read tries them again.
        OutOfMemory,
    };
    Status status = Status::Read;
    std::string reason;
    std::size_t newFrames = 0;
    // Frames stored before this read whose frame time changed (the first clock-reference
    // frame arrived after them): slots 1..retimedUpTo may differ from what they were.
    std::size_t retimedUpTo = 0;
};

// Opens path for reading without waiting for anything: a FIFO put where the log was would
// otherwise stall the follower (and a window's event loop) until some writer opened it. Only a
// regular file is kept open; -1 with the reason otherwise, and missing set when nothing is there.
int openRegularFileWithoutBlocking(const std::string& path, std::string& reason, bool& missing);

class LogTail {
  public:
    // Starts reading the file at path (a regular file) from its first byte; startOffset is the
    // clock offset in force before it, as for loadFrames. False with the reason when the file
    // cannot be opened or is no regular file (a FIFO is refused without waiting for a writer);
    // *missing then tells whether nothing is there under that name.
    bool open(const std::string& path, std::int32_t startOffset, std::string& reason,
              bool* missing = nullptr);
    ~LogTail();
    LogTail() = default;
    LogTail(const LogTail&) = delete;
    LogTail& operator=(const LogTail&) = delete;

    // Appends the lines completed since the last call to frames (which holds exactly what
    // earlier calls stored). The hooks' reading is told the share of the file read now and
    // then, and their memory limit applies as in a load: a run of lines that would outgrow it
    // is not stored.
    TailRead read(FrameStore& frames, const LoadHooks& hooks = {});

    // The clock offset a load of the lines read so far would end with.
    std::int32_t clockOffset() const { return pendingResolved_ ? offset_ : provisional_; }
    const LoadReport& report() const { return report_; }
    // Bytes consumed: the content up to the last line end read.
    long long consumed() const { return consumed_; }
    // Lines read so far that carry a receive time (a load refuses a log without one).
    std::size_t timedLines() const { return timedLines_; }
    // The line being written is already longer than any log line.
    bool insideLongLine() const { return skipping_; }

  private:
    bool storeRun(std::string_view run, FrameStore& frames, std::size_t memoryLimit);
    void storePlain(std::span<const StandardLine> lines, FrameStore& frames);
    void storeSpecial(const ParsedLine& line, std::size_t lineNumber, FrameStore& frames);
    void storeLine(const ParsedLine& line, std::size_t lineNumber, FrameStore& frames);
    std::size_t settlePending(FrameStore& frames, std::size_t storedBefore);
    void resolve(FrameStore& frames, std::int32_t offset);
    TailRead::Status unchanged(std::string& reason);
    void consume(std::size_t bytes);
    bool readPastLongLine(std::size_t length);

    int fd_ = -1;
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    long long consumed_ = 0;
    std::vector<char> buffer_;
    ParsedFrames parsed_;    // the parsed lines of the run being stored
    std::string tailCheck_;  // the last bytes consumed, to notice content replaced in place
    bool skipping_ = false;  // inside a line longer than kLongestLine

    LoadReport report_;
    std::size_t lines_ = 0;  // lines read, empty ones too
    std::size_t timedLines_ = 0;
    bool lastLineEmpty_ = true;
    std::int32_t startOffset_ = 0;
    std::int32_t offset_ = 0;  // of the last usable clock-reference frame
    // Frames ahead of the first clock-reference line: their slots and receive times, and the
    // offset they are timed with for now (the one a load ending here would give them).
    std::vector<std::pair<std::size_t, DateValue>> pending_;
    bool pendingResolved_ = false;
    std::int32_t provisional_ = 0;
    std::size_t pendingTimed_ = 0;  // pending frames already timed with provisional_
    std::size_t retimedBy_ = 0;     // the last earlier frame the first reference re-timed
    std::size_t readStart_ = 0;     // frames stored before the running read
};

}  // namespace orvex

// Reads a file as bytes, one byte per character, line by line. A line ends at CR, CR LF or a
// lone LF; the terminator is not part of the line.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// No log line comes near this length (a standard one has 157 characters): a longer line is
// skipped as it is read, so an input without line ends costs neither memory nor time beyond
// one pass.
inline constexpr std::size_t kLongestLine = 64 * 1024;

class LineReader {
  public:
    LineReader();
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False with the reason when the file cannot be opened for reading. "-" is standard input.
    // Regular files, pipes, FIFOs and sockets are read; folders and devices are refused.
    bool open(const std::string& path, std::string& reason);
    // The next line, valid until the next call; false at the end or on a read error.
    bool next(std::string_view& line);
    // Instead of next(): the next run of whole lines, each with its terminator (only the input's
    // last line may lack one), a megabyte or more; valid until the next call. A CR LF split
    // between two runs counts once. False at the end or on a read error. A line longer than
    // kLongestLine is not returned: an empty run stands for it, with skippedLine() set.
    bool nextBlock(std::string_view& block);
    // The run nextBlock just returned is empty and stands for one line longer than
    // kLongestLine, read past and dropped.
    bool skippedLine() const { return skippedLine_; }
    // From now on nextBlock has the next part of the input read on a thread of its own while
    // the caller works on the run it returned (for a large file: the copy out of the system's
    // cache costs about as much as parsing what it copies). Only for nextBlock, not next().
    void readAhead();
    // Memory the caller is about to write for the first time (a column's reserved room): after
    // its next read the read-ahead thread has the system supply its pages, so that the page
    // faults fall on that thread, which waits for the caller most of the time, rather than on
    // the caller's. Only a hint, at most kPagesAhead ranges, replaced at every call; without a
    // read-ahead thread nothing is done. The memory may be freed meanwhile (a column grown
    // elsewhere): the pages of a range no longer mapped are not supplied.
    static constexpr std::size_t kPagesAhead = 2;
    void touchAhead(std::span<char> first, std::span<char> second) { touch_ = {first, second}; }
    // Set after next() returned false because reading failed.
    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }
    std::size_t lineNumber() const { return lineNumber_; }
    long long fileSize() const { return fileSize_; }  // 0 when unknown (a pipe)

  private:
    struct ReadAhead;
    bool fill();
    // Reads on after the unread rest of the buffer; false at the end or on a read error.
    bool readMore();
    // Reads past the rest of a line found too long; true once its terminator (or the end of
    // the input) was reached.
    bool skipLongLine();
    bool takeReadAhead();

    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;  // standard input stays open
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool failed_ = false;
    bool skipLineFeed_ = false;
    bool blockEndedInCr_ = false;
    bool skipping_ = false;  // inside a line longer than kLongestLine
    bool skippedLine_ = false;
    std::string failure_;
    std::string carry_;
    std::size_t lineNumber_ = 0;
    long long fileSize_ = 0;
    std::unique_ptr<ReadAhead> ahead_;
    std::array<std::span<char>, kPagesAhead> touch_{};
};

}  // namespace orvex

// Several logs read as one: their lines merged in order of receive time, file by file in
// runs, so the whole archive's text is never held. The loader stores the lines as they come.
//
// The order is that of a stable merge: the line with the earliest receive time goes first; for
// equal times the earlier file, then the earlier line. A line without a readable receive time
// stays right after the line before it in its own file; the lines ahead of a file's first
// receive time open the merged log, file by file. Empty lines are left out.
#pragma once

#include <cstddef>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "ingest/line_parser.h"
#include "ingest/line_reader.h"

namespace orvex {

struct MergedLine {
    const ParsedLine* line = nullptr;  // valid until the next call of next()
    std::size_t file = 0;              // index into the paths
    std::size_t lineNumber = 0;        // 1-based line of that file (empty lines counted)
    double receiveMs = 0;              // when line->hasReceiveTime
};

class MergedLineSource {
  public:
    explicit MergedLineSource(std::vector<std::string> paths);
    ~MergedLineSource();
    MergedLineSource(const MergedLineSource&) = delete;
    MergedLineSource& operator=(const MergedLineSource&) = delete;

    // Opens every file to place it by its first line. A regular file whose first line has a
    // receive time is placed from its first few kilobytes and read when the merge reaches that
    // line, so a folder of thousands of passes never holds more files open than overlap in
    // time; any other input stays open. False with the reason on a failure.
    bool open(std::string& error);
    // The next line in merged order; false at the end or when a read failed (see failure()).
    bool next(MergedLine& out);
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }  // "Cannot open P: reason"
    long long totalSize() const { return totalSize_; }       // 0 when unknown
    std::size_t bytesRead() const { return bytesRead_; }
    // Lines longer than kLongestLine, left out of the merge: how many each file held (so far),
    // and where the first few were (file, 1-based line).
    std::size_t longLines(std::size_t file) const;
    const std::vector<std::pair<std::size_t, std::size_t>>& firstLongLines() const {
        return firstLongLines_;
    }

  private:
    struct Cursor;
    using Head = std::pair<double, std::size_t>;  // key, file

    const ParsedLine* headOf(Cursor& c, std::size_t file);
    void noteLongLine(std::size_t file, std::size_t lineNumber);
    void emit(Cursor& c, std::size_t file, MergedLine& out);

    std::vector<std::string> paths_;
    std::vector<std::unique_ptr<Cursor>> cursors_;
    std::priority_queue<Head, std::vector<Head>, std::greater<Head>> heads_;
    std::size_t sticky_;  // the file whose untimed lines follow the last line given, or none
    std::string failure_;
    long long totalSize_ = 0;
    std::size_t bytesRead_ = 0;
    std::vector<std::size_t> longLines_;  // per file
    std::vector<std::pair<std::size_t, std::size_t>> firstLongLines_;
};

// The receive time a merge orders by: the 13 digits of a standard line, the number at columns
// 145-157 of any other line.
double mergeKey(const ParsedLine& line);

}  // namespace orvex

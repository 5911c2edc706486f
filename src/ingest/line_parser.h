// Splitting a run of lines and reading each line's form and receive time: the part of a load
// that needs no state from earlier lines, so two threads can share it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "ingest/frame_line.h"

namespace orvex {

struct ParsedLine {
    std::string_view raw;    // into the run
    std::size_t lineNumber;  // 1-based within the run (empty lines counted)
    bool standard;           // of the standard form (see frame_line.h): standardLine is set
    bool hasReceiveTime;     // a number at columns 145-157
    StandardLine standardLine;
    DateValue received;  // the receive time in whole seconds, or the zero date
};

struct ParsedRun {
    std::vector<ParsedLine> lines;       // the non-empty lines, in order
    std::size_t lineCount = 0;           // all lines, empty ones too
    bool lastLineEmpty = true;           // or a long line: the last line gave nothing
    std::vector<std::size_t> longLines;  // lines longer than kLongestLine, left out
};

// Splits the run at CR, CR LF or LF and reads every non-empty line; a last line without a
// terminator counts. A line longer than kLongestLine (line_reader.h) is no log line: it is
// counted but not read. The views point into the run.
void parseRun(std::string_view run, ParsedRun& parsed);

// A run parsed for a load, as the frame store takes it: most lines of a log are standard lines
// that are no clock reference, and the store takes them as their bytes and receive time alone.
struct ParsedFrames {
    // A line that needs more than that: any other line, or a clock reference.
    struct Special {
        std::size_t at;  // its place among the frames
        ParsedLine line;
    };
    std::vector<StandardLine> frames;    // every non-empty line in order (a special one: unset)
    std::vector<Special> special;        // in order
    std::size_t lineCount = 0;           // all lines, empty ones too
    bool lastLineEmpty = true;           // or a long line: the last line gave nothing
    std::vector<std::size_t> longLines;  // lines longer than kLongestLine, left out
};

// The same split and reading as parseRun, into that form.
void parseFrames(std::string_view run, ParsedFrames& parsed);

}  // namespace orvex

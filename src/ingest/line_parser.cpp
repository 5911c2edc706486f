// Splitting runs of lines and parsing each line on its own.
#include "ingest/line_parser.h"

#include <cstring>
#include <tuple>
#include <utility>

#include "ingest/clock_reference.h"
#include "ingest/line_reader.h"

namespace orvex {
namespace {

// Position of the first CR or LF in text[0..size), or size.
std::size_t terminatorAt(const char* text, std::size_t size) {
    const void* lf = std::memchr(text, '\n', size);
    const std::size_t lfAt = lf != nullptr ? static_cast<const char*>(lf) - text : size;
    const void* cr = std::memchr(text, '\r', lfAt);
    return cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text) : lfAt;
}

ParsedLine standardLine(std::string_view raw, std::size_t lineNumber, const StandardLine& s) {
    // As the general reader does it: the 13 digits as a number of milliseconds.
    return {raw,  lineNumber, true,
            true, s,          unixSecondsToDate(static_cast<double>(s.receiveMs) / 1000)};
}

ParsedLine parseLine(std::string_view raw, std::size_t lineNumber) {
    if (const std::optional<StandardLine> s = readStandardLine(raw)) {
        return standardLine(raw, lineNumber, *s);
    }
    ParsedLine p{raw, lineNumber, false, false, {}, kZeroDate};
    if (const std::optional<double> ms = receiveTimeNumber(raw)) {
        p.hasReceiveTime = true;
        p.received = unixSecondsToDate(*ms / 1000);
    }
    return p;
}

// Reads the standard line starting at run[at] into s, when there is one: the next 157
// characters read as one and followed by a terminator or the end of the run. No character of a
// standard line is a terminator, so that is the whole line without looking for its end.
bool standardLineAt(std::string_view run, std::size_t at, StandardTextReader read,
                    StandardLine& s) {
    const std::size_t rest = run.size() - at;
    if (rest < kStandardLineWidth) return false;
    if (rest > kStandardLineWidth) {
        const char after = run[at + kStandardLineWidth];
        if (after != '\n' && after != '\r') return false;
    }
    return read(run.data() + at, s);
}

// Splits the run into lines and hands each non-empty one to standard (a standard line) or other
// (any other line); returns the number of lines and whether the last one was empty.
// A line longer than kLongestLine is handed to neither: its number goes to longLines.
template <typename Standard, typename Other>
std::pair<std::size_t, bool> splitRun(std::string_view run, Standard standard, Other other,
                                      std::vector<std::size_t>& longLines) {
    longLines.clear();
    std::size_t lines = 0;
    bool lastLineEmpty = true;
    std::size_t at = 0;
    StandardLine s;
    const StandardTextReader read = standardTextReader();
    while (at < run.size()) {
        ++lines;
        std::size_t k = kStandardLineWidth;
        if (standardLineAt(run, at, read, s)) {
            lastLineEmpty = false;
            standard(run.substr(at, k), lines, s);
        } else {
            k = terminatorAt(run.data() + at, run.size() - at);
            lastLineEmpty = k == 0 || k > kLongestLine;  // the last line stored nothing
            if (k > kLongestLine) {
                longLines.push_back(lines);
            } else if (k != 0) {
                other(run.substr(at, k), lines);
            }
        }
        at += k;
        if (at >= run.size()) break;
        at += (run[at] == '\r' && at + 1 < run.size() && run[at + 1] == '\n') ? 2 : 1;
    }
    return {lines, lastLineEmpty};
}

}  // namespace

void parseRun(std::string_view run, ParsedRun& parsed) {
    parsed.lines.clear();
    std::tie(parsed.lineCount, parsed.lastLineEmpty) = splitRun(
        run,
        [&](std::string_view raw, std::size_t number, const StandardLine& s) {
            parsed.lines.push_back(standardLine(raw, number, s));
        },
        [&](std::string_view raw, std::size_t number) {
            parsed.lines.push_back(parseLine(raw, number));
        },
        parsed.longLines);
}

void parseFrames(std::string_view run, ParsedFrames& parsed) {
    parsed.frames.clear();
    parsed.special.clear();
    parsed.frames.reserve(run.size() / kStandardLineWidth + 1);
    std::tie(parsed.lineCount, parsed.lastLineEmpty) = splitRun(
        run,
        [&](std::string_view raw, std::size_t number, const StandardLine& s) {
            // A clock reference moves the offset: its first byte is 00.
            if (s.bytes.raw(1) == 0) {
                parsed.special.push_back({parsed.frames.size(), standardLine(raw, number, s)});
            }
            parsed.frames.push_back(s);
        },
        [&](std::string_view raw, std::size_t number) {
            parsed.special.push_back({parsed.frames.size(), parseLine(raw, number)});
            parsed.frames.emplace_back();
        },
        parsed.longLines);
}

}  // namespace orvex

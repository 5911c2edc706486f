// Splitting runs of lines and parsing each line on its own.
#include "ingest/line_parser.h"

#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include "ingest/clock_reference.h"

namespace orvex {
namespace {

constexpr std::size_t kParallelRun = 256 << 10;  // bytes of lines worth a second thread

// Position of the first CR or LF in text[0..size), or size.
std::size_t terminatorAt(const char* text, std::size_t size) {
    const void* lf = std::memchr(text, '\n', size);
    const std::size_t lfAt = lf != nullptr ? static_cast<const char*>(lf) - text : size;
    const void* cr = std::memchr(text, '\r', lfAt);
    return cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text) : lfAt;
}

ParsedLine parseLine(std::string_view raw, std::size_t lineNumber) {
    ParsedLine p{raw, lineNumber, false, false, {}, kZeroDate};
    if (const std::optional<StandardLine> s = readStandardLine(raw)) {
        p.standard = true;
        p.standardLine = *s;
        p.hasReceiveTime = true;
        // As the general reader does it: the 13 digits as a number of milliseconds.
        p.received = unixSecondsToDate(static_cast<double>(s->receiveMs) / 1000);
    } else if (const std::optional<double> ms = receiveTimeNumber(raw)) {
        p.hasReceiveTime = true;
        p.received = unixSecondsToDate(*ms / 1000);
    }
    return p;
}

}  // namespace

void parseRun(std::string_view run, ParsedRun& parsed) {
    parsed.lines.clear();
    parsed.lineCount = 0;
    parsed.lastLineEmpty = true;
    std::size_t at = 0;
    while (at < run.size()) {
        const std::size_t k = terminatorAt(run.data() + at, run.size() - at);
        const std::string_view line = run.substr(at, k);
        ++parsed.lineCount;
        parsed.lastLineEmpty = line.empty();
        if (!line.empty()) parsed.lines.push_back(parseLine(line, parsed.lineCount));
        at += k;
        if (at >= run.size()) break;
        at += (run[at] == '\r' && at + 1 < run.size() && run[at + 1] == '\n') ? 2 : 1;
    }
}

std::size_t middleCut(std::string_view run) {
    const std::size_t middle = run.size() / 2;
    const std::size_t k = terminatorAt(run.data() + middle, run.size() - middle);
    std::size_t cut = middle + k;
    if (cut >= run.size()) return 0;
    cut += (run[cut] == '\r' && cut + 1 < run.size() && run[cut + 1] == '\n') ? 2 : 1;
    return cut < run.size() ? cut : 0;
}

void parseOnTwoThreads(std::string_view run, std::array<ParsedRun, 2>& halves) {
    const std::size_t cut = run.size() >= kParallelRun ? middleCut(run) : 0;
    if (cut == 0) {
        parseRun(run, halves[0]);
        parseRun({}, halves[1]);
        return;
    }
    std::exception_ptr failure;
    std::thread second;
    try {
        second = std::thread([&] {
            try {
                parseRun(run.substr(cut), halves[1]);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {  // no thread to be had (a tight limit): one will do
        parseRun(run, halves[0]);
        parseRun({}, halves[1]);
        return;
    }
    try {
        parseRun(run.substr(0, cut), halves[0]);
    } catch (...) {
        second.join();
        throw;
    }
    second.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace orvex

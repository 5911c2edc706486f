// The loader: one pass over the input, so pipes and FIFOs read exactly as files do.
#include "ingest/log_loader.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>

#include "ingest/clock_reference.h"
#include "ingest/line_parser.h"
#include "ingest/line_reader.h"

namespace orvex {
namespace {

constexpr std::size_t kReportEvery = 4 << 20;  // bytes of log between two progress reports
constexpr long long kReadAheadFrom = 4 << 20;  // bytes of a file worth a reading thread
constexpr const char* kOutOfMemory = "\x01out of memory";  // a reason no system message has

void warn(LoadReport& report, std::size_t lineNumber, std::string reason) {
    if (report.warnings.size() < LoadReport::kMaxWarnings) {
        report.warnings.push_back({lineNumber, std::move(reason)});
    }
}

}  // namespace

void skipLongLine(LoadReport& report, std::size_t lineNumber) {
    ++report.longLines;
    warn(report, lineNumber, longLineWarning());
}

void skipLongLines(LoadReport& report, const std::vector<std::size_t>& lines,
                   std::size_t linesBefore) {
    if (lines.empty()) return;
    for (const std::size_t line : lines) skipLongLine(report, linesBefore + line);
    // Among the run's other warnings, in file order.
    std::stable_sort(
        report.warnings.begin(), report.warnings.end(),
        [](const LoadWarning& a, const LoadWarning& b) { return a.lineNumber < b.lineNumber; });
}

std::string longLineWarning() {
    return "longer than " + std::to_string(kLongestLine) + " bytes, which no log line is: skipped";
}

namespace {

// The offset of a reference line, or nothing (and a warning) when the frame is unusable.
std::optional<std::int32_t> referenceOffset(const ParsedLine& line, std::size_t lineNumber,
                                            LoadReport& report) {
    const StandardLine& s = line.standardLine;
    ReferenceCheck check = line.standard
                               ? checkReferenceFrame(static_cast<double>(s.receiveMs), s.bytes)
                               : checkReferenceFrame(line.raw);
    if (!check.offset) {
        ++report.badReferenceFrames;
        warn(report, lineNumber, "clock-reference frame ignored: " + check.problem);
    }
    return check.offset;
}

// Frames ahead of the first clock-reference line take the offset that line gives (or, in a log
// without one, the offset of its last line if that is a clock-reference frame). Reading once,
// they are stored with a provisional time and re-timed when that offset is known.
struct PendingFrames {
    std::vector<std::pair<std::size_t, DateValue>> frames;  // slot, receive time
    bool resolved = false;

    void resolve(FrameStore& store, std::int32_t offset) {
        for (auto [slot, received] : frames) {
            received.seconds += offset;
            store.setFrameTime(slot, received);
        }
        frames.clear();
        frames.shrink_to_fit();
        resolved = true;
    }
};

}  // namespace

std::size_t memoryLimitOf(const LoadHooks& hooks) {
    if (hooks.memoryLimit != 0) return hooks.memoryLimit;
    double limit = 0.75 * static_cast<double>(::sysconf(_SC_PHYS_PAGES)) *
                   static_cast<double>(::sysconf(_SC_PAGESIZE));
    struct rlimit as {};
    if (::getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY) {
        limit = std::min(limit, 0.75 * static_cast<double>(as.rlim_cur));
    }
    return limit > 0 ? static_cast<std::size_t>(limit) : std::numeric_limits<std::size_t>::max();
}

namespace {

struct Reading {
    LineReader reader;
    FrameStore frames;
    PendingFrames pending;
    std::int32_t offset = 0;
    std::int32_t startOffset = 0;
    bool lastLineEmpty = true;
};

// Stores one parsed line with its frame time, moving the offset at a reference line.
void storeLine(Reading& r, const ParsedLine& line, std::size_t lineNumber, LoadReport& report) {
    // A standard line starts with "PACKET ": it is a reference line when its first byte is 00.
    if (line.standard ? line.standardLine.bytes.raw(1) == 0 : isReferenceLine(line.raw)) {
        const std::optional<std::int32_t> o = referenceOffset(line, lineNumber, report);
        if (o) r.offset = *o;
        if (!r.pending.resolved) r.pending.resolve(r.frames, o ? *o : r.startOffset);
    }
    if (!line.hasReceiveTime) {
        ++report.unreadableReceiveTimes;
        warn(report, lineNumber, "no receive time at columns 145-157");
    }
    if (line.standard) {
        r.frames.appendStandard(line.standardLine, r.offset);
    } else {
        DateValue frameTime = line.received;
        frameTime.seconds += r.offset;
        r.frames.appendOther(line.raw, frameTime);
    }
    if (!r.pending.resolved) r.pending.frames.emplace_back(r.frames.count(), line.received);
}

// At the end: frames still waiting for an offset take the last line's, when it has one.
void finishPending(Reading& r) {
    if (r.pending.resolved) return;
    std::int32_t offset = r.startOffset;
    if (!r.lastLineEmpty && !r.frames.empty()) {
        const FrameLineText stored = r.frames.line(r.frames.count());
        const std::string_view last = stored.view().substr(0, stored.size() - kStoredSuffixWidth);
        if (hasPacketType(last, kClockReferenceType)) {
            if (const auto check = checkReferenceFrame(last); check.offset) offset = *check.offset;
        }
    }
    r.offset = offset;
    r.pending.resolve(r.frames, offset);
}

bool fits(const FrameStore& frames, std::string_view rawLine, std::size_t memoryLimit) {
    return frames.bytes() + rawLine.size() + kStoredSuffixWidth <= memoryLimit;
}

// Stores standard lines that are no clock reference, as storeLine stores each of them: at once
// when all of them fit into the memory limit. False when one does not.
bool storePlain(Reading& r, std::span<const StandardLine> lines, std::size_t memoryLimit) {
    if (lines.empty()) return true;
    const std::size_t last =
        r.frames.bytes() + (lines.size() - 1) * FrameStore::kStandardFrameBytes;
    if (last + kStandardLineWidth + kStoredSuffixWidth > memoryLimit) {
        for (const StandardLine& line : lines) {
            if (r.frames.bytes() + kStandardLineWidth + kStoredSuffixWidth > memoryLimit) {
                return false;
            }
            r.frames.appendStandard(line, r.offset);
        }
        return true;
    }
    const std::size_t first = r.frames.count() + 1;
    r.frames.appendStandard(lines, r.offset);
    if (!r.pending.resolved) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const double ms = static_cast<double>(lines[k].receiveMs);
            r.pending.frames.emplace_back(first + k, unixSecondsToDate(ms / 1000));
        }
    }
    return true;
}

// Stores the lines of a parsed half in order. False when memory runs out.
bool storeFrames(Reading& r, const ParsedFrames& half, std::size_t linesBefore,
                 std::size_t memoryLimit, LoadReport& report) {
    const std::span<const StandardLine> frames(half.frames);
    std::size_t from = 0;
    for (const ParsedFrames::Special& special : half.special) {
        if (!storePlain(r, frames.subspan(from, special.at - from), memoryLimit) ||
            !fits(r.frames, special.line.raw, memoryLimit)) {
            return false;
        }
        storeLine(r, special.line, linesBefore + special.line.lineNumber, report);
        from = special.at + 1;
    }
    return storePlain(r, frames.subspan(from), memoryLimit);
}

// Reads every line once. False with the reason on a read failure or when memory runs out.
bool readLines(Reading& r, LoadReport& report, const LoadHooks& hooks, std::string& error) {
    const long long size = r.reader.fileSize();
    r.frames.reserve(static_cast<std::size_t>(size / 158 + 16));
    if (size >= kReadAheadFrom) r.reader.readAhead();
    const std::size_t memoryLimit = memoryLimitOf(hooks);
    ParsedFrames parsed;
    std::string_view run;
    std::size_t bytesRead = 0;
    std::size_t nextReport = kReportEvery;
    std::size_t linesBefore = 0;
    while (r.reader.nextBlock(run)) {
        if (r.reader.skippedLine()) {
            skipLongLine(report, ++linesBefore);
            r.lastLineEmpty = true;  // the last line stored nothing
            continue;
        }
        bytesRead += run.size();
        parseFrames(run, parsed);
        if (!storeFrames(r, parsed, linesBefore, memoryLimit, report)) {
            error = kOutOfMemory;
            return false;
        }
        skipLongLines(report, parsed.longLines, linesBefore);
        if (parsed.lineCount > 0) r.lastLineEmpty = parsed.lastLineEmpty;
        linesBefore += parsed.lineCount;
        // The frames of the run after next, whose pages the reading thread supplies meanwhile.
        const auto room = r.frames.roomAhead(parsed.frames.size(), 2 * parsed.frames.size());
        r.reader.touchAhead(room[0], room[1]);
        if (hooks.reading && bytesRead >= nextReport && size > 0) {
            hooks.reading(std::min(1.0, static_cast<double>(bytesRead) / size));
            nextReport = bytesRead + kReportEvery;
        }
    }
    if (r.reader.failed()) {
        error = r.reader.failure();
        return false;
    }
    finishPending(r);
    return true;
}

}  // namespace

LoadResult loadFrames(const std::string& path, std::int32_t startOffset, const LoadHooks& hooks) {
    LoadResult result;
    std::unique_ptr<Reading> r;
    std::string reason;
    bool read = false;
    try {
        r = std::make_unique<Reading>();
        r->offset = r->startOffset = startOffset;
        read = r->reader.open(path, reason) && readLines(*r, result.report, hooks, reason);
    } catch (const std::bad_alloc&) {
        read = false;
        reason = kOutOfMemory;
    }
    if (!read) {
        result.error = reason == kOutOfMemory
                           ? "Not enough memory to load " + path + " (" +
                                 std::to_string(r ? r->frames.count() : 0) + " frames read)"
                           : "Cannot open " + path + ": " + reason;
        return result;
    }
    if (r->frames.empty()) {
        result.error = result.report.longLines > 0
                           ? path + " is not a telemetry log (no line carries a receive time)"
                           : path + " holds no telemetry frames";
        return result;
    }
    if (result.report.unreadableReceiveTimes == r->frames.count()) {
        result.error = path + " is not a telemetry log (no line carries a receive time)";
        return result;
    }
    result.ok = true;
    result.report.frames = r->frames.count();
    result.frames = std::move(r->frames);
    result.clockOffset = r->offset;
    return result;
}

std::vector<std::string> describeWarnings(const LoadReport& report) {
    std::vector<std::string> lines;
    if (report.unreadableReceiveTimes > 0) {
        lines.push_back(std::to_string(report.unreadableReceiveTimes) +
                        " line(s) without a receive time; their frame time counts from "
                        "30.12.1899");
    }
    if (report.badReferenceFrames > 0) {
        lines.push_back(std::to_string(report.badReferenceFrames) +
                        " clock-reference frame(s) could not be read and gave no clock offset");
    }
    if (report.longLines > 0) {
        lines.push_back(std::to_string(report.longLines) + " line(s) " + longLineWarning());
    }
    if (report.duplicatesDropped > 0) {
        lines.push_back(std::to_string(report.duplicatesDropped) +
                        " duplicate frame(s) dropped: another log holds the same bytes within "
                        "10 s");
    }
    for (const LoadWarning& w : report.warnings) {
        lines.push_back(w.file.empty() ? "line " + std::to_string(w.lineNumber) + ": " + w.reason
                                       : std::string(w.file).append(":").append(
                                             std::to_string(w.lineNumber) + ": " + w.reason));
    }
    return lines;
}

struct LineSinkState {
    Reading reading;
    LoadReport report;
    std::size_t memoryLimit = 0;
};

LineSink::LineSink(std::int32_t startOffset, const LoadHooks& hooks)
    : state_(std::make_unique<LineSinkState>()) {
    state_->reading.offset = state_->reading.startOffset = startOffset;
    state_->memoryLimit = memoryLimitOf(hooks);
}

LineSink::~LineSink() = default;

bool LineSink::add(const ParsedLine& line, std::size_t lineNumber, const std::string& file) {
    Reading& r = state_->reading;
    if (!fits(r.frames, line.raw, state_->memoryLimit)) return false;
    std::vector<LoadWarning>& warnings = state_->report.warnings;
    const std::size_t warned = warnings.size();
    storeLine(r, line, lineNumber, state_->report);
    for (std::size_t k = warned; k < warnings.size(); ++k) warnings[k].file = file;
    r.lastLineEmpty = false;
    return true;
}

std::size_t LineSink::frames() const {
    return state_->reading.frames.count();
}

void LineSink::reserve(std::size_t frames) {
    state_->reading.frames.reserve(frames);
}

LoadReport& LineSink::report() {
    return state_->report;
}

LoadResult LineSink::finish() {
    Reading& r = state_->reading;
    finishPending(r);
    LoadResult result;
    result.ok = true;
    result.report = std::move(state_->report);
    result.report.frames = r.frames.count();
    result.frames = std::move(r.frames);
    result.clockOffset = r.offset;
    return result;
}

}  // namespace orvex

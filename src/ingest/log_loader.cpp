// The two passes of the loader.
#include "ingest/log_loader.h"

#include <algorithm>
#include <optional>

#include "ingest/clock_reference.h"
#include "ingest/line_reader.h"

namespace orvex {
namespace {

constexpr std::size_t kReportEvery = 4 << 20;  // bytes of log between two progress reports

void warn(LoadReport& report, std::size_t lineNumber, std::string reason) {
    if (report.warnings.size() < LoadReport::kMaxWarnings) {
        report.warnings.push_back({lineNumber, std::move(reason)});
    }
}

// The offset of a reference line, or nothing (and a warning) when the frame is unusable.
std::optional<std::int32_t> referenceOffset(std::string_view line, std::size_t lineNumber,
                                            LoadReport& report) {
    ReferenceCheck check = checkReferenceFrame(line);
    if (!check.offset) {
        ++report.badReferenceFrames;
        warn(report, lineNumber, "clock-reference frame ignored: " + check.problem);
    }
    return check.offset;
}

// First pass: the first reference line, or the file's last line when there is none, sets the
// offset that the frames ahead of the first reference line take.
bool firstPass(const std::string& path, std::int32_t& offset, std::string& error) {
    LineReader reader;
    if (!reader.open(path, error)) return false;
    std::string last;
    std::size_t lastNumber = 0;
    std::string_view line;
    while (reader.next(line)) {
        last.assign(line);
        lastNumber = reader.lineNumber();
        if (isReferenceLine(line)) break;
    }
    if (reader.failed()) {
        error = reader.failure();
        return false;
    }
    if (hasPacketType(last, kClockReferenceType)) {
        LoadReport ignored;  // the second pass reports every reference line once
        if (auto o = referenceOffset(last, lastNumber, ignored)) offset = *o;
    }
    return true;
}

bool secondPass(const std::string& path, std::int32_t& offset, FrameStore& frames,
                LoadReport& report, std::string& error,
                const std::function<void(double)>& reading) {
    LineReader reader;
    if (!reader.open(path, error)) return false;
    frames.reserve(static_cast<std::size_t>(reader.fileSize() / 150 + 16),
                   static_cast<std::size_t>(reader.fileSize() + reader.fileSize() / 6 + 64));
    std::string_view line;
    std::size_t bytesRead = 0;
    std::size_t nextReport = kReportEvery;
    while (reader.next(line)) {
        bytesRead += line.size() + 1;
        if (reading && bytesRead >= nextReport && reader.fileSize() > 0) {
            reading(std::min(1.0, static_cast<double>(bytesRead) / reader.fileSize()));
            nextReport = bytesRead + kReportEvery;
        }
        if (line.empty()) continue;
        if (isReferenceLine(line)) {
            if (auto o = referenceOffset(line, reader.lineNumber(), report)) offset = *o;
        }
        DateValue frameTime = kZeroDate;
        if (const std::optional<double> ms = receiveTimeNumber(line)) {
            frameTime = unixSecondsToDate(*ms / 1000);
        } else {
            ++report.unreadableReceiveTimes;
            warn(report, reader.lineNumber(), "no receive time at columns 145-157");
        }
        frameTime.seconds += offset;
        char timeText[kFrameTimeTextWidth];
        writeFrameTimeText(frameTime, timeText);
        frames.append(line, std::string_view(timeText, kFrameTimeTextWidth));
    }
    if (reader.failed()) {
        error = reader.failure();
        return false;
    }
    return true;
}

}  // namespace

LoadResult loadFrames(const std::string& path, std::int32_t startOffset, const LoadHooks& hooks) {
    LoadResult result;
    std::int32_t offset = startOffset;
    std::string reason;
    FrameStore frames;
    bool read = firstPass(path, offset, reason);
    if (read && hooks.betweenPasses) hooks.betweenPasses();
    read = read && secondPass(path, offset, frames, result.report, reason, hooks.reading);
    if (!read) {
        result.error = "Cannot open " + path + ": " + reason;
        return result;
    }
    if (frames.empty()) {
        result.error = path + " holds no telemetry frames";
        return result;
    }
    result.ok = true;
    result.report.frames = frames.count();
    result.frames = std::move(frames);
    result.clockOffset = offset;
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
    for (const LoadWarning& w : report.warnings) {
        lines.push_back("line " + std::to_string(w.lineNumber) + ": " + w.reason);
    }
    return lines;
}

}  // namespace orvex

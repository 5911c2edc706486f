// Loading several logs through the merged line source into the one loader.
#include "ingest/log_archive.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "ingest/duplicate_window.h"
#include "ingest/input_file.h"
#include "ingest/line_parser.h"
#include "ingest/merged_lines.h"

namespace orvex {
namespace {

constexpr std::size_t kReportEvery = 4 << 20;  // bytes between two progress reports

// Per-file tallies of merged lines, and of those with a receive time; problemOf uses them to spot
// a file that has lines but no receive time in any of them.
struct FileCounts {
    std::size_t lines = 0;
    std::size_t timed = 0;
};

// Widens the file's receive-time range; the first time seen sets both ends, so times 500 then 300
// leave first 300 and last 500.
void noteReceiveTime(LogFileSummary& f, double ms) {
    f.firstReceiveMs = f.firstReceiveMs ? std::min(*f.firstReceiveMs, ms) : ms;
    f.lastReceiveMs = f.lastReceiveMs ? std::max(*f.lastReceiveMs, ms) : ms;
}

// The frame bytes the duplicate window compares: a standard line carries them already parsed, any
// other line has its raw text parsed here.
FrameBytes bytesOf(const ParsedLine& line) {
    return line.standard ? line.standardLine.bytes : parseFrameBytes(line.raw);
}

// Feeds every merged line to the sink. False with the reason when reading or memory failed.
bool mergeInto(MergedLineSource& source, LineSink& sink, ArchiveLoad& out,
               std::vector<FileCounts>& counts, const ArchiveOptions& options,
               const LoadHooks& hooks, std::string& error) {
    DuplicateWindow window;
    MergedLine m;
    std::size_t nextReport = kReportEvery;
    const LoadReport& report = sink.report();
    while (source.next(m)) {
        LogFileSummary& file = out.files[m.file];
        ++counts[m.file].lines;
        if (m.line->hasReceiveTime) {
            ++counts[m.file].timed;
            noteReceiveTime(file, m.receiveMs);
            // Only lines with a receive time go through the duplicate window; a dropped copy never
            // reaches the sink, so it adds no frame and no warning.
            if (!options.keepDuplicates && !window.admit(bytesOf(*m.line), m.receiveMs, m.file)) {
                ++file.duplicatesDropped;
                ++out.load.report.duplicatesDropped;
                continue;
            }
        }
        // Snapshot of the sink's warning counters, so that the difference after add charges to
        // this file only what its own line raised.
        const std::size_t warned = report.unreadableReceiveTimes + report.badReferenceFrames;
        // add refuses a line that would push the stored frames past the memory limit.
        if (!sink.add(*m.line, m.lineNumber, file.path)) {
            error = "Not enough memory to load " + std::to_string(out.files.size()) + " logs (" +
                    std::to_string(sink.frames()) + " frames read)";
            return false;
        }
        ++file.frames;
        file.warnings += report.unreadableReceiveTimes + report.badReferenceFrames - warned;
        // Progress is reported about every 4 MiB read; with a total size of 0 no fraction is
        // computed, and min keeps it at or below 1.
        if (hooks.reading && source.bytesRead() >= nextReport && source.totalSize() > 0) {
            hooks.reading(std::min(1.0, static_cast<double>(source.bytesRead()) /
                                            static_cast<double>(source.totalSize())));
            nextReport = source.bytesRead() + kReportEvery;
        }
    }
    // The loop also ends on a read error, which failed() tells apart from the end of the input.
    if (source.failed()) {
        error = source.failure();
        return false;
    }
    return true;
}

// The lines longer than any log line each file held, in the report and the files' summaries.
void reportLongLines(const MergedLineSource& source, ArchiveLoad& out) {
    LoadReport& report = out.load.report;
    for (std::size_t f = 0; f < out.files.size(); ++f) {
        // Long lines never reach the sink, so they are added here to both the totals and each
        // file's warnings; the per-line warnings carry the file's path and stop at kMaxWarnings.
        report.longLines += source.longLines(f);
        out.files[f].warnings += source.longLines(f);
    }
    for (const auto& [file, line] : source.firstLongLines()) {
        if (report.warnings.size() >= LoadReport::kMaxWarnings) break;
        report.warnings.push_back({line, longLineWarning(), out.files[file].path});
    }
}

// The reason an archive that was read in whole is no timeline, or empty.
std::string problemOf(const ArchiveLoad& out, const std::vector<FileCounts>& counts,
                      const MergedLineSource& source) {
    for (std::size_t f = 0; f < counts.size(); ++f) {
        // Lines made only of long lines still count, so such a file fails here; a file with no
        // lines at all passes.
        if (counts[f].lines + source.longLines(f) > 0 && counts[f].timed == 0) {
            return out.files[f].path + " is not a telemetry log (no line carries a receive time)";
        }
    }
    if (out.load.frames.empty()) {
        return std::to_string(out.files.size()) + " logs hold no telemetry frames";
    }
    return {};
}

}  // namespace

ArchiveLoad loadArchive(const std::vector<std::string>& paths, std::int32_t startOffset,
                        const ArchiveOptions& options, const LoadHooks& hooks) {
    ArchiveLoad out;
    for (const std::string& path : paths) {
        out.files.emplace_back().path = path;
    }
    std::vector<FileCounts> counts(paths.size());
    std::string error;
    try {
        MergedLineSource source(paths);
        LineSink sink(startOffset, hooks);
        const bool opened = source.open(error);
        // About one frame per 158 bytes, which is a standard line plus its terminator; the 16
        // keeps some room when the size is 0.
        if (opened) sink.reserve(static_cast<std::size_t>(source.totalSize() / 158 + 16));
        if (opened && mergeInto(source, sink, out, counts, options, hooks, error)) {
            // finish() replaces out.load whole, so the duplicate count gathered in it while
            // merging is saved and put back.
            const std::size_t dropped = out.load.report.duplicatesDropped;
            out.load = sink.finish();
            out.load.report.duplicatesDropped = dropped;
            reportLongLines(source, out);
            error = problemOf(out, counts, source);
        }
    } catch (const std::bad_alloc&) {
        error = "Not enough memory to load " + std::to_string(paths.size()) + " logs";
    }
    if (!error.empty()) {
        // On failure the partial load is discarded, while out.files keeps the summaries gathered
        // so far.
        out.load = LoadResult{};
        out.load.error = error;
    }
    return out;
}

std::vector<std::string> listLogFiles(const std::string& folder, bool recursive, std::string& error,
                                      std::vector<std::string>* warnings) {
    FolderListing listing = listFolderLogs(folder, recursive);
    error = std::move(listing.error);
    if (warnings != nullptr) {
        // Appended after any warnings the caller already holds.
        warnings->insert(warnings->end(), listing.warnings.begin(), listing.warnings.end());
    }
    return std::move(listing.logs);
}

}  // namespace orvex

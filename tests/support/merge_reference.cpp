/*
 * Builds the expected merged text of several logs and compares two load results field by field.
 * groupsOf cuts each file into groups that start at a line with a receive time. referenceMerge
 * then repeatedly takes the head group with the smallest key across files. Each timed line is
 * checked against every earlier kept line for a copy from another file. loadDifference reports the
 * first mismatch as text, or empty when there is none.
 */
#include "merge_reference.h"

#include <cmath>
#include <limits>
#include <optional>

#include "ingest/clock_reference.h"
#include "ingest/frame_bytes.h"

namespace orvex::test {
namespace {

struct Group {
    // Receive time in milliseconds of the group's first line, or minus infinity for lines before a
    // file's first receive time, so those sort before every timed group.
    double key;
    std::vector<std::string> lines;  // the first has the key's receive time, unless leading
};

std::vector<Group> groupsOf(const std::vector<std::string>& lines) {
    std::vector<Group> groups;
    for (const std::string& line : lines) {
        const std::optional<double> ms = receiveTimeNumber(line);
        if (ms) {
            groups.push_back({*ms, {line}});
        } else if (groups.empty()) {
            groups.push_back({-std::numeric_limits<double>::infinity(), {line}});
        } else {
            groups.back().lines.push_back(line);
        }
    }
    return groups;
}

// Frame bytes, receive time and file index of a line kept so far, used by the copy test.
struct Kept {
    FrameBytes bytes;
    double ms;
    std::size_t file;
};

}  // namespace

ReferenceMerge referenceMerge(const std::vector<std::vector<std::string>>& files,
                              bool keepDuplicates) {
    std::vector<std::vector<Group>> groups;
    for (const auto& f : files) groups.push_back(groupsOf(f));
    std::vector<std::size_t> next(files.size(), 0);
    std::vector<Kept> kept;
    std::optional<double> newest;
    ReferenceMerge merged;
    for (;;) {
        std::optional<std::size_t> pick;
        for (std::size_t f = 0; f < groups.size(); ++f) {
            if (next[f] == groups[f].size()) continue;
            // Only each file's next group competes, and the strict < makes the lower file index
            // win ties. A file's groups are never reordered, so keys [5, 3] in file 0 against [4]
            // in file 1 come out as 4, 5, 3.
            if (!pick || groups[f][next[f]].key < groups[*pick][next[*pick]].key) pick = f;
        }
        if (!pick) break;
        const Group& g = groups[*pick][next[*pick]++];
        for (const std::string& line : g.lines) {
            const std::optional<double> ms = receiveTimeNumber(line);
            if (ms && !keepDuplicates) {
                // newest already includes this line's own time when the copy test runs.
                newest = newest ? std::max(*newest, *ms) : *ms;
                const FrameBytes bytes = parseFrameBytes(line);
                bool copy = false;
                for (const Kept& k : kept) {
                    // Example: file 0 keeps some bytes at 5000 ms, and file 1 brings the same
                    // bytes at 6200 ms. newest is 6200, 5000 >= -3800 and the gap is 1200, so the
                    // second line is dropped. Lines from the same file never count.
                    copy = copy || (k.file != *pick && k.bytes == bytes &&
                                    k.ms >= *newest - 10000 && std::abs(k.ms - *ms) <= 10000);
                }
                if (copy) {
                    ++merged.duplicatesDropped;
                    // Dropped lines are not added to kept, so only kept lines can make a later
                    // line a copy.
                    continue;
                }
                kept.push_back({bytes, *ms, *pick});
            }
            // Untimed lines, and every line when keepDuplicates is set, go straight into the text.
            merged.text.append(line).append("\n");
        }
    }
    return merged;
}

std::string loadDifference(const LoadResult& expected, const LoadResult& actual) {
    if (expected.ok != actual.ok) {
        return "loaded: " + std::to_string(expected.ok) + " vs " + std::to_string(actual.ok) +
               " (" + expected.error + " / " + actual.error + ")";
    }
    // Two failed loads count as equal whatever their error texts say.
    if (!expected.ok) return {};
    const FrameStore& e = expected.frames;
    const FrameStore& a = actual.frames;
    if (e.count() != a.count()) {
        return "frames: " + std::to_string(e.count()) + " vs " + std::to_string(a.count());
    }
    for (std::size_t i = 1; i <= e.count(); ++i) {
        if (e.line(i).view() != a.line(i).view() || !(e.frameTime(i) == a.frameTime(i)) ||
            !(e.frameBytes(i) == a.frameBytes(i))) {
            return "frame " + std::to_string(i) + ": " + e.line(i).str() + " vs " + a.line(i).str();
        }
    }
    if (expected.clockOffset != actual.clockOffset) return "clock offset";
    const LoadReport& er = expected.report;
    const LoadReport& ar = actual.report;
    if (er.frames != ar.frames || er.unreadableReceiveTimes != ar.unreadableReceiveTimes ||
        er.badReferenceFrames != ar.badReferenceFrames ||
        er.warnings.size() != ar.warnings.size()) {
        return "report counts";
    }
    for (std::size_t k = 0; k < er.warnings.size(); ++k) {
        // Warnings are compared by reason, in order; their other fields are not compared.
        if (er.warnings[k].reason != ar.warnings[k].reason) return "warning " + std::to_string(k);
    }
    return {};
}

}  // namespace orvex::test

// The plain reference for loading several logs as one: the hand-made merged log, built line by
// line with quadratic searches, to compare the streaming merge with. Shared by the archive tests
// and the fuzz target that splits a log into files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ingest/log_loader.h"

namespace orvex::test {

struct ReferenceMerge {
    std::string text;  // the merged log, one line ending in "\n" per kept line
    std::size_t duplicatesDropped = 0;
};

// files: each file's non-empty lines in order. Lines ahead of a file's first receive time come
// first, file by file; every other line without a receive time follows the line before it; the
// rest go by receive time, then file, then line. Unless keepDuplicates, a line with a receive
// time is dropped when a line kept from another file has the same frame bytes, a receive time
// at most 10 s away, and one no more than 10 s before the newest receive time so far.
ReferenceMerge referenceMerge(const std::vector<std::vector<std::string>>& files,
                              bool keepDuplicates);

// The first difference between two loads (frames, frame texts and times, clock offset, warning
// counts and reasons), or empty.
std::string loadDifference(const LoadResult& expected, const LoadResult& actual);

}  // namespace orvex::test

// Following a log while the receiving software writes it. At every moment the session holds what
// openLog would give for the file's content up to its last line end, except that the selection
// the user made stays: appended frames are decoded on their own and added to the lists, values,
// chart and frame selector. A file that shrinks, is replaced or rotated is loaded anew.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "decode/parameter_row.h"
#include "ingest/log_loader.h"

namespace orvex {

struct Session;

// What one look at a followed log did.
struct FollowUpdate {
    enum class Kind {
        Unchanged,  // nothing complete was appended
        Appended,   // frames were appended (the log may have become loadable just now)
        Reloaded,   // the file shrank, was replaced or rotated and was loaded from the start
        // Nothing is under the log's name, for less than the grace period yet (a rotation
        // between renaming the log and making the new one); the session stays as it was.
        Missing,
        Deleted,  // nothing was under the name through the grace period; the session stays
        Failed,   // the file could not be read; the session stays as it was
    };
    Kind kind = Kind::Unchanged;
    std::string message;  // Reloaded, Deleted, Failed: what happened, naming the log
    std::size_t newFrames = 0;
    // The lists were made anew rather than extended: the first clock-reference frame arrived
    // after frames it re-timed, a scan the lists follow stopped, or the log was loaded anew.
    bool rebuilt = false;
    bool retimed = false;  // earlier frames got new frame times
};

// Opens the log at path to be followed and loads its content up to the last line end as openLog
// does: two threads parse the lines, the hooks hear of the progress and set the memory limit.
// An empty log, or one whose first line is still being written, is not refused: the session
// lets the log it held go and waits for frames. Fails (result.ok false, session unchanged) when
// the file cannot be opened or is not a regular file, when a load would refuse its lines (none
// carries a receive time: not a telemetry log), or when its frames do not fit in the memory
// limit.
LoadResult startFollowing(Session& session, const std::string& path, const LoadHooks& hooks = {});
// Reads what was appended since and brings the session up to date. Whatever happened to the
// file, the session then holds what a fresh load of its content up to its last line end gives:
// a file that shrank, was rewritten, or replaced under its name (rotation) is read from its
// first byte, an empty one leaves the session empty and waiting for frames. A file refused
// (no telemetry log, no regular file) or missing leaves the session as it was; the name is
// looked at again at the next call, so a file that comes back is read from its start.
FollowUpdate followAppended(Session& session);

// How long a followed log's name may stay without a file before the log counts as deleted:
// a rotation renames the log and the writer makes the new one when it next writes.
inline constexpr std::chrono::milliseconds kMissingGrace{5000};
// Another grace period for this session's following (tests).
void setMissingGrace(Session& session, std::chrono::milliseconds grace);
void stopFollowing(Session& session);
bool isFollowing(const Session& session);
// Following, but no frame with a receive time has arrived yet.
bool waitingForFrames(const Session& session);

}  // namespace orvex

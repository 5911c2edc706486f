// Following a log while the receiving software writes it. At every moment the session holds what
// openLog would give for the file's content up to its last line end, except that the selection
// the user made stays: appended frames are decoded on their own and added to the lists, values,
// chart and frame selector. A file that shrinks, is replaced or rotated is loaded anew.
#pragma once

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
        Deleted,    // the file is gone; the session stays as it was
        Failed,     // the file could not be read; the session stays as it was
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
// An empty log, or one without a receive time yet, is not refused: the session keeps what it
// held and waits for frames. Fails (result.ok false, session unchanged) when the file cannot be
// opened or is not a regular file, or when its frames do not fit in the memory limit.
LoadResult startFollowing(Session& session, const std::string& path, const LoadHooks& hooks = {});
// Reads what was appended since and brings the session up to date.
FollowUpdate followAppended(Session& session);
void stopFollowing(Session& session);
bool isFollowing(const Session& session);
// Following, but no frame with a receive time has arrived yet.
bool waitingForFrames(const Session& session);

// Called by selectParameter: the lists now follow this index rather than the decode-all pass's
// last selections.
void noteSelection(Session& session, ParameterIndex index);

}  // namespace orvex

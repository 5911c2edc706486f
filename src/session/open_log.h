// "Open" of the window: load a log, decode it and leave the window's model as the decode-all
// pass does. A load that cannot be done changes nothing.
#pragma once

#include <string>

#include "ingest/log_loader.h"

namespace orvex {

struct Session;

// Reads the log at path into the session and runs the decode-all pass. On failure the session
// is left exactly as it was. The returned result's frames have been moved into the session.
LoadResult openLog(Session& session, const std::string& path, const LoadHooks& hooks = {});

// The second half of openLog for frames loaded elsewhere (several logs merged): decodes them and,
// when that succeeds, puts them into the session under path. On failure nothing changes.
LoadResult openLoaded(Session& session, LoadResult result, const std::string& path);

// Empties the session after a load ran out of memory half-way through putting a log into it
// (better no log than half of one); the window's callbacks and the decimal separator stay.
void dropLog(Session& session);

}  // namespace orvex

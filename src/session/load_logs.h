// Loading what a front end was given to read: one log as Open reads it, or several logs and
// folders as one archive. Both front ends (orvex-decode and the Python module) come through here,
// so a refused input is refused alike and its reason reads the same.
#pragma once

#include <string>
#include <vector>

#include "ingest/log_loader.h"

namespace orvex {

struct Session;

struct LoadOptions {
    bool recursive = false;       // a folder's sub-folders' logs too
    bool keepDuplicates = false;  // keep the frames two logs hold both
};

// Loads the logs into the session: one file (or "-", or a FIFO) with openLog, anything else with
// openArchive. On failure result.ok is false, result.error says why (without a program name) and
// the session is as it was; memory that runs out is reported there too, never thrown.
LoadResult loadLogs(Session& session, const std::vector<std::string>& logs,
                    const LoadOptions& options = {}, const LoadHooks& hooks = {});

}  // namespace orvex

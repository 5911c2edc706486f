// Several logs opened as one timeline: which files they were, what each gave, and the names the
// window and the CSV export make from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ingest/log_archive.h"

namespace orvex {

struct Session;

struct ArchiveInfo {
    std::vector<LogFileSummary> files;  // empty while one log (or none) is loaded
    std::string folder;                 // the folder they were opened as, or empty
};

// Loads the logs as one (see loadArchive) and decodes them as openLog does. The session's log
// path becomes the folder, or the first log when none was given. On failure nothing changes.
LoadResult openArchive(Session& session, const std::vector<std::string>& paths,
                       const std::string& folder, const ArchiveOptions& options = {},
                       const LoadHooks& hooks = {});

// The files named by operands that are files or folders (a folder: its *.log files, of its
// sub-folders too when recursive). Empty with the reason in error when a folder cannot be read
// or holds no log ("F holds no .log files"); the *.log entries skipped are added to warnings when
// given.
std::vector<std::string> expandLogOperands(const std::vector<std::string>& operands, bool recursive,
                                           std::string& error,
                                           std::vector<std::string>* warnings = nullptr);
// True when the path is a folder.
bool isLogFolder(const std::string& path);

// What the window's log field shows: the log, the folder, or "N logs: first … last" (the file
// names).
std::string logTitle(const Session& session);

// Where an archive's CSV files go by default: the first log's folder and "<first>_to_<last>"
// (the file names without their last extension). Empty for one log, whose files go beside it.
std::string defaultCsvPrefix(const Session& session);

}  // namespace orvex

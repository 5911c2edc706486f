// One log, or several logs and folders as one.
#include "session/load_logs.h"

#include <new>

#include "session/archive.h"
#include "session/open_log.h"
#include "session/session.h"

namespace orvex {
namespace {

// Builds a failed result holding only the reason; every other field keeps its default.
LoadResult refused(std::string error) {
    LoadResult result;
    result.error = std::move(error);
    return result;
}

}  // namespace

LoadResult loadLogs(Session& session, const std::vector<std::string>& logs,
                    const LoadOptions& options, const LoadHooks& hooks) {
    if (logs.empty()) return refused("no log given");
    // One operand that is not a folder is read as a single log; anything else, even one folder, is
    // expanded and merged as an archive.
    if (logs.size() == 1 && !isLogFolder(logs[0])) {
        try {  // the loader reports memory it runs out of; this catches what is left over
            return openLog(session, logs[0], hooks);
        } catch (const std::bad_alloc&) {
            return refused("Not enough memory to load " + logs[0]);
        }
    }
    std::string error;
    std::vector<std::string> skipped;
    const std::vector<std::string> paths =
        expandLogOperands(logs, options.recursive, error, &skipped);
    if (!error.empty()) {
        // The hint is added only when recursion was off, because it suggests turning recursion on.
        if (error.ends_with(" holds no .log files") && !options.recursive) {
            error += " (--recursive looks into its sub-folders)";
        }
        return refused(std::move(error));
    }
    // A single operand here must be a folder, since a lone plain log returned above; several
    // operands give no name.
    const std::string folder = logs.size() == 1 ? logs[0] : std::string();
    try {
        LoadResult result = openArchive(session, paths, folder, {options.keepDuplicates}, hooks);
        result.skippedEntries = std::move(skipped);
        return result;
    } catch (const std::bad_alloc&) {
        // Counts the expanded paths, not the operands: one folder of 40 logs says "40 logs".
        return refused("Not enough memory to load " + std::to_string(paths.size()) + " logs");
    }
}

}  // namespace orvex

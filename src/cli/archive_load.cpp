// Loading the operands of a command: one log as ever, or several logs and folders as one.
#include <new>
#include <ostream>

#include "cli/cli.h"
#include "cli/commands.h"
#include "session/archive.h"
#include "session/session.h"

namespace orvex::cli {

bool loadLogsForCommand(Session& session, const std::vector<std::string>& logs,
                        const Options& options, std::ostream& err) {
    if (logs.size() == 1 && !isLogFolder(logs[0])) return loadForCommand(session, logs[0], err);
    std::string error;
    std::vector<std::string> skipped;
    const std::vector<std::string> paths =
        expandLogOperands(logs, options.recursive, error, &skipped);
    for (const std::string& warning : skipped) err << "orvex-decode: warning: " << warning << '\n';
    if (!error.empty()) {
        err << "orvex-decode: " << error
            << (error.ends_with(" holds no .log files") && !options.recursive
                    ? " (--recursive looks into its sub-folders)"
                    : "")
            << '\n';
        return false;
    }
    const std::string folder = logs.size() == 1 ? logs[0] : std::string();
    LoadResult result;
    try {
        result = openArchive(session, paths, folder, {options.keepDuplicates});
    } catch (const std::bad_alloc&) {
        err << "orvex-decode: Not enough memory to load " << paths.size() << " logs\n";
        return false;
    }
    return reportLoad(result, err);
}

}  // namespace orvex::cli

// Loading the operands of a command: one log as ever, or several logs and folders as one.
#include <ostream>

#include "cli/cli.h"
#include "cli/commands.h"
#include "session/load_logs.h"
#include "session/session.h"

namespace orvex::cli {

bool loadLogsForCommand(Session& session, const std::vector<std::string>& logs,
                        const Options& options, std::ostream& err) {
    const LoadResult result = loadLogs(session, logs, {options.recursive, options.keepDuplicates});
    for (const std::string& warning : result.skippedEntries) {
        err << "orvex-decode: warning: " << warning << '\n';
    }
    return reportLoad(result, err);
}

}  // namespace orvex::cli

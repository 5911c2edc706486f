// Loading the operands of a command: one log as ever, or several logs and folders as one.
#include <ostream>

#include "cli/cli.h"
#include "cli/commands.h"
#include "session/load_logs.h"
#include "session/session.h"

namespace orvex::cli {

bool loadLogsForCommand(Session& session, const std::vector<std::string>& logs,
                        const Options& options, std::ostream& err) {
    return reportLoad(loadLogs(session, logs, {options.recursive, options.keepDuplicates}), err);
}

}  // namespace orvex::cli

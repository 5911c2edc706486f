// Loading the operands of a command: one log as ever, or several logs and folders as one.
#include <filesystem>
#include <new>
#include <ostream>
#include <system_error>

#include "cli/cli.h"
#include "cli/commands.h"
#include "session/archive.h"
#include "session/session.h"

namespace orvex::cli {
namespace {

bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// The files the operands name, folders replaced by their logs; false with a message on err.
bool expandOperands(const std::vector<std::string>& logs, bool recursive,
                    std::vector<std::string>& paths, std::ostream& err) {
    for (const std::string& log : logs) {
        if (!isFolder(log)) {
            paths.push_back(log);
            continue;
        }
        std::string error;
        const std::vector<std::string> found = listLogFiles(log, recursive, error);
        if (!error.empty()) {
            err << "orvex-decode: " << error << '\n';
            return false;
        }
        if (found.empty()) {
            err << "orvex-decode: " << log << " holds no .log files"
                << (recursive ? "" : " (--recursive looks into its sub-folders)") << '\n';
            return false;
        }
        paths.insert(paths.end(), found.begin(), found.end());
    }
    return true;
}

}  // namespace

bool loadLogsForCommand(Session& session, const std::vector<std::string>& logs,
                        const Options& options, std::ostream& err) {
    if (logs.size() == 1 && !isFolder(logs[0])) return loadForCommand(session, logs[0], err);
    std::vector<std::string> paths;
    if (!expandOperands(logs, options.recursive, paths, err)) return false;
    const std::string folder = logs.size() == 1 ? logs[0] : std::string();
    LoadResult result;
    try {
        result = openArchive(session, paths, folder, {options.keepDuplicates});
    } catch (const std::bad_alloc&) {
        err << "orvex-decode: Not enough memory to load " << paths.size() << " logs\n";
        return false;
    }
    if (!result.ok) {
        err << "orvex-decode: " << result.error << '\n';
        return false;
    }
    for (const std::string& line : describeWarnings(result.report)) {
        err << "warning: " << line << '\n';
    }
    return true;
}

}  // namespace orvex::cli

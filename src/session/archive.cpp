// Opening several logs as one and naming the result.
#include "session/archive.h"

#include <filesystem>
#include <system_error>

#include "session/open_log.h"
#include "session/session.h"

namespace orvex {
namespace {

// Only '/' counts as a separator: "d/a.log" gives "a.log", and a path with no slash is returned
// whole.
std::string fileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stem(const std::string& path) {
    std::string name = fileName(path);
    const std::size_t dot = name.find_last_of('.');
    // The dot > 0 test leaves a name that starts with its only dot, such as ".log", unchanged, and
    // only the last extension goes: "x.tar.log" gives "x.tar".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace

LoadResult openArchive(Session& session, const std::vector<std::string>& paths,
                       const std::string& folder, const ArchiveOptions& options,
                       const LoadHooks& hooks) {
    ArchiveLoad loaded = loadArchive(paths, session.clockOffset, options, hooks);
    // The log path is the folder when given, otherwise the first path, and empty when there are no
    // paths.
    const std::string path = !folder.empty() ? folder : paths.empty() ? std::string() : paths[0];
    LoadResult result = openLoaded(session, std::move(loaded.load), path);
    // The archive info is replaced only when decoding succeeded, so a failed open leaves the
    // previous archive in place.
    if (result.ok) session.archive = {std::move(loaded.files), folder};
    return result;
}

bool isLogFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

std::vector<std::string> expandLogOperands(const std::vector<std::string>& operands, bool recursive,
                                           std::string& error, std::vector<std::string>* warnings) {
    std::vector<std::string> paths;
    for (const std::string& operand : operands) {
        // Anything that is not a folder is passed on unchecked, so missing files surface when
        // loading.
        if (!isLogFolder(operand)) {
            paths.push_back(operand);
            continue;
        }
        const std::vector<std::string> found = listLogFiles(operand, recursive, error, warnings);
        // The error string is shared with listLogFiles, so the check below also stops on its read
        // failures, not only on empty folders.
        if (error.empty() && found.empty()) error = operand + " holds no .log files";
        if (!error.empty()) return {};
        paths.insert(paths.end(), found.begin(), found.end());
    }
    return paths;
}

std::string logTitle(const Session& session) {
    const ArchiveInfo& a = session.archive;
    // With a single log the file list is empty, so the title is the session's log path.
    if (a.files.empty()) return session.logPath;
    if (!a.folder.empty()) return a.folder;
    // With a.log, b.log and c.log and no folder, this gives "3 logs: a.log … c.log".
    return std::to_string(a.files.size())
        .append(" logs: ")
        .append(fileName(a.files.front().path))
        .append(" \u2026 ")
        .append(fileName(a.files.back().path));
}

std::string defaultCsvPrefix(const Session& session) {
    const ArchiveInfo& a = session.archive;
    if (a.files.empty()) return {};
    const std::string& first = a.files.front().path;
    const std::size_t slash = first.find_last_of('/');
    // The folder keeps its trailing slash, so "/d/a.log" to "/d/c.log" gives "/d/a_to_c".
    const std::string folder =
        slash == std::string::npos ? std::string() : first.substr(0, slash + 1);
    return folder + stem(first) + "_to_" + stem(a.files.back().path);
}

}  // namespace orvex

// Loading for Python.
#include "loaded_log.h"

#include "decode/derived_file.h"
#include "decode/limits_file.h"
#include "session/derived_parameters.h"

namespace orvex::python {
namespace {

// Reads the derived-parameters file as orvex-decode --derived reads it: an unreadable file fails
// the load, a bad entry is left out and told.
bool useDerived(LoadedLog& log, const std::string& path) {
    std::string text;
    std::string reason;
    if (!readSettingsText(path, text, reason)) {
        log.error = "Cannot read " + path + ": " + reason;
        return false;
    }
    DerivedRead read = readDerived(text, path);
    for (const DerivedProblem& p : read.problems) log.derivedWarnings.push_back(p.text());
    useDerivedDefinitions(log.session, std::move(read.definitions), path);
    return true;
}

}  // namespace

void loadLog(LoadedLog& log, const LoadRequest& request) {
    log.paths = request.paths;
    const LimitsLoad limits = loadLimits(request.limitsFile);
    log.limits = limits.limits;
    for (std::size_t at = 0; at < limits.message.size();) {  // one warning a line
        const std::size_t end = limits.message.find('\n', at);
        log.limitsWarnings.push_back(limits.message.substr(at, end - at));
        at = end == std::string::npos ? end : end + 1;
    }
    if (!request.derivedFile.empty() && !useDerived(log, request.derivedFile)) return;
    LoadHooks hooks;
    hooks.reading = request.progress;
    log.session.windowViews = false;  // Python reads the table and lists, never a chart
    const LoadResult result = loadLogs(log.session, request.paths, request.options, hooks);
    if (!result.ok) {
        log.error = result.error;
        return;
    }
    log.report = result.report;
    for (std::string& line : derivedDomainWarnings(log.session)) {
        log.derivedWarnings.push_back(std::move(line));
    }
}

}  // namespace orvex::python

// Loading for Python.
#include "loaded_log.h"

#include <stdexcept>

#include "decode/limits_file.h"

namespace orvex::python {

void loadLog(LoadedLog& log, const LoadRequest& request) {
    // Derived parameters: the one place their file is read and their formulas are handed to the
    // core's evaluation, once the core has it; until then only "none" is served.
    if (!request.derivedFile.empty()) {
        throw std::invalid_argument(
            "derived parameters are not available in this build of orvex "
            "(derived= takes None)");
    }
    log.paths = request.paths;
    const LimitsLoad limits = loadLimits(request.limitsFile);
    log.limits = limits.limits;
    for (std::size_t at = 0; at < limits.message.size();) {  // one warning a line
        const std::size_t end = limits.message.find('\n', at);
        log.limitsWarnings.push_back(limits.message.substr(at, end - at));
        at = end == std::string::npos ? end : end + 1;
    }
    LoadHooks hooks;
    hooks.reading = request.progress;
    log.session.windowViews = false;  // Python reads the table and lists, never a chart
    const LoadResult result = loadLogs(log.session, request.paths, request.options, hooks);
    if (!result.ok) {
        log.error = result.error;
        return;
    }
    log.report = result.report;
}

}  // namespace orvex::python

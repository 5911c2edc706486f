// The CSV dialog over the session's log.
#include "session/csv_dialog_model.h"

#include <new>

#include "session/session.h"

namespace orvex {

CsvSource csvSource(const Session& session, const std::string& outputPrefix) {
    CsvSource source{session.frames, session.table, session.decimalSeparator, session.logPath};
    source.outputPrefix = outputPrefix;
    for (const LogFileSummary& f : session.archive.files) source.otherLogs.push_back(f.path);
    return source;
}

CsvWriteResult writeCsvFile(const Session& session, char separator, const CsvExportSet& set,
                            const std::string& outputPrefix) {
    return writeCsvFile(csvSource(session, outputPrefix), separator, set);
}

bool generateCsv(const Session& session, CsvDialogModel& dialog) {
    const char separator = dialog.commaSeparated ? ',' : ';';
    const auto sets = csvExportSets();
    for (std::size_t k = 0; k < sets.size(); ++k) {
        if (!dialog.checked[k]) continue;
        dialog.status.clear();
        try {
            const CsvWriteResult result =
                writeCsvFile(session, separator, sets[k], dialog.outputPrefix);
            dialog.status = result.status;
            if (!result.ok) return false;
        } catch (const std::bad_alloc&) {  // even the status text could not be made
            dialog.status = kNoMemoryStatus;
            return false;
        }
    }
    return true;
}

}  // namespace orvex

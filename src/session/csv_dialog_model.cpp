// The CSV dialog over the session's log.
#include "session/csv_dialog_model.h"

#include <future>
#include <new>
#include <system_error>
#include <thread>

#include "session/session.h"

namespace orvex {

// Bundles the session's frames, decoded table, decimal separator and log path into the export
// source, and adds the path of each archived log file to otherLogs.
CsvSource csvSource(const Session& session, const std::string& outputPrefix) {
    CsvSource source{session.frames, session.table, session.decimalSeparator, session.logPath};
    source.outputPrefix = outputPrefix;
    for (const LogFileSummary& f : session.archive.files) source.otherLogs.push_back(f.path);
    return source;
}

// Runs the single-set export on a source made from the session and the given prefix.
CsvWriteResult writeCsvFile(const Session& session, char separator, const CsvExportSet& set,
                            const std::string& outputPrefix) {
    return writeCsvFile(csvSource(session, outputPrefix), separator, set);
}

namespace {

// One set's file written once the file before it is settled; its own outcome passed on to the
// next through done.
CsvWriteResult writeInTurn(const Session& session, char separator, const CsvExportSet& set,
                           const std::string& outputPrefix, std::shared_future<bool> before,
                           std::promise<bool>& done) {
    CsvWriteResult result;
    try {
        ReplaceHooks hooks;
        // The hook blocks in before.get() until the previous set's writer sets its promise, and
        // lets this file replace its target only if that one succeeded. The first set has no valid
        // future, so it gets no hook.
        if (before.valid()) hooks.mayReplace = [&before] { return before.get(); };
        result = writeCsvFile(csvSource(session, outputPrefix), separator, set, hooks);
    } catch (const std::bad_alloc&) {
        result.ok = false;
        result.status = kNoMemoryStatus;
    }
    // Sets the promise after both the normal and the out-of-memory path, so the next set's writer,
    // waiting in its hook, can go on.
    done.set_value(result.ok);
    return result;
}

}  // namespace

std::vector<CsvWriteResult> writeCsvFiles(const Session& session, char separator,
                                          std::span<const CsvExportSet* const> sets,
                                          const std::string& outputPrefix) {
    // Each writer stores only into its own slot k of results and done, so the threads never share
    // an element.
    std::vector<CsvWriteResult> results(sets.size());
    std::vector<std::promise<bool>> done(sets.size());
    std::vector<std::jthread> threads;
    std::shared_future<bool> before;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        // Takes k and the current before, the previous set's future, by value, and everything else
        // by reference. This is why before can be reassigned below while earlier threads are still
        // running.
        const auto write = [&, k, before] {
            results[k] = writeInTurn(session, separator, *sets[k], outputPrefix, before, done[k]);
        };
        // Every set but the last gets its own thread. The last one runs on the calling thread, as
        // does any set whose thread cannot be created.
        const bool last = k + 1 == sets.size();
        try {
            if (!last) threads.emplace_back(write);
        } catch (const std::system_error&) {  // no thread to be had: this one writes it
            write();
        }
        if (last) write();
        // The next set's writer will wait on this set's outcome, which builds a chain from the
        // first set to the last.
        before = done[k].get_future().share();
    }
    // Destroying the jthreads joins them, so every slot of results is filled before it is read.
    threads.clear();  // joined
    // Keeps the results up to and including the first failure. With three sets where the second
    // fails, two results remain.
    for (std::size_t k = 0; k < results.size(); ++k) {
        if (!results[k].ok) {
            results.resize(k + 1);
            break;
        }
    }
    return results;
}

bool generateCsv(const Session& session, CsvDialogModel& dialog) {
    // The dialog offers only two separators: a comma, or a semicolon otherwise.
    const char separator = dialog.commaSeparated ? ',' : ';';
    std::vector<const CsvExportSet*> checked;
    const auto sets = csvExportSets();
    try {
        for (std::size_t k = 0; k < sets.size(); ++k) {
            // dialog.checked[k] is read for each export set by position.
            if (dialog.checked[k]) checked.push_back(&sets[k]);
        }
        // Nothing checked is a success that leaves the status text as it was.
        if (checked.empty()) return true;
        dialog.status.clear();
        const std::vector<CsvWriteResult> results =
            writeCsvFiles(session, separator, checked, dialog.outputPrefix);
        if (results.empty()) return true;
        // The last result kept is either the last file written or the first failure, because
        // writeCsvFiles cuts the list there.
        dialog.status = results.back().status;
        return results.back().ok;
    } catch (const std::bad_alloc&) {  // even the status text could not be made
        dialog.status = kNoMemoryStatus;
        return false;
    }
}

}  // namespace orvex

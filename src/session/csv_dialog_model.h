// The "Generate CSV" dialog's state and the export of a session's log through it.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "export/csv_export.h"

namespace orvex {

struct Session;

// What an export of the session reads; with several logs loaded as one, outputPrefix says
// where the files go (see defaultCsvPrefix) and every log is kept from being a target.
CsvSource csvSource(const Session& session, const std::string& outputPrefix = {});

// One set's file of the session's log (see writeCsvFile).
CsvWriteResult writeCsvFile(const Session& session, char separator, const CsvExportSet& set,
                            const std::string& outputPrefix = {});

// The files of several sets, written at once (each set on a thread of its own) but replacing
// their targets in the order given: a file replaces its target only after the one before it
// did, so a failure leaves the later targets as they were, as if the files were written one
// after another and the export stopped at the failure. The results up to and including the first
// failure, in order.
std::vector<CsvWriteResult> writeCsvFiles(const Session& session, char separator,
                                          std::span<const CsvExportSet* const> sets,
                                          const std::string& outputPrefix = {});

// The dialog's state: which sets are checked, the separator and the status label.
struct CsvDialogModel {
    std::array<bool, 3> checked{};  // ADCS #2, EPS #2, EPS #3
    bool commaSeparated = true;
    std::string status;
    std::string outputPrefix;  // several logs: the folder and name the files start with
};

inline constexpr const char* kNoMemoryStatus = "Not enough memory to write the CSV files";

// Writes every checked set in order; the status names the last file written, or the first
// failure (after which nothing further is written). Returns false on a failure.
bool generateCsv(const Session& session, CsvDialogModel& dialog);

}  // namespace orvex

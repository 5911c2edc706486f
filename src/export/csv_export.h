// CSV export of the ADCS #2, EPS #2 and EPS #3 values of the decoded table, written beside the
// log with CR LF line ends and one byte per character.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "decode/catalogue.h"

namespace orvex {

struct Session;

struct CsvExportSet {
    std::string_view caption;  // check box caption, e.g. "EPS #2"
    std::string_view key;      // command-line name, e.g. "eps2"
    std::string_view suffix;   // e.g. "_eps_2.csv"
    PacketKind kind;
    std::span<const ParameterIndex> columns;
};

// The three sets in the order they are written: ADCS #2, EPS #2, EPS #3.
std::span<const CsvExportSet> csvExportSets();
const CsvExportSet* findCsvExportSet(std::string_view key);

// The file name of a set beside the log: ".log" in the file name (never in folder names) becomes
// the suffix; a file name without ".log" gets the suffix in place of its last extension.
std::string csvOutputPath(const std::string& logPath, const CsvExportSet& set);

// The whole file's content.
std::string csvContent(const Session& session, char separator, const CsvExportSet& set);

struct CsvWriteResult {
    bool ok = false;
    std::string path;    // the file written or meant to be written
    std::string status;  // "<path> written" or "Cannot write <path>: <reason>"
};

// Writes one set's file through a temporary file renamed over the target, so a failure leaves no
// partial file and keeps an older file of that name.
CsvWriteResult writeCsvFile(const Session& session, char separator, const CsvExportSet& set);

inline constexpr std::string_view kNoLogStatus = "Open a telemetry log first";

// The "Generate CSV" dialog's state: which sets are checked, the separator and the status label.
struct CsvDialogModel {
    std::array<bool, 3> checked{};  // ADCS #2, EPS #2, EPS #3
    bool commaSeparated = true;
    std::string status;
};

// Writes every checked set in order; the status names the last file written, or the first
// failure (after which nothing further is written). Returns false on a failure.
bool generateCsv(const Session& session, CsvDialogModel& dialog);

}  // namespace orvex

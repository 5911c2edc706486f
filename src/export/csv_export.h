// CSV export of the ADCS #2, EPS #2 and EPS #3 values of a decoded log, written beside the log
// with CR LF line ends and one byte per character.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decode/decoded_table.h"
#include "export/file_replace.h"
#include "ingest/frame_store.h"

namespace orvex {

// What an export reads: the frames, their decoded table, the value texts' decimal separator and
// the log's path (the files are written beside it).
struct CsvSource {
    const FrameStore& frames;
    const DecodedTable& table;
    char decimalSeparator = '.';
    std::string logPath;  // empty while no log is loaded
    // Several logs loaded as one: the files go to outputPrefix + suffix, and none of the logs
    // may be a target.
    std::string outputPrefix{};
    std::vector<std::string> otherLogs{};
};

struct CsvExportSet {
    std::string_view caption;  // check box caption, e.g. "EPS #2"
    std::string_view key;      // command-line name, e.g. "eps2"
    std::string_view suffix;   // e.g. "_eps_2.csv"
    PacketKind kind;
    std::vector<ParameterIndex> columns;  // the packet's exported parameters in index order
};

// The three sets in the order they are written: ADCS #2, EPS #2, EPS #3.
std::span<const CsvExportSet> csvExportSets();
const CsvExportSet* findCsvExportSet(std::string_view key);

// The file name of a set beside the log: ".log" in the file name (never in folder names) becomes
// the suffix; a file name without ".log" gets the suffix in place of its last extension.
std::string csvOutputPath(const std::string& logPath, const CsvExportSet& set);

// Where writeCsvFile puts a set's file: beside the log, or at the output prefix when given.
std::string csvTargetPath(const CsvSource& source, const CsvExportSet& set);

// The whole file's content.
std::string csvContent(const CsvSource& source, char separator, const CsvExportSet& set);
// The same content in pieces of a few hundred kilobytes; stops when sink returns false.
bool produceCsv(const CsvSource& source, char separator, const CsvExportSet& set,
                const std::function<bool(std::string_view)>& sink);

struct CsvWriteResult {
    bool ok = false;
    std::string path;    // the file written or meant to be written
    std::string status;  // "<path> written" or "Cannot write <path>: <reason>"
};

// Writes one set's file through a temporary file renamed over the target (see replaceFile), so a
// failure leaves no partial file and keeps an older file of that name. The log itself, under
// whatever name, is never replaced. Running out of memory is a failure like any other: the status
// says so and the source is untouched.
CsvWriteResult writeCsvFile(const CsvSource& source, char separator, const CsvExportSet& set,
                            const ReplaceHooks& hooks = {});

inline constexpr std::string_view kNoLogStatus = "Open a telemetry log first";
inline constexpr std::string_view kNoMemoryReason = "not enough memory";

}  // namespace orvex

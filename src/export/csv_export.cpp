// Writing the CSV export files.
#include "export/csv_export.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "decode/catalogue.h"
#include "decode/decode_log.h"
#include "decode/packet_decoder.h"
#include "export/cell_texts.h"
#include "export/row_text.h"

namespace orvex {
namespace {

CsvExportSet exportSet(std::string_view caption, std::string_view key, std::string_view suffix,
                       const PacketFamily& family) {
    CsvExportSet set{caption, key, suffix, family.kind, {}};
    for (const ParameterRow& row : family.rows) {
        if (row.exported()) set.columns.push_back(row.index);
    }
    return set;
}

const std::array<CsvExportSet, 3>& exportSets() {
    static const std::array<CsvExportSet, 3> sets = {
        exportSet("ADCS #2", "adcs2", "_adcs_2.csv", adcsSensorsDecoder()),
        exportSet("EPS #2", "eps2", "_eps_2.csv", epsPowerBusDecoder()),
        exportSet("EPS #3", "eps3", "_eps_3.csv", epsSolarArraysDecoder()),
    };
    return sets;
}

constexpr std::string_view kLineEnd = "\r\n";

// The rows of a set formatted into blocks; each thread of an export has its own, with its own
// cell texts and the day its time labels are in.
class CsvRows {
  public:
    CsvRows(const CsvSource& source, char separator, const CsvExportSet& set)
        : source_(source),
          separator_(separator),
          quote_(separator == source.decimalSeparator),
          kind_(set.kind),
          values_(source.decimalSeparator),
          labels_(source.frames),
          bytes_(source.frames.byteColumn()) {
        columns_.reserve(set.columns.size());
        for (const ParameterIndex index : set.columns) {
            columns_.emplace_back(source.table, *parameterRow(index), separator, values_);
        }
    }
    CsvRows(const CsvRows&) = delete;  // the columns refer to values_
    CsvRows& operator=(const CsvRows&) = delete;

    // Appends the lines of table rows [first, last): those of the set's packet that hold a value.
    void format(std::size_t first, std::size_t last, TextBlock& out) {
        const std::int8_t* const kinds = source_.table.kindColumn();  // row r at r - 1
        const auto code = static_cast<unsigned char>(kind_);
        for (std::size_t row = first; row < last; ++row) {
            const void* found = std::memchr(kinds + (row - 1), code, last - row);
            if (found == nullptr) break;
            row = static_cast<std::size_t>(static_cast<const std::int8_t*>(found) - kinds) + 1;
            const std::size_t start = out.size();
            appendCellText(labels_.label(row), separator_, quote_, out);
            out.append(separator_);
            const std::size_t empty = out.size() + columns_.size();
            const FrameBytes& bytes = (*bytes_)[row - 1];
            for (ColumnTexts& column : columns_) {
                column.write(row, bytes, out);
                out.append(separator_);
            }
            if (out.size() > empty) {
                out.append(kLineEnd);
            } else {
                out.truncate(start);  // no value in the row
            }
        }
    }

  private:
    const CsvSource& source_;
    char separator_;
    bool quote_;
    PacketKind kind_;
    ValueTextCache values_;  // before the columns, which format through it
    std::vector<ColumnTexts> columns_;
    RowTimeLabels labels_;
    std::shared_ptr<const ByteColumn> bytes_;
};

// Rows are formatted in blocks of this many (about a megabyte of text), so an export needs little
// memory beyond the decoded log whatever the file's size; from kParallelFrom rows on, on two
// threads.
constexpr std::size_t kBlockRows = 64 * 1024;
constexpr std::size_t kParallelFrom = 100'000;

}  // namespace

std::span<const CsvExportSet> csvExportSets() {
    return exportSets();
}

const CsvExportSet* findCsvExportSet(std::string_view key) {
    for (const CsvExportSet& s : exportSets()) {
        if (s.key == key) return &s;
    }
    return nullptr;
}

std::string csvOutputPath(const std::string& logPath, const CsvExportSet& set) {
    const std::size_t slash = logPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string folder = logPath.substr(0, nameStart);
    std::string name = logPath.substr(nameStart);
    if (name.find(".log") != std::string::npos) {
        std::string replaced;
        std::size_t at = 0;
        std::size_t found;
        while ((found = name.find(".log", at)) != std::string::npos) {
            replaced.append(name, at, found - at).append(set.suffix);
            at = found + 4;
        }
        replaced.append(name, at);
        return folder + replaced;
    }
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return folder + name + std::string(set.suffix);
}

std::string csvTargetPath(const CsvSource& source, const CsvExportSet& set) {
    // Standard input has no name to put the files beside; they go to the working folder.
    if (source.outputPrefix.empty() && source.logPath == "-") return csvOutputPath("stdin", set);
    if (source.outputPrefix.empty()) return csvOutputPath(source.logPath, set);
    return std::string(source.outputPrefix).append(set.suffix);
}

bool produceCsv(const CsvSource& source, char separator, const CsvExportSet& set,
                const std::function<bool(std::string_view)>& sink) {
    const bool quote = separator == source.decimalSeparator;
    TextBlock block;
    block.append(separator);
    for (const ParameterIndex index : set.columns) {
        appendCellText(findParameter(index)->caption, separator, quote, block);
        block.append(separator);
    }
    block.append(kLineEnd);
    std::array<CsvRows, 2> workers = {CsvRows(source, separator, set),
                                      CsvRows(source, separator, set)};
    const FormatRows format = [&workers](int worker, std::size_t first, std::size_t last,
                                         TextBlock& out) {
        workers[static_cast<std::size_t>(worker)].format(first, last, out);
    };
    return formatInBlocks(source.table.rowCount(), kBlockRows, kParallelFrom, format, sink, block);
}

std::string csvContent(const CsvSource& source, char separator, const CsvExportSet& set) {
    std::string content;
    produceCsv(source, separator, set, [&content](std::string_view bytes) {
        content.append(bytes);
        return true;
    });
    return content;
}

CsvWriteResult writeCsvFile(const CsvSource& source, char separator, const CsvExportSet& set,
                            const ReplaceHooks& hooks) {
    CsvWriteResult result;
    if (source.logPath.empty()) {
        result.status = kNoLogStatus;
        return result;
    }
    result.path = csvTargetPath(source, set);
    std::string reason;
    // The log may reach the target under another name: a symbolic or hard link.
    const auto isTarget = [&result](const std::string& log) {
        return result.path == log || sameFile(result.path, log);
    };
    if (isTarget(source.logPath) ||
        std::any_of(source.otherLogs.begin(), source.otherLogs.end(), isTarget)) {
        reason = "that is the log itself";
    } else {
        try {
            reason = replaceFile(
                result.path,
                [&](const ByteSink& sink) { return produceCsv(source, separator, set, sink); },
                hooks);
        } catch (const std::bad_alloc&) {
            reason = std::string(kNoMemoryReason);
        }
        if (reason.empty()) {
            result.ok = true;
            result.status = result.path + " written";
            return result;
        }
    }
    result.status = "Cannot write " + result.path + ": " + reason;
    return result;
}

}  // namespace orvex

// Writing the CSV export files.
#include "export/csv_export.h"

#include <algorithm>
#include <array>
#include <functional>
#include <new>
#include <vector>

#include "decode/catalogue.h"
#include "decode/decode_log.h"
#include "decode/packet_decoder.h"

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

// Cells are written as they stand; only where the value texts' decimal separator is the field
// separator would that corrupt the line, and then a cell holding it is quoted.
void appendCell(std::string& out, std::string_view cell, char separator, bool quote) {
    if (quote && cell.find(separator) != std::string_view::npos) {
        out += '"';
        for (const char c : cell) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    } else {
        out.append(cell);
    }
    out += separator;
}

// Content is produced in pieces of about this size, so an export needs little memory beyond the
// decoded log whatever the file's size.
constexpr std::size_t kChunkBytes = 256 * 1024;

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
    std::string out;
    out.reserve(kChunkBytes + 4096);
    out += separator;
    for (const ParameterIndex index : set.columns) {
        appendCell(out, findParameter(index)->caption, separator, quote);
    }
    out.append(kLineEnd);
    std::string body;
    ValueTextCache values(source.decimalSeparator);
    std::vector<PacketKind> kinds;  // of the set's columns: rows of other packets are all empty
    std::vector<const ParameterRow*> rows;
    for (const ParameterIndex index : set.columns) {
        kinds.push_back(decoderFor(index)->kind);
        rows.push_back(parameterRow(index));
    }
    for (std::size_t row = 1; row <= source.table.rowCount(); ++row) {
        const PacketKind kind = source.table.kind(row);
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
        body.clear();
        bool anyValue = false;
        for (std::size_t c = 0; c < rows.size(); ++c) {
            const Value v = kinds[c] == kind ? source.table.valueInRow(row, *rows[c]) : Value{};
            const std::string_view text = values.text(v);
            anyValue = anyValue || !text.empty();
            appendCell(body, text, separator, quote);
        }
        if (!anyValue) continue;
        appendCell(out, rowTimeLabel(source.frames, source.table, row).view(), separator, quote);
        out.append(body).append(kLineEnd);
        if (out.size() >= kChunkBytes) {
            if (!sink(out)) return false;
            out.clear();
        }
    }
    return sink(out);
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

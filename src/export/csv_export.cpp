// Writing the CSV export files.
#include "export/csv_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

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

std::string errnoText() {
    return std::strerror(errno);
}

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes content to path via a temporary file in the same folder; reason set on failure.
bool replaceFile(const std::string& path, const std::string& content, std::string& reason) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            reason = std::strerror(EISDIR);
            return false;
        }
        if ((existing.st_mode & S_IWUSR) == 0) {  // a file the user protected stays as it is
            reason = std::strerror(EACCES);
            return false;
        }
    }
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        reason = errnoText();
        return false;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    if (!ok) reason = errnoText();
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = errnoText();
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        reason = errnoText();
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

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

std::string csvContent(const CsvSource& source, char separator, const CsvExportSet& set) {
    const bool quote = separator == source.decimalSeparator;
    std::string out;
    out += separator;
    for (const ParameterIndex index : set.columns) {
        appendCell(out, findParameter(index)->caption, separator, quote);
    }
    out.append(kLineEnd);
    std::string body;
    for (std::size_t row = 1; row <= source.table.rowCount(); ++row) {
        body.clear();
        bool anyValue = false;
        for (const ParameterIndex index : set.columns) {
            const std::string text = source.table.valueText(row, index, source.decimalSeparator);
            anyValue = anyValue || !text.empty();
            appendCell(body, text, separator, quote);
        }
        if (!anyValue) continue;
        appendCell(out, rowTimeLabel(source.frames, source.table, row).view(), separator, quote);
        out.append(body).append(kLineEnd);
    }
    return out;
}

CsvWriteResult writeCsvFile(const CsvSource& source, char separator, const CsvExportSet& set) {
    CsvWriteResult result;
    if (source.logPath.empty()) {
        result.status = kNoLogStatus;
        return result;
    }
    result.path = csvOutputPath(source.logPath, set);
    std::string reason;
    if (result.path == source.logPath) {
        reason = "that is the log itself";
    } else if (replaceFile(result.path, csvContent(source, separator, set), reason)) {
        result.ok = true;
        result.status = result.path + " written";
        return result;
    }
    result.status = "Cannot write " + result.path + ": " + reason;
    return result;
}

}  // namespace orvex

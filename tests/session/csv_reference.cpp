/*
 * Builds a CSV set's text one row at a time. A header of captions comes first. Then each table row
 * whose packet kind one of the set's columns decodes gets the row's time label followed by every
 * column's value text. Rows whose cells are all empty are left out.
 */
#include "csv_reference.h"

#include <algorithm>
#include <vector>

#include "decode/catalogue.h"
#include "decode/decode_log.h"
#include "decode/packet_decoder.h"

namespace orvex::reference {
namespace {

// A cell is quoted only when quoting is on and the cell holds the separator; inner quotes are
// doubled. Every cell, the last included, is followed by a separator.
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

}  // namespace

std::string csvContent(const CsvSource& source, char separator, const CsvExportSet& set) {
    // Only when the field separator equals the decimal separator can a number's text contain the
    // separator, so only then is quoting needed.
    const bool quote = separator == source.decimalSeparator;
    // The header's first cell is empty, so the text starts with a separator.
    std::string out(1, separator);
    for (const ParameterIndex index : set.columns) {
        appendCell(out, findParameter(index)->caption, separator, quote);
    }
    out.append("\r\n");
    std::vector<PacketKind> kinds;
    for (const ParameterIndex index : set.columns) kinds.push_back(decoderFor(index)->kind);
    // Table rows are numbered from 1 to rowCount() inclusive.
    for (std::size_t row = 1; row <= source.table.rowCount(); ++row) {
        const PacketKind kind = source.table.kind(row);
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
        std::string body;
        bool anyValue = false;
        for (const ParameterIndex index : set.columns) {
            const std::string text = source.table.valueText(row, index, source.decimalSeparator);
            anyValue = anyValue || !text.empty();
            appendCell(body, text, separator, quote);
        }
        // The body is built before the time label so that a row whose values are all empty, such
        // as one after a parameter is abandoned, can be dropped whole.
        if (!anyValue) continue;
        appendCell(out, rowTimeLabel(source.frames, source.table, row).view(), separator, quote);
        out.append(body).append("\r\n");
    }
    return out;
}

}  // namespace orvex::reference

// The table command: every decoded row with all parameters as CSV, formatted in blocks (on two
// threads for a large log) and written block by block, since the table can be gigabytes.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <ostream>
#include <vector>

#include "cli/cli.h"
#include "cli/commands.h"
#include "decode/catalogue.h"
#include "decode/packet_decoder.h"
#include "export/row_text.h"
#include "ingest/display_text.h"
#include "session/derived_parameters.h"
#include "session/session.h"

namespace orvex::cli {
namespace {

bool needsQuotes(std::string_view text, char separator) {
    return std::any_of(text.begin(), text.end(), [separator](char c) {
        return c == separator || c == '"' || c == '\r' || c == '\n';
    });
}

// The text enclosed in double quotes, each of its own doubled.
template <class Text>
void appendQuoted(Text& out, std::string_view text) {
    out.append(1, '"');
    for (const char c : text) out.append(c == '"' ? std::size_t{2} : std::size_t{1}, c);
    out.append(1, '"');
}

void appendCsvCell(TextBlock& out, std::string_view text, char separator) {
    if (needsQuotes(text, separator)) {
        appendQuoted(out, text);
    } else {
        out.append(text);
    }
}

// A label of a standard line is digits and punctuation, shown as it stands; only a kept line's
// may hold bytes that show otherwise.
bool showsAsItStands(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7F;
    });
}

// The table's rows formatted into blocks; each thread has its own, with its own caches.
class TableRows {
  public:
    TableRows(const Session& session, char separator,
              const std::vector<const DerivedDefinition*>& derived)
        : session_(session),
          separator_(separator),
          derived_(derived),
          values_(session.decimalSeparator),
          labels_(session.frames) {
        const auto catalogue = parameterCatalogue();
        columnCount_ = catalogue.size();
        rowOf_.resize(catalogue.size());
        for (std::size_t c = 0; c < catalogue.size(); ++c) {
            if (const PacketFamily* family = decoderFor(catalogue[c].index)) {
                columnsOf_[static_cast<std::uint8_t>(family->kind)].push_back(c);
                rowOf_[c] = parameterRow(catalogue[c].index);
            }
        }
    }

    void format(std::size_t first, std::size_t last, TextBlock& out) {
        // Each derived series' first sample at or after the block's first row.
        std::vector<std::size_t> sampleAt;
        for (const DerivedDefinition* d : derived_) {
            const std::vector<std::size_t>& rows = derivedSeries(session_, d->index).rows;
            sampleAt.push_back(static_cast<std::size_t>(
                std::lower_bound(rows.begin(), rows.end(), first) - rows.begin()));
        }
        for (std::size_t row = first; row < last; ++row) {
            const PacketKind kind = session_.table.kind(row);
            if (kind == PacketKind::None) continue;
            appendLabel(out, row);
            out.append(separator_);
            char* code = out.room(8);
            out.grow(static_cast<std::size_t>(
                std::to_chars(code, code + 8, static_cast<int>(kind)).ptr - code));
            appendValues(out, row, kind);
            appendDerived(out, row, sampleAt);
            out.append('\n');
        }
    }

  private:
    void appendLabel(TextBlock& out, std::size_t row) {
        const std::string_view label = labels_.label(row);
        if (showsAsItStands(label)) {
            appendCsvCell(out, label, separator_);
        } else {
            appendCsvCell(out, displayText(label), separator_);
        }
    }

    // A row fills only its own packet's columns; the others are empty without asking the table.
    void appendValues(TextBlock& out, std::size_t row, PacketKind kind) {
        std::size_t next = 0;  // the first column whose separator is not written yet
        for (const std::size_t c : columnsOf_[static_cast<std::uint8_t>(kind)]) {
            out.append(c + 1 - next, separator_);
            next = c + 1;
            appendCsvCell(out, values_.text(session_.table.valueInRow(row, *rowOf_[c])),
                          separator_);
        }
        out.append(columnCount_ - next, separator_);
    }

    void appendDerived(TextBlock& out, std::size_t row, std::vector<std::size_t>& sampleAt) {
        for (std::size_t k = 0; k < derived_.size(); ++k) {
            out.append(separator_);
            const DerivedSeries& s = derivedSeries(session_, derived_[k]->index);
            while (sampleAt[k] < s.rows.size() && s.rows[sampleAt[k]] < row) ++sampleAt[k];
            if (sampleAt[k] < s.rows.size() && s.rows[sampleAt[k]] == row) {
                appendCsvCell(
                    out, derived_[k]->valueText(s.values[sampleAt[k]], session_.decimalSeparator),
                    separator_);
            }
        }
    }

    const Session& session_;
    char separator_;
    const std::vector<const DerivedDefinition*>& derived_;
    std::size_t columnCount_ = 0;
    std::array<std::vector<std::size_t>, 256> columnsOf_;  // by packet kind code
    std::vector<const ParameterRow*> rowOf_;
    ValueTextCache values_;
    RowTimeLabels labels_;
};

constexpr std::size_t kBlockRows = 16 * 1024;  // a few megabytes of text
constexpr std::size_t kParallelFrom = 100'000;

}  // namespace

std::string csvCell(const std::string& text, char separator) {
    if (!needsQuotes(text, separator)) return text;
    std::string cell;
    appendQuoted(cell, text);
    return cell;
}

int printTable(const Session& session, char separator, std::ostream& out) {
    TextBlock block;
    block.append("Time label");
    block.append(separator);
    block.append("PacketKind");
    for (const ParameterEntry& e : parameterCatalogue()) {
        block.append(separator);
        appendCsvCell(block, std::to_string(e.index).append(" ").append(e.caption), separator);
    }
    const std::vector<const DerivedDefinition*> derived = derivedByIndex(session);
    for (const DerivedDefinition* d : derived) {
        block.append(separator);
        appendCsvCell(block, std::to_string(d->index).append(" ").append(d->caption), separator);
    }
    block.append('\n');
    std::array<TableRows, 2> workers = {TableRows(session, separator, derived),
                                        TableRows(session, separator, derived)};
    const FormatRows format = [&workers](int worker, std::size_t first, std::size_t last,
                                         TextBlock& rows) {
        workers[static_cast<std::size_t>(worker)].format(first, last, rows);
    };
    formatInBlocks(
        session.table.rowCount(), kBlockRows, kParallelFrom, format,
        [&out](std::string_view bytes) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return true;
        },
        block);
    return kOk;
}

}  // namespace orvex::cli

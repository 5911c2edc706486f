// Columns of a loaded session.
#include "log_columns.h"

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <thread>
#include <utility>

#include "decode/catalogue.h"
#include "session/derived_parameters.h"
#include "session/session.h"

namespace orvex::python {
namespace {

// Marks a real row that holds no value. NaN is the one value unequal to itself, which is how
// toTexts tells such rows apart.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The frame time of a row, the rows read in ascending order (`run` kept between the calls).
std::int64_t frameTimeMs(const Session& session, std::size_t slot, std::size_t& run) {
    // Seconds times 1000 is converted to std::int64_t on return, so 1.25 s gives 1250 ms; any part
    // of a millisecond left after the multiplication is cut off toward zero.
    return session.frames.frameTime(slot, run).seconds * 1000;
}

// Empty counts as Real, so a row without a value asks nothing of a column. Every type other than
// Whole, Real and Empty is written as text.
ColumnKind kindOf(const Value& v) {
    switch (v.type()) {
        case Value::Type::Whole:
            return ColumnKind::Whole;
        case Value::Type::Real:
        case Value::Type::Empty:
            return ColumnKind::Real;
        default:
            return ColumnKind::Text;
    }
}

// Makes room for every row in the column of the given kind.
void prepare(ValueColumn& column, ColumnKind kind, std::size_t rows) {
    // Only the vector of the chosen kind is filled. Real rows start at NaN, Whole rows start
    // absent and Text rows start as empty strings.
    column.kind = kind;
    if (kind == ColumnKind::Real) column.reals.assign(rows, kNoValue);
    if (kind == ColumnKind::Whole)
        column.wholes.assign(rows, 0), column.present.assign(rows, false);
    if (kind == ColumnKind::Text) column.texts.assign(rows, std::string());
}

// Stores v in row k; a value of another kind than the column's turns the column into texts,
// which every value can be written as.
void store(ValueColumn& column, std::size_t k, const Value& v, const Session& session);

// Only the vector of the column's kind is filled, so the larger of the two sizes is the row count.
// Rows that held nothing (NaN reals, absent wholes) stay empty strings. The others go through
// store, so the decimal separator and textWidth are applied just as for a text value.
void toTexts(ValueColumn& column, const Session& session) {
    const std::size_t rows = std::max(column.reals.size(), column.wholes.size());
    ValueColumn texts;
    prepare(texts, ColumnKind::Text, rows);
    for (std::size_t k = 0; k < rows; ++k) {
        if (column.kind == ColumnKind::Real && column.reals[k] == column.reals[k]) {
            store(texts, k, Value::real(column.reals[k]), session);
        } else if (column.kind == ColumnKind::Whole && column.present[k]) {
            store(texts, k, Value::whole(column.wholes[k]), session);
        }
    }
    // The move drops the numeric vectors and leaves a plain text column.
    column = std::move(texts);
}

// Whole numbers that meet a number with a fraction become reals.
void toReals(ValueColumn& column) {
    // Absent rows become NaN. For example, wholes {3, 7} with present {true, false} give reals
    // {3.0, NaN}.
    column.reals.assign(column.wholes.size(), kNoValue);
    for (std::size_t k = 0; k < column.wholes.size(); ++k) {
        if (column.present[k]) column.reals[k] = static_cast<double>(column.wholes[k]);
    }
    column.kind = ColumnKind::Real;
    // The whole-number vectors are emptied so that later size checks, such as the one in toTexts,
    // see only the reals.
    column.wholes = {};
    column.present = {};
}

void store(ValueColumn& column, std::size_t k, const Value& v, const Session& session) {
    // An empty value leaves the row as prepare left it.
    if (v.empty()) return;
    const ColumnKind kind = kindOf(v);
    // A Whole column that meets a fraction is widened first. For example, wholes {3, 4} followed
    // by 2.5 in row 2 give reals {3.0, 4.0, 2.5}, and the check below then finds the kinds equal.
    if (column.kind == ColumnKind::Whole && kind == ColumnKind::Real) toReals(column);
    if (kind != column.kind && column.kind != ColumnKind::Text) {
        // A whole number going into a Real column is stored as a double, so the column stays
        // numeric. Any other mismatch, such as a text value in a numeric column, turns every
        // earlier row into text.
        if (column.kind == ColumnKind::Real && kind == ColumnKind::Whole) {
            column.reals[k] = static_cast<double>(v.asWhole());
            return;
        }
        toTexts(column, session);
    }
    switch (column.kind) {
        case ColumnKind::Real:
            column.reals[k] = v.asReal();
            break;
        case ColumnKind::Whole:
            column.wholes[k] = v.asWhole(), column.present[k] = true;
            break;
        case ColumnKind::Text:
            // Once the column is text, every value lands here, whatever its own type.
            column.texts[k] = v.valueText(session.decimalSeparator);
            column.textWidth = std::max(column.textWidth, column.texts[k].size());
            break;
    }
}

// The kind of the first value of the index in the rows.
ColumnKind firstKind(const Session& session, ParameterIndex index,
                     const std::vector<std::uint32_t>& slots) {
    // Rows are scanned in order and the first one that holds a value decides. If no row holds a
    // value, the result is Real, the same kind an empty value maps to.
    for (const std::uint32_t slot : slots) {
        if (session.table.hasValue(slot, index)) return kindOf(session.table.value(slot, index));
    }
    return ColumnKind::Real;
}

}  // namespace

void ValueColumn::settle() {
    // A Whole column with every row present stays Whole, and so does one with no rows at all. A
    // single absent row turns it into reals, since the wholes have no value that marks a gap.
    if (kind != ColumnKind::Whole ||
        std::all_of(present.begin(), present.end(), [](bool p) { return p; })) {
        return;
    }
    toReals(*this);
}

RowColumns tableRows(const Session& session, const std::vector<ParameterIndex>& indices,
                     std::size_t firstRow) {
    // Packet kinds of the decoded indices, looked up by the kind's code as a byte, so each row
    // costs one lookup.
    std::array<bool, 256> wanted{};
    // Each derived index's samples, with the first one at or after the row looked at.
    std::vector<std::pair<const DerivedSeries*, std::size_t>> derived;
    for (const ParameterIndex index : indices) {
        if (findDerived(session, index) != nullptr) {
            const DerivedSeries& s = derivedSeries(session, index);
            // The rows of a derived series ascend, so lower_bound finds the first sample at or
            // after firstRow. From then on the cursor only moves forward, as the rows do.
            const auto from = std::lower_bound(s.rows.begin(), s.rows.end(), firstRow);
            derived.emplace_back(&s, static_cast<std::size_t>(from - s.rows.begin()));
        } else if (const ParameterEntry* e = findParameter(index)) {
            wanted[static_cast<std::uint8_t>(e->kind)] = true;
        }
    }
    RowColumns rows;
    const DecodedTable& table = session.table;
    std::size_t run = 0;
    // Rows are 1-based, so rowCount itself is included. Rows whose kind is None are never listed.
    for (std::size_t row = firstRow; row <= table.rowCount(); ++row) {
        const PacketKind kind = table.kind(row);
        if (kind == PacketKind::None) continue;
        bool sampled = false;
        // Every cursor is advanced on every row, even after one has matched, so none falls behind
        // the row being looked at.
        for (auto& [series, next] : derived) {
            while (next < series->rows.size() && series->rows[next] < row) ++next;
            sampled = sampled || (next < series->rows.size() && series->rows[next] == row);
        }
        // A row is kept when a derived index has a sample in it or when its packet kind carries
        // one of the decoded indices. For example, a decoded index of kind K and a derived one
        // sampled at rows 5 and 9 keep every K row plus rows 5 and 9.
        if (!sampled && !wanted[static_cast<std::uint8_t>(kind)]) continue;
        rows.slots.push_back(static_cast<std::uint32_t>(row));
        rows.timesMs.push_back(frameTimeMs(session, row, run));
        rows.kinds.push_back(static_cast<std::int16_t>(kind));
    }
    return rows;
}

ValueColumn valuesAt(const Session& session, ParameterIndex index,
                     const std::vector<std::uint32_t>& slots) {
    ValueColumn column;
    // Derived values are always reals.
    if (findDerived(session, index) != nullptr) {
        const DerivedSeries& s = derivedSeries(session, index);
        prepare(column, ColumnKind::Real, slots.size());
        std::size_t next = 0;
        // This is a merge walk, so both the slots and the sample rows must ascend. A slot with no
        // sample keeps the NaN that prepare gave it.
        for (std::size_t k = 0; k < slots.size(); ++k) {
            while (next < s.rows.size() && s.rows[next] < slots[k]) ++next;
            if (next < s.rows.size() && s.rows[next] == slots[k]) column.reals[k] = s.values[next];
        }
        return column;
    }
    // The column starts as the kind of the first value in these slots, and store widens it when
    // later values differ.
    prepare(column, firstKind(session, index, slots), slots.size());
    const PacketKind kind = findParameter(index)->kind;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        // Slots of any packet other than the index's leave their row empty.
        if (session.table.kind(slots[k]) != kind) continue;
        store(column, k, session.table.value(slots[k], index), session);
    }
    column.settle();
    return column;
}

namespace {

// The series' part in the rows [first, last): the rows of the index's packet first (one byte a
// frame to scan), then each value converted once. A packet's frames lie apart in the byte column,
// so each value costs a cache miss unless its frame is fetched ahead.
Series seriesPart(const Session& session, ParameterIndex index, std::size_t first,
                  std::size_t last) {
    // The frames of rows 16 places ahead of the one being converted are fetched in advance.
    constexpr std::size_t kAhead = 16;
    const PacketKind kind = findParameter(index)->kind;
    const DecodedTable& table = session.table;
    std::vector<std::uint32_t> rows;
    // In this first pass only the packet kind of each row is read.
    for (std::size_t row = first; row < last; ++row) {
        if (table.kind(row) == kind) rows.push_back(static_cast<std::uint32_t>(row));
    }
    Series series;
    series.rows.slots.reserve(rows.size());
    series.rows.timesMs.reserve(rows.size());
    std::size_t run = 0;
    ValueColumn& column = series.values;
    std::size_t k = 0;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        // The prefetch is skipped for the last 16 rows, which keeps rows[at + kAhead] in range.
        if (at + kAhead < rows.size()) {
            __builtin_prefetch(&session.frames.frameBytes(rows[at + kAhead]));
        }
        const Value v = table.value(rows[at], index);
        // Rows whose value is empty are dropped, so k counts only kept values and the column stays
        // dense.
        if (v.empty()) continue;
        // The column is typed by the first kept value and sized for every candidate row, which is
        // an upper bound on k.
        if (k == 0) prepare(column, kindOf(v), rows.size());
        store(column, k++, v, session);
        series.rows.slots.push_back(rows[at]);
        series.rows.timesMs.push_back(frameTimeMs(session, rows[at], run));
    }
    // The kind's vector is cut to the k values kept and every other vector to zero, which join
    // relies on when it appends all four. With no value at all, the column stays the default Real
    // and is empty.
    column.reals.resize(column.kind == ColumnKind::Real ? k : 0);
    column.wholes.resize(column.kind == ColumnKind::Whole ? k : 0);
    column.present.resize(column.kind == ColumnKind::Whole ? k : 0);
    column.texts.resize(column.kind == ColumnKind::Text ? k : 0);
    return series;
}

template <typename T>
void append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Appends the later part; false when its values are of another kind (nothing is appended).
bool join(Series& into, const Series& later) {
    // An empty later part changes nothing. An empty first part is simply replaced by the later
    // one.
    if (later.rows.slots.empty()) return true;
    if (into.rows.slots.empty()) {
        into = later;
        return true;
    }
    ValueColumn& a = into.values;
    const ValueColumn& b = later.values;
    // Parts of different kinds, such as wholes before and reals after, cannot be put end to end.
    if (a.kind != b.kind) return false;
    append(into.rows.slots, later.rows.slots);
    append(into.rows.timesMs, later.rows.timesMs);
    // Only the vector of the shared kind holds anything, so appending all four grows just that
    // one.
    append(a.reals, b.reals);
    append(a.wholes, b.wholes);
    append(a.present, b.present);
    append(a.texts, b.texts);
    a.textWidth = std::max(a.textWidth, b.textWidth);
    return true;
}

}  // namespace

Series seriesOf(const Session& session, ParameterIndex index) {
    // A long log in two halves on two threads: the cache misses of one overlap the other's.
    constexpr std::size_t kSplitRows = 1 << 20;
    const DecodedTable& table = session.table;
    // The end is exclusive: the table's last row plus one, or earlier when the index's scan
    // stopped at a row.
    const std::size_t end = std::min(table.rowCount() + 1, table.stopRow(index));
    // One pass reads everything when there are up to 1,048,576 rows or when the machine reports
    // fewer than two threads. A report of 0, meaning unknown, also counts as fewer than two.
    if (end <= kSplitRows || std::thread::hardware_concurrency() < 2) {
        return seriesPart(session, index, 1, end);
    }
    // The rows 1 to end-1 are split in halves. With end 3,000,001, middle is 1,500,001, so each
    // thread reads 1,500,000 rows.
    const std::size_t middle = 1 + (end - 1) / 2;
    Series later;
    std::exception_ptr failure;
    std::thread helper([&] {
        // An exception cannot leave the helper thread, so it is kept and rethrown after the join.
        try {
            later = seriesPart(session, index, middle, end);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    Series series;
    try {
        series = seriesPart(session, index, 1, middle);
    } catch (...) {
        // The helper is joined before rethrowing, since destroying a joinable std::thread
        // terminates the program.
        helper.join();
        throw;
    }
    helper.join();
    if (failure) std::rethrow_exception(failure);
    // When the halves differ in kind (say whole numbers before and a fraction after), the whole
    // range is read again in one pass, so store widens a single column over all the values.
    if (!join(series, later)) return seriesPart(session, index, 1, end);
    return series;
}

Series derivedSeriesOf(const Session& session, ParameterIndex index) {
    // The sample rows ascend, as tableRows' binary search also assumes, and the shared run of the
    // frame-time lookup is walked in that order.
    const DerivedSeries& s = derivedSeries(session, index);
    Series series;
    series.rows.slots.reserve(s.rows.size());
    series.rows.timesMs.reserve(s.rows.size());
    std::size_t run = 0;
    for (const std::size_t row : s.rows) {
        series.rows.slots.push_back(static_cast<std::uint32_t>(row));
        series.rows.timesMs.push_back(frameTimeMs(session, row, run));
    }
    series.values.kind = ColumnKind::Real;
    series.values.reals = s.values;
    return series;
}

}  // namespace orvex::python

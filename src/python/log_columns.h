// What the Python module hands to NumPy, built from a loaded session without Python: the frame
// times and values of one parameter as plain columns, typed by what the parameter's values are.
// No Python header here, so the columns can be built with the interpreter's lock released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decode/parameter_row.h"

namespace orvex {
struct Session;
}

namespace orvex::python {

// The kind of a parameter's values: numbers with a fraction, whole numbers, or texts (flag
// words and hex bytes).
enum class ColumnKind : std::uint8_t { Real, Whole, Text };

struct ValueColumn {
    ColumnKind kind = ColumnKind::Real;
    std::vector<double> reals;         // Real: NaN where a row holds no value
    std::vector<std::int64_t> wholes;  // Whole
    std::vector<bool> present;         // Whole: false where a row holds no value
    std::vector<std::string> texts;    // Text: empty where a row holds no value
    std::size_t textWidth = 0;         // the longest text

    // Whole numbers with a row that holds none become reals with NaN there.
    void settle();
};

// The rows of a table: frame-store slots in store order with their frame times.
struct RowColumns {
    std::vector<std::uint32_t> slots;
    std::vector<std::int64_t> timesMs;  // frame times, milliseconds from 1970
    std::vector<std::int16_t> kinds;    // packet kind codes
};

// The decoded rows from firstRow on whose packet carries one of the indices, or that hold a
// sample of one of the derived indices among them.
RowColumns tableRows(const Session& session, const std::vector<ParameterIndex>& indices,
                     std::size_t firstRow = 1);
// The values of an index (decoded or derived) in the given rows, ascending.
ValueColumn valuesAt(const Session& session, ParameterIndex index,
                     const std::vector<std::uint32_t>& slots);

// Every value of an index, as orvex-decode series lists it: the rows of its packet that hold a
// value of it (none from the row its scan stopped at).
struct Series {
    RowColumns rows;
    ValueColumn values;
};
Series seriesOf(const Session& session, ParameterIndex index);
// Every sample of a derived index, as orvex-decode series lists it (float64 values).
Series derivedSeriesOf(const Session& session, ParameterIndex index);

}  // namespace orvex::python

// A decoded parameter's series when its values are numbers of one kind, the common case: the
// rows of its packet are counted first, so the times and values are written once into arrays of
// their final size (no growing, no joining of parts), by two threads over two halves of the log.
// No Python header here, so the series can be built with the interpreter's lock released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "decode/parameter_row.h"

namespace orvex {
struct Session;
}

namespace orvex::python {

// Memory for n values, not initialised: the filling threads touch its pages first.
template <typename T>
struct Buffer {
    std::unique_ptr<T[]> data;
    std::size_t size = 0;
};

struct NumberSeries {
    bool whole = false;  // wholes rather than reals
    Buffer<std::uint32_t> slots;
    Buffer<std::int64_t> timesMs;  // frame times, milliseconds from 1970
    Buffer<double> reals;
    Buffer<std::int64_t> wholes;
};

// The series of a decoded index, as orvex-decode series lists it; false (and nothing in into)
// when a row holds no value or values of another kind than the first one (texts, or whole and
// real numbers mixed), which the general columns handle.
bool numberSeriesOf(const Session& session, ParameterIndex index, NumberSeries& into);

}  // namespace orvex::python

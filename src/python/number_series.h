// A decoded parameter's series when its values are numbers of one kind, the common case. The
// rows of its packet are found once and kept (an analyst reads several parameters of one
// packet); each series then copies its part of them and writes its frame times and values into
// arrays of their final size, two threads over two halves of a long log. The times are not kept:
// read in row order they cost about what a copy would, and a first series does not have to write
// them twice. No Python header here, so the series can be built with the interpreter's lock
// released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

// The rows of a packet's frames, as of a revision of the session.
struct PacketRows {
    std::uint64_t revision = 0;
    Buffer<std::uint32_t> slots;
};

// The packet rows found so far, by packet kind; those of an older revision are found anew.
struct PacketRowCache {
    std::vector<std::pair<PacketKind, PacketRows>> packets;
    // Told the number of rows before they are written, then by each writing thread the
    // positions [first, last) it wrote, so that a caller can use them at once.
    using Counted = std::function<void(std::size_t rows)>;
    using Filled = std::function<void(const PacketRows&, std::size_t first, std::size_t last)>;
    // The rows of a packet: kept ones, or found now (and only then are counted and filled
    // called).
    const PacketRows& rowsOf(const Session& session, PacketKind kind, const Counted& counted = {},
                             const Filled& filled = {});
};

// The series of a decoded index, as orvex-decode series lists it; false (and nothing in into)
// when a row holds no value or values of another kind than the first one (texts, or whole and
// real numbers mixed), which the general columns handle.
bool numberSeriesOf(const Session& session, ParameterIndex index, PacketRowCache& cache,
                    NumberSeries& into);

}  // namespace orvex::python

// Arrays of the module's columns.
#include "numpy_arrays.h"

namespace orvex::python {

// The dtype makes NumPy read each int64 as milliseconds since 1970; the vector is moved in, not
// copied.
py::array timeArray(std::vector<std::int64_t>&& ms) {
    return ownedArray(std::move(ms), py::dtype("datetime64[ms]"));
}

py::array valueArray(ValueColumn&& column) {
    // Real and whole columns move their vector straight into an array, and only text columns go on
    // to the code-point build below.
    switch (column.kind) {
        case ColumnKind::Real:
            return ownedArray(std::move(column.reals));
        case ColumnKind::Whole:
            return ownedArray(std::move(column.wholes));
        case ColumnKind::Text:
            break;
    }
    // NumPy's unicode arrays hold UCS-4 code points, width a row; value texts are single bytes.
    const std::size_t width = std::max<std::size_t>(column.textWidth, 1);
    // Each row takes width zero-filled code points, so shorter texts end in NUL padding, which
    // NumPy reads as a shorter string: "ab" and "c" with width 2 give [a, b, c, 0].
    std::vector<std::uint32_t> points(column.texts.size() * width, 0);
    for (std::size_t k = 0; k < column.texts.size(); ++k) {
        const std::string& text = column.texts[k];
        for (std::size_t c = 0; c < text.size(); ++c) {
            // The unsigned char cast keeps bytes 128–255 as code points 128–255 instead of
            // negative values.
            points[k * width + c] = static_cast<unsigned char>(text[c]);
        }
    }
    // The texts are freed before the array is built, since they are no longer needed.
    column.texts = {};
    auto* held = new std::vector<std::uint32_t>(std::move(points));
    py::capsule base(held, [](void* p) { delete static_cast<std::vector<std::uint32_t>*>(p); });
    const auto rows = static_cast<py::ssize_t>(held->size() / width);
    const py::dtype dtype("<U" + std::to_string(width));
    // The stride is width * 4 bytes because each UCS-4 point is four bytes, matching the "<U" +
    // width dtype.
    return py::array(dtype, {rows}, {static_cast<py::ssize_t>(width * 4)}, held->data(), base);
}

}  // namespace orvex::python

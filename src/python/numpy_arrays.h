// NumPy arrays over memory built in C++: the array's base object owns the memory (a vector moved
// into it, or a shared pointer to what holds it), so no sample is copied and none becomes a
// Python object.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "log_columns.h"
#include "number_series.h"

namespace orvex::python {

namespace py = pybind11;

// An array that takes the vector's memory over.
template <typename T>
py::array ownedArray(std::vector<T>&& values, const py::dtype& dtype) {
    auto* held = new std::vector<T>(std::move(values));
    py::capsule base(held, [](void* p) { delete static_cast<std::vector<T>*>(p); });
    const auto n = static_cast<py::ssize_t>(held->size());
    return py::array(dtype, {n}, {static_cast<py::ssize_t>(sizeof(T))}, held->data(), base);
}

template <typename T>
py::array ownedArray(std::vector<T>&& values) {
    return ownedArray(std::move(values), py::dtype::of<T>());
}

// An array that takes the buffer's memory over.
template <typename T>
py::array bufferArray(Buffer<T>&& values, const py::dtype& dtype) {
    py::capsule base(values.data.get(), [](void* p) { delete[] static_cast<T*>(p); });
    T* held = values.data.release();
    const auto n = static_cast<py::ssize_t>(values.size);
    return py::array(dtype, {n}, {static_cast<py::ssize_t>(sizeof(T))}, held, base);
}

// Frame times as numpy.datetime64[ms].
py::array timeArray(std::vector<std::int64_t>&& ms);
// A column of values: float64, int64, or fixed-width unicode texts ("" where none).
py::array valueArray(ValueColumn&& column);

}  // namespace orvex::python

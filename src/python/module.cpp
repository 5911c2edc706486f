// The extension behind `import orvex`: the loaded log and its columns as NumPy arrays. The
// package's __init__.py makes the public API (pandas, the follow generator, LoadError) of these.
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>

#include "decode/catalogue.h"
#include "ingest/display_text.h"
#include "loaded_log.h"
#include "log_columns.h"
#include "number_series.h"
#include "numpy_arrays.h"
#include "session/derived_parameters.h"
#include "session/excursions.h"
#include "session/frame_inspection.h"
#include "session/line_list.h"
#include "session/log_follow.h"

namespace orvex::python {
namespace {

using LogPtr = std::shared_ptr<LoadedLog>;

// The derived parameter of an index, or nullptr for a decoded one; IndexError for neither.
const DerivedDefinition* checkedParameter(const Session& session, ParameterIndex index) {
    // A derived definition is looked up first. Only an index that is neither derived nor in the
    // catalogue raises, and the message mentions derived indices only when the log has an
    // evaluator.
    if (const DerivedDefinition* d = findDerived(session, index)) return d;
    if (findParameter(index) == nullptr) {
        throw py::index_error("no parameter has the index " + std::to_string(index) +
                              "; parameters have the indices " + parameterIndexRanges() +
                              (session.derived.evaluator ? " and this log's derived ones" : ""));
    }
    return nullptr;
}

// Hands the loader's progress to a Python callable: the lock taken for each call, calls at
// least a hundredth apart, the callable's first exception kept for after the load.
class ProgressRelay {
  public:
    // The callback is held for the whole load and is only called with the GIL taken.
    explicit ProgressRelay(py::object callback) : callback_(std::move(callback)) {}
    void operator()(double share) {
        // The mutex serialises calls, so last_ and failure_ are read and written by one call at a
        // time.
        const std::lock_guard<std::mutex> lock(mutex_);
        // A share less than a hundredth past the last one passed on is dropped: after 0.30, 0.305
        // is skipped and 0.31 passes. Since last_ starts at 0, nothing below 0.01 reaches Python.
        // After a failure, nothing more is called.
        if (failure_ || share < last_ + 0.01) return;
        last_ = share;
        // The load runs with the GIL released, so it is taken back for the Python call.
        const py::gil_scoped_acquire gil;
        try {
            callback_(share);
        } catch (...) {
            failure_ = std::current_exception();
        }
    }
    // This is called with the GIL held once the load has succeeded. The callback sees 1.0 unless
    // it failed earlier, in which case its stored exception is raised instead.
    void finish() {
        if (!failure_) callback_(1.0);
        if (failure_) std::rethrow_exception(failure_);
    }

  private:
    py::object callback_;
    std::mutex mutex_;
    double last_ = 0;
    std::exception_ptr failure_;
};

LogPtr load(const std::vector<std::string>& paths, bool recursive, bool keepDuplicates,
            const std::string& limits, const std::string& derived, const py::object& progress) {
    auto log = std::make_shared<LoadedLog>();
    // The fields are in LoadRequest order: paths, the two load options, the limits and derived
    // files, and an empty progress.
    LoadRequest request{paths, {recursive, keepDuplicates}, limits, derived, {}};
    std::unique_ptr<ProgressRelay> relay;
    if (!progress.is_none()) {
        // The relay lives in this frame for the whole load, so the raw pointer the function
        // captures stays valid.
        relay = std::make_unique<ProgressRelay>(progress);
        request.progress = [r = relay.get()](double share) { (*r)(share); };
    }
    {
        // Other Python threads can run while the logs load.
        const py::gil_scoped_release released;
        try {
            loadLog(*log, request);
        } catch (const std::bad_alloc&) {
            log->error = "Not enough memory to load the logs";
        }
    }
    // A failed load is returned with its error set and gets no final progress call.
    if (relay && log->error.empty()) relay->finish();
    return log;
}

py::dict report(const LoadedLog& log) {
    // File names go out as bytes, since they need not be UTF-8, while reasons pass through
    // displayText.
    py::list warnings;
    for (const LoadWarning& w : log.report.warnings) {
        warnings.append(py::make_tuple(py::bytes(w.file), w.lineNumber, displayText(w.reason)));
    }
    py::list lines;
    for (const std::string& line : describeWarnings(log.report)) lines.append(displayText(line));
    py::dict d;
    d["frames"] = log.report.frames;
    d["warnings"] = warnings;
    d["lines"] = lines;
    d["limits"] = log.limitsWarnings;
    d["derived"] = log.derivedWarnings;
    d["unreadable_receive_times"] = log.report.unreadableReceiveTimes;
    d["bad_reference_frames"] = log.report.badReferenceFrames;
    d["duplicates_dropped"] = log.report.duplicatesDropped;
    return d;
}

py::tuple series(LoadedLog& log, ParameterIndex index) {
    // An unknown index raises IndexError before any work is done.
    const bool derived = checkedParameter(log.session, index) != nullptr;
    // The number path uses log.packetRows, the cache kept with the Log. When it yields nothing, or
    // the index is derived, the general column path below is used instead. Both paths return
    // (times, values, slots).
    if (NumberSeries n; !derived && numberSeriesOf(log.session, index, log.packetRows, n)) {
        // n.whole picks int64 or float64 for the values. The times, in milliseconds since 1970,
        // become datetime64[ms].
        py::array values = n.whole ? bufferArray(std::move(n.wholes), py::dtype::of<std::int64_t>())
                                   : bufferArray(std::move(n.reals), py::dtype::of<double>());
        py::array times = bufferArray(std::move(n.timesMs), py::dtype("datetime64[ms]"));
        return py::make_tuple(times, values,
                              bufferArray(std::move(n.slots), py::dtype::of<std::uint32_t>()));
    }
    Series s = derived ? derivedSeriesOf(log.session, index) : seriesOf(log.session, index);
    py::array slots = ownedArray(std::move(s.rows.slots));
    return py::make_tuple(timeArray(std::move(s.rows.timesMs)), valueArray(std::move(s.values)),
                          slots);
}

py::tuple tableColumns(const LoadedLog& log, const std::vector<ParameterIndex>& indices,
                       std::size_t firstRow) {
    // Every index is checked first, so an unknown one raises before any column is built.
    for (const ParameterIndex index : indices) checkedParameter(log.session, index);
    // Rows are 1-based, so a firstRow of 0 reads from row 1.
    RowColumns rows = tableRows(log.session, indices, std::max<std::size_t>(firstRow, 1));
    py::list values;
    for (const ParameterIndex index : indices) {
        values.append(valueArray(valuesAt(log.session, index, rows.slots)));
    }
    py::array times = timeArray(std::move(rows.timesMs));
    py::array kinds = ownedArray(std::move(rows.kinds));
    // The order here is times, slots, kinds, then one value array per index, unlike the (times,
    // values, slots) that series returns.
    return py::make_tuple(times, ownedArray(std::move(rows.slots)), kinds, values);
}

py::list lines(const Session& session, const LineList& list) {
    py::list out;
    // Each line's text goes through displayText, as log bytes do elsewhere in this module.
    for (std::size_t i = 0; i < list.size(); ++i)
        out.append(displayText(lineText(session, list, i)));
    return out;
}

py::list excursions(const LoadedLog& log) {
    const Session& s = log.session;
    std::vector<Excursion> all = findAllExcursions(s.frames, s.table, log.limits);
    // Derived excursions need the evaluator and are appended after the decoded ones, so the list
    // keeps that order.
    if (s.derived.evaluator) {  // after the decoded ones, as orvex-decode limits lists them
        const std::vector<Excursion> more =
            findDerivedExcursions(s.frames, *s.derived.evaluator, log.limits);
        all.insert(all.end(), more.begin(), more.end());
    }
    py::list out;
    for (const Excursion& e : all) {
        // The worst value's text and the caption come from the derived definition when there is
        // one, otherwise from the value itself and the catalogue entry.
        const DerivedDefinition* d = findDerived(s, e.index);
        const std::string worst = d != nullptr ? d->valueText(e.worst.asReal(), s.decimalSeparator)
                                               : e.worst.valueText(s.decimalSeparator);
        // The tuple holds the index, caption, limit state, the first and last frame times as text,
        // the worst value, the frame count, and the first, last and worst rows.
        out.append(py::make_tuple(
            e.index, d != nullptr ? d->caption : std::string(findParameter(e.index)->caption),
            std::string(limitStateName(e.state)), frameTimeText(s.frames.frameTime(e.firstRow)),
            frameTimeText(s.frames.frameTime(e.lastRow)), worst, e.frames, e.firstRow, e.lastRow,
            e.worstRow));
    }
    return out;
}

// slot 0: the index's last frame.
std::string explain(const LoadedLog& log, ParameterIndex index, std::size_t slot) {
    const bool derived = checkedParameter(log.session, index) != nullptr;
    // Slot 0 asks for the last frame: the last sample row of a derived index, or lastFrameOf for a
    // decoded one. A 0 from either means the log has no such frame and raises ValueError.
    if (slot == 0) {
        const DerivedSeries& s = derivedSeries(log.session, index);
        slot = derived ? (s.rows.empty() ? 0 : s.rows.back()) : lastFrameOf(log.session, index);
        if (slot == 0) {
            throw py::value_error("the log holds no frame of parameter " + std::to_string(index));
        }
    }
    // Any other slot past the frame count raises IndexError.
    if (slot > log.session.frames.count()) {
        throw py::index_error("row " + std::to_string(slot) + " is beyond the log's " +
                              std::to_string(log.session.frames.count()) + " frames");
    }
    if (derived) {  // the definition's texts are UTF-8 from its file, not log bytes
        std::string text;
        if (const std::string problem = explainDerived(log.session, index, slot, text);
            !problem.empty()) {
            throw py::value_error(problem);
        }
        return text;
    }
    // A decoded index is explained by inspecting the frame. A problem text is made of log bytes,
    // so it goes through displayText.
    FrameInspection inspection;
    if (const std::string problem = inspectFrame(log.session, index, slot, inspection);
        !problem.empty()) {
        throw py::value_error(displayText(problem));
    }
    return inspectionText(inspection);
}

// The frames' 32 bytes as an (n, 32) uint8 view of the store's byte column, which the view keeps
// alive. A followed log appends to its column, which may move it: then a copy.
py::array frameBytes(const LogPtr& log) {
    // This shared_ptr keeps the byte column alive during the call. The capsule below keeps its own
    // copy for as long as NumPy holds the view.
    const std::shared_ptr<const ByteColumn> column = log->session.frames.byteColumn();
    static_assert(sizeof(FrameBytes) == FrameBytes::kCount);
    const auto n = static_cast<py::ssize_t>(log->session.frames.count());
    // Each row is one frame: shape (n, 32), with a row stride of 32 bytes and an element stride of
    // 1.
    const std::vector<py::ssize_t> shape{n, FrameBytes::kCount}, strides{FrameBytes::kCount, 1};
    const auto* data = reinterpret_cast<const std::uint8_t*>(column->data());
    if (n == 0 || isFollowing(log->session)) {
        // With no base object, pybind11 copies the data into the new array. With no frames, there
        // is no data pointer to pass.
        return py::array_t<std::uint8_t>(shape, strides, n == 0 ? nullptr : data);
    }
    // A heap copy of the shared_ptr is handed to the capsule. Its destructor deletes that copy
    // when NumPy frees the view, dropping the view's hold on the column.
    auto* held = new std::shared_ptr<const ByteColumn>(column);
    py::capsule base(held,
                     [](void* p) { delete static_cast<std::shared_ptr<const ByteColumn>*>(p); });
    py::array view(py::dtype::of<std::uint8_t>(), shape, strides, data, base);
    // The view is made read-only, so Python cannot write into the store's frame bytes.
    py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return view;
}

// The log is read anew into a session of its own with the lock released, and takes the Log's
// place only then: another thread may use the Log meanwhile. The looks that follow read only what
// was appended and keep the lock.
void startFollow(LoadedLog& log) {
    // Only a single file path is accepted. A folder, several logs or "-" raise ValueError before
    // anything is read.
    if (log.paths.size() != 1 || isLogFolder(log.paths[0]) || log.paths[0] == "-") {
        throw py::value_error(
            "follow() takes a Log loaded from one file, not several logs, a "
            "folder or standard input");
    }
    Session followed;
    // The current derived definitions and the file they came from carry over to the new session,
    // so the followed log keeps its derived parameters.
    if (const auto& evaluator = log.session.derived.evaluator) {
        useDerivedDefinitions(followed, evaluator->definitions(), log.session.derived.file);
    }
    LoadResult result;
    {
        const py::gil_scoped_release released;
        result = startFollowing(followed, log.paths[0]);
    }
    // On failure the old session stays in place and only error is set.
    if (!result.ok) {
        log.error = result.error;
        return;
    }
    // The swap happens after the GIL has been taken back.
    log.session = std::move(followed);
    log.packetRows = {};  // another session: its revisions start anew
    log.report = result.report;
}

py::tuple pollFollow(LoadedLog& log) {
    // This reads only what was appended since the last look, with the GIL held.
    const FollowUpdate update = followAppended(log.session);
    // The update kind's numeric value picks the text, so this list follows the order of the kind's
    // values.
    static constexpr const char* kKinds[] = {"unchanged", "appended", "reloaded", "deleted",
                                             "failed"};
    return py::make_tuple(kKinds[static_cast<int>(update.kind)], displayText(update.message),
                          update.newFrames);
}

py::list parameters() {
    py::list out;
    // There is one tuple per catalogue entry: index, caption, unit, tab page and "type/subtype".
    for (const ParameterEntry& e : parameterCatalogue()) {
        out.append(py::make_tuple(e.index, std::string(e.caption), std::string(e.unit),
                                  std::string(e.tabPage),
                                  std::string(e.packetType) + "/" + std::string(e.packetSubtype)));
    }
    return out;
}

// The log's derived parameters by index, as orvex-decode parameters --derived lists them.
py::list derivedParameters(const LoadedLog& log) {
    py::list out;
    // The first five fields match those of parameters(), with tab page "Derived" and packet
    // "derived". The expression is added as a sixth field.
    for (const DerivedDefinition* d : derivedByIndex(log.session)) {
        out.append(
            py::make_tuple(d->index, d->caption, d->unit, "Derived", "derived", d->expression));
    }
    return out;
}

// The current-value texts, the derived parameters' after the decoded ones.
py::dict current(const LoadedLog& l) {
    py::dict out;
    for (const ParameterEntry& e : parameterCatalogue()) {
        // currentValues is indexed by the parameter index itself.
        out[py::int_(e.index)] =
            displayText(l.session.model.currentValues[static_cast<std::size_t>(e.index)]);
    }
    for (const DerivedDefinition* d : derivedByIndex(l.session)) {
        // Derived values come from derivedCurrentText rather than from the current-values array.
        out[py::int_(d->index)] = derivedCurrentText(l.session, *d);
    }
    return out;
}

}  // namespace
}  // namespace orvex::python

PYBIND11_MODULE(_orvex, m) {
    using namespace orvex;
    using namespace orvex::python;
    m.doc() = "The decoder's core for the orvex package (use the package, not this module).";
    // Every argument is named and none has a default, so a caller passes all six.
    m.def("load", &load, py::arg("paths"), py::arg("recursive"), py::arg("keep_duplicates"),
          py::arg("limits"), py::arg("derived"), py::arg("progress"));
    m.def("parameters", &parameters);
    m.def("index_ranges", &parameterIndexRanges);
    // LoadedLog is held by a shared_ptr, the LogPtr that load returns and frameBytes receives, so
    // the Python object and the arrays share ownership of the log.
    py::class_<LoadedLog, LogPtr>(m, "LoadedLog")
        // Paths, and messages naming them, are the file system's bytes (os.fsdecode makes them
        // text); a file name need not be UTF-8.
        .def_property_readonly("error", [](const LoadedLog& l) { return py::bytes(l.error); })
        .def_property_readonly("frames",
                               [](const LoadedLog& l) { return l.session.frames.count(); })
        .def_property_readonly("path",
                               [](const LoadedLog& l) { return py::bytes(l.session.logPath); })
        .def("report", &report)
        .def("series", &series)
        .def("table_columns", &tableColumns)
        .def("current", &current)
        .def("derived_parameters", &derivedParameters)
        .def("beacons",
             [](const LoadedLog& l) { return lines(l.session, l.session.model.beaconLines); })
        .def("time_frames",
             [](const LoadedLog& l) { return lines(l.session, l.session.model.timeFrameLines); })
        .def("excursions", &excursions)
        .def("explain", &explain)
        .def("frame_bytes", &frameBytes)
        .def("start_follow", &startFollow)
        .def("poll_follow", &pollFollow)
        .def("stop_follow", [](LoadedLog& l) { stopFollowing(l.session); });
}

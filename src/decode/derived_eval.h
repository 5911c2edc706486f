// Evaluating derived parameters over a decoded log. A derived parameter has a sample at every
// frame that carries at least one of its inputs; the sample uses each input's latest value at or
// before that frame, and there is none while an input has no value yet or its latest value is
// older than max_age by frame time. A result that is not a finite number (division by zero, the
// log of a negative number) gives no sample and is counted. The evaluator keeps each input's
// latest values, so frames appended to a followed log cost what they cost in a load.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "decode/decoded_table.h"
#include "decode/derived_file.h"
#include "ingest/frame_store.h"

namespace orvex {

struct DerivedSeries {
    std::vector<std::size_t> rows;  // frame-store slots, ascending
    std::vector<double> values;     // finite
    std::size_t domainErrors = 0;   // frames whose result was not a finite number
};

// An input's sample as of a frame: where its latest value came from.
struct DerivedInputSample {
    DerivedInput input;
    bool has = false;
    double value = 0;             // the value, or the rate for rate(pN)
    std::size_t row = 0;          // slot of the latest sample
    std::size_t previousRow = 0;  // rate: slot of the sample before
};

// From how many new rows on extend evaluates parameters that do not read one another on two
// threads, and reserves the series' room for the samples the rows can give at once. Neither
// changes a result.
struct DerivedTuning {
    std::size_t parallelRows = std::size_t{1} << 18;
    std::size_t reserveRows = std::size_t{1} << 16;
};

class DerivedEvaluator {
  public:
    // definitions in evaluation order, as readDerived gives them.
    explicit DerivedEvaluator(std::vector<DerivedDefinition> definitions,
                              DerivedTuning tuning = DerivedTuning());
    ~DerivedEvaluator();
    DerivedEvaluator(DerivedEvaluator&&) noexcept;
    DerivedEvaluator& operator=(DerivedEvaluator&&) noexcept;

    // Evaluates the rows the table gained since the last call (all of them the first time).
    void extend(const FrameStore& frames, const DecodedTable& table);
    // Forgets every sample: the next extend starts from the first row (a log loaded anew, or
    // frames that got new frame times).
    void restart();
    std::size_t rowsDone() const { return rowsDone_; }

    const std::vector<DerivedDefinition>& definitions() const { return definitions_; }
    // The definition of an index, or nullptr.
    const DerivedDefinition* find(ParameterIndex index) const;
    // The series of a defined index (empty for another one).
    const DerivedSeries& series(ParameterIndex index) const;
    // Each input's latest sample at or before row, as the evaluation used it there.
    std::vector<DerivedInputSample> inputsAt(const FrameStore& frames, const DecodedTable& table,
                                             ParameterIndex index, std::size_t row) const;

  private:
    struct Parameter;
    struct Lane;
    void assignLanes(const std::vector<std::size_t>& componentOf);
    void reserve(const DecodedTable& table, std::size_t from, std::size_t to);
    std::vector<DerivedDefinition> definitions_;
    std::vector<std::unique_ptr<Parameter>> parameters_;
    // Parameters that read one another share a lane; lanes are evaluated independently.
    std::vector<std::unique_ptr<Lane>> lanes_;
    DerivedTuning tuning_;
    std::size_t rowsDone_ = 0;
};

// The slot of the last decoded row of index at or before row with a value, or 0.
std::size_t latestDecodedRow(const DecodedTable& table, ParameterIndex index, std::size_t row);

}  // namespace orvex

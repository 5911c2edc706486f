// A derived parameter's expression: the text an operator writes (pN for parameter N's value,
// rate(pN) for its change per second), its inputs, and muparser's compiled form of it. rate(pN)
// is not a function of pN's current value, so each one becomes a variable of its own that the
// evaluation fills from pN's last two samples.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decode/parameter_row.h"

namespace orvex {

struct DerivedInput {
    ParameterIndex index = 0;
    bool rate = false;  // rate(pN) rather than pN
    friend bool operator==(const DerivedInput&, const DerivedInput&) = default;
};

// "p33" or "rate(p33)".
std::string derivedInputName(const DerivedInput& input);

class DerivedExpression {
  public:
    // Samples evaluated by one bulk call: each input's column holds this many values.
    static constexpr std::size_t kBulk = 4096;

    // Compiles text once; on a problem returns nullptr and says what is wrong in problem.
    static std::unique_ptr<DerivedExpression> compile(std::string_view text, std::string& problem);
    ~DerivedExpression();
    DerivedExpression(const DerivedExpression&) = delete;
    DerivedExpression& operator=(const DerivedExpression&) = delete;

    // The inputs in order of first appearance, each once.
    const std::vector<DerivedInput>& inputs() const { return inputs_; }
    // Input i's column of kBulk values, filled before evaluate.
    double* column(std::size_t i) { return columns_[i].data(); }
    // Evaluates the first n (<= kBulk) samples of the columns into results.
    void evaluate(std::size_t n, double* results);

  private:
    DerivedExpression();
    struct Parser;
    std::unique_ptr<Parser> parser_;
    std::vector<DerivedInput> inputs_;
    std::vector<std::vector<double>> columns_;
    std::vector<double> current_;  // the sample being evaluated, where the variables point
};

}  // namespace orvex

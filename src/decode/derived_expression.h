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
    // Compiles text once; on a problem returns nullptr and says what is wrong in problem.
    static std::unique_ptr<DerivedExpression> compile(std::string_view text, std::string& problem);
    ~DerivedExpression();
    DerivedExpression(const DerivedExpression&) = delete;
    DerivedExpression& operator=(const DerivedExpression&) = delete;

    // The inputs in order of first appearance, each once.
    const std::vector<DerivedInput>& inputs() const { return inputs_; }
    // Input i's value for the next evaluate.
    double& input(std::size_t i) { return current_[i]; }
    // The compiled expression over the inputs' values.
    double evaluate();

  private:
    DerivedExpression();
    struct Parser;
    std::unique_ptr<Parser> parser_;
    std::vector<DerivedInput> inputs_;
    std::vector<double> current_;  // the inputs' values, where the variables point
};

}  // namespace orvex

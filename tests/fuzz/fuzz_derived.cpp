// The derived-parameters file reader with fuzzed text: it never fails, every problem has a
// place, and what it accepts can be evaluated: indices unique and in range, each entry after the
// derived entries it reads, every expression compiling with the inputs it was read with.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "decode/derived_eval.h"
#include "decode/derived_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    using fuzz::check;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const DerivedRead read = readDerived(text, "fuzz.toml");
    for (const DerivedProblem& p : read.problems) {
        check(p.line >= 1, "problem without a line", p.text());
        check(!p.what.empty(), "problem without a description", p.text());
    }
    std::set<ParameterIndex> placed;
    for (const DerivedDefinition& d : read.definitions) {
        const std::string name = std::to_string(d.index);
        check(isDerivedIndex(d.index), "accepted an index outside 1000-1999", name);
        check(placed.insert(d.index).second, "accepted an index twice", name);
        for (const DerivedInput& in : d.inputs) {
            check(!isDerivedIndex(in.index) || placed.contains(in.index),
                  "an entry before a derived input it reads", name);
        }
        std::string problem;
        const auto e = DerivedExpression::compile(d.expression, problem);
        check(e != nullptr && e->inputs() == d.inputs, "an accepted expression does not compile",
              name + " " + problem);
    }
    DerivedEvaluator evaluator(read.definitions);
    FrameStore frames;
    DecodedTable table;
    table.reset(frames);
    evaluator.extend(frames, table);
    return 0;
}

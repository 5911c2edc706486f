// Minimum and maximum of any index range of a series in a few dozen steps: the per-pixel-column
// envelopes of the plot workspace ask for one range per column, over millions of values.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

namespace orvex {

// Levels of blocks of 8, 16, 32 … values (2^k for k >= 3), each block holding its minimum and
// maximum side by side. A range costs a plain scan of at most 7 values at each end and at most
// two blocks per level: a few dozen steps even for a range of millions. The smallest blocks hold 8
// values so that the pyramid takes half a value's room per value (4 MB for a million samples)
// and the ends are scanned from one or two cache lines. The values are not copied: they must
// stay where they are, unchanged, for as long as the pyramid is used.
class MinMaxPyramid {
  public:
    MinMaxPyramid() = default;
    explicit MinMaxPyramid(const std::vector<double>& values);

    struct Extremes {
        double min = std::numeric_limits<double>::infinity();
        double max = -std::numeric_limits<double>::infinity();
    };
    // Extremes of values[first, last); first < last <= size. An empty range gives {+inf, -inf}.
    Extremes extremes(std::size_t first, std::size_t last) const;
    // Takes in the values added at the end of the vector since the pyramid was built or last
    // extended (the vector it was built on, which may have moved its storage meanwhile). The
    // blocks already made stay; only the new ones and the levels above them are added.
    void extend();

    static constexpr std::size_t kSmallestBlock = 8;

  private:
    struct Block {
        double min, max;
    };
    const std::vector<double>* base_ = nullptr;
    // Level k has the whole blocks of kSmallestBlock << k values; a ragged tail is left out, as a
    // range that reaches into it scans it value by value.
    std::vector<std::vector<Block>> levels_;
};

}  // namespace orvex

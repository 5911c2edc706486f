// The min/max pyramid behind the plot workspace's envelopes.
#include "session/min_max_pyramid.h"

#include <algorithm>

namespace orvex {
namespace {

void scan(const double* v, std::size_t first, std::size_t last, MinMaxPyramid::Extremes& e) {
    double lo = e.min, hi = e.max;
    for (std::size_t i = first; i < last; ++i) {
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
    }
    e.min = lo;
    e.max = hi;
}

}  // namespace

MinMaxPyramid::MinMaxPyramid(const std::vector<double>& values) : base_(&values) {
    const std::size_t whole = values.size() / kSmallestBlock;
    if (whole == 0) return;
    std::vector<Block> level(whole);
    for (std::size_t b = 0; b < whole; ++b) {
        Extremes e;
        scan(values.data(), b * kSmallestBlock, (b + 1) * kSmallestBlock, e);
        level[b] = {e.min, e.max};
    }
    levels_.push_back(std::move(level));
    while (levels_.back().size() >= 2) {
        const std::vector<Block>& low = levels_.back();
        std::vector<Block> up(low.size() / 2);
        for (std::size_t b = 0; b < up.size(); ++b) {
            up[b] = {std::min(low[2 * b].min, low[2 * b + 1].min),
                     std::max(low[2 * b].max, low[2 * b + 1].max)};
        }
        levels_.push_back(std::move(up));
    }
}

MinMaxPyramid::Extremes MinMaxPyramid::extremes(std::size_t first, std::size_t last) const {
    Extremes e;
    if (base_ == nullptr || first >= last) return e;
    const double* v = base_->data();
    // The whole smallest blocks inside the range; the values around them one by one.
    std::size_t a = (first + kSmallestBlock - 1) / kSmallestBlock;
    std::size_t b = last / kSmallestBlock;
    if (levels_.empty() || a >= b) {
        scan(v, first, last, e);
        return e;
    }
    scan(v, first, a * kSmallestBlock, e);
    scan(v, b * kSmallestBlock, last, e);
    const auto take = [&e](const Block& block) {
        e.min = std::min(e.min, block.min);
        e.max = std::max(e.max, block.max);
    };
    // Climb: an odd block at either end has no partner in the range and is taken at this level;
    // the rest pair up into the blocks of the next level.
    for (std::size_t k = 0; a < b; ++k) {
        const std::vector<Block>& level = levels_[k];
        if (k + 1 == levels_.size()) {
            for (; a < b; ++a) take(level[a]);
            break;
        }
        if (a % 2 != 0) take(level[a++]);
        if (b % 2 != 0) take(level[--b]);
        a /= 2;
        b /= 2;
    }
    return e;
}

}  // namespace orvex

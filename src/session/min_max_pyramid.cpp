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
    extend();
}

void MinMaxPyramid::extend() {
    if (base_ == nullptr) return;
    const std::vector<double>& values = *base_;
    const std::size_t whole = values.size() / kSmallestBlock;
    if (whole == 0) return;
    if (levels_.empty()) levels_.emplace_back();
    std::vector<Block>& bottom = levels_.front();
    for (std::size_t b = bottom.size(); b < whole; ++b) {
        Extremes e;
        scan(values.data(), b * kSmallestBlock, (b + 1) * kSmallestBlock, e);
        bottom.push_back({e.min, e.max});
    }
    // Each level above gets the blocks its lower level can now pair up.
    for (std::size_t k = 1; levels_[k - 1].size() >= 2; ++k) {
        if (k == levels_.size()) levels_.emplace_back();
        const std::vector<Block>& low = levels_[k - 1];
        std::vector<Block>& up = levels_[k];
        for (std::size_t b = up.size(); b < low.size() / 2; ++b) {
            up.push_back({std::min(low[2 * b].min, low[2 * b + 1].min),
                          std::max(low[2 * b].max, low[2 * b + 1].max)});
        }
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

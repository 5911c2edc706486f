// The frame store's time columns, kept in fewer bytes than a number a frame: receive times as a
// base per block of frames and each frame's difference from it, clock offsets as runs of frames
// timed with the same offset.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace orvex {

// The part of a column's reserved room that elements from..from+n-1 past its end would take.
template <typename T>
std::span<char> room(std::vector<T>& column, std::size_t from, std::size_t n) {
    const std::size_t first = std::min(column.size() + from, column.capacity());
    const std::size_t end = std::min(first + n, column.capacity());
    return {reinterpret_cast<char*>(column.data() + first), (end - first) * sizeof(T)};
}

// Receive times in milliseconds, numbered from 0. The frames of a block lie within a few minutes
// of each other in any real log, so a 32-bit difference from the block's base holds them; a time
// further away (a damaged line, a kept line's 0) is kept aside with its number.
class ReceiveColumn {
  public:
    std::size_t size() const { return deltas_.size(); }

    std::int64_t operator[](std::size_t k) const {
        const std::int32_t delta = deltas_[k];
        if (delta != kAside) return bases_[k / kBlock] + delta;
        return asideValue(k);
    }

    // Appends a time; an anchor may set the base of its block (a kept line's 0 should not).
    void push(std::int64_t ms, bool anchor = true) {
        const std::size_t k = deltas_.size();
        if (k % kBlock == 0) {
            bases_.push_back(ms);
            based_.push_back(anchor);
        } else if (!based_.back() && anchor) {
            bases_.back() = ms;
            based_.back() = true;
        }
        const std::int64_t delta = ms - bases_.back();
        if (!based_.back() || delta <= std::numeric_limits<std::int32_t>::min() ||
            delta > std::numeric_limits<std::int32_t>::max()) {
            deltas_.push_back(kAside);
            aside_.emplace_back(k, ms);
            return;
        }
        deltas_.push_back(static_cast<std::int32_t>(delta));
    }

    // Appends n times, time(k) giving the k-th, each as push(time(k)) appends it: the frames of
    // a block after its first go in one tight loop while their differences fit.
    template <typename Time>
    void pushEach(std::size_t n, const Time& time) {
        std::size_t k = 0;
        while (k < n) {
            const std::size_t at = deltas_.size();
            if (at % kBlock == 0 || !based_.back()) {  // a block's base to set: the general rule
                push(time(k++));
                continue;
            }
            const std::size_t room = std::min(n - k, kBlock - at % kBlock);
            const std::int64_t base = bases_.back();
            std::size_t j = 0;
            for (; j < room; ++j) {
                const std::int64_t delta = time(k + j) - base;
                if (delta <= std::numeric_limits<std::int32_t>::min() ||
                    delta > std::numeric_limits<std::int32_t>::max()) {
                    break;
                }
                deltas_.push_back(static_cast<std::int32_t>(delta));
            }
            k += j;
            if (j < room) push(time(k++));  // kept aside
        }
    }

    // The reserved room for the differences of the next n times.
    std::span<char> roomAhead(std::size_t from, std::size_t n) { return room(deltas_, from, n); }

    void reserve(std::size_t n) {
        deltas_.reserve(n);
        bases_.reserve(n / kBlock + 1);
        based_.reserve(n / kBlock + 1);
    }

    // Bytes of the times kept aside (the bases are a frame's share of a byte, see FrameStore).
    std::size_t asideBytes() const { return aside_.size() * sizeof(aside_.front()); }

  private:
    static constexpr std::size_t kBlock = 1024;
    static constexpr std::int32_t kAside = std::numeric_limits<std::int32_t>::min();

    std::int64_t asideValue(std::size_t k) const;

    std::vector<std::int32_t> deltas_;
    std::vector<std::int64_t> bases_;  // per block
    std::vector<bool> based_;          // per block: its base is a frame's time
    std::vector<std::pair<std::uint64_t, std::int64_t>> aside_;  // number, time; ascending
};

// The clock offset of each frame as runs of frames (numbered from 1) with the same offset: a
// log changes its offset at a few clock-reference frames, not at every frame.
class ShiftRuns {
  public:
    // The offset of frame i; 0 before the first run. The run of a block's first frame, noted as
    // the runs were added, is where the look starts: it is right whenever the run found holds
    // frame i, and an index that set() left behind only costs a search.
    std::int32_t at(std::size_t i) const {
        if (runs_.size() == 1) return i >= runs_.front().first ? runs_.front().shift : 0;
        if (runs_.empty()) return 0;
        const std::size_t block = (i - 1) / kBlock;
        std::size_t run = block < blockRuns_.size() ? blockRuns_[block] : runs_.size() - 1;
        if (run >= runs_.size() || runs_[run].first > i) return lookUp(i);
        for (int step = 0; step < 8; ++step) {
            if (run + 1 == runs_.size() || runs_[run + 1].first > i) return runs_[run].shift;
            ++run;
        }
        return lookUp(i);
    }
    // The same for frames read in ascending order: `run` keeps where the last one was found
    // (start it at 0), so that a walk over a long log with many offsets finds each in a step or
    // two instead of a search.
    std::int32_t at(std::size_t i, std::size_t& run) const {
        if (runs_.size() <= 1) return at(i);
        if (run < runs_.size() && runs_[run].first <= i) {
            for (int step = 0; step < 4; ++step) {
                if (run + 1 == runs_.size() || runs_[run + 1].first > i) return runs_[run].shift;
                ++run;
            }
        }
        return lookUp(i, run);
    }
    // Frames from `first` on take this offset (first is past every frame set so far).
    void extend(std::size_t first, std::int32_t shift) {
        if (!runs_.empty() && runs_.back().shift == shift) return;
        // The blocks that start before `first` start in the runs so far: in the last one.
        while (blockRuns_.size() * kBlock + 1 < first) {
            const bool inLast =
                !runs_.empty() && runs_.back().first <= blockRuns_.size() * kBlock + 1;
            blockRuns_.push_back(inLast ? static_cast<std::uint32_t>(runs_.size() - 1) : 0);
        }
        runs_.push_back({first, shift});
    }
    // Frame i of `count` takes this offset, the others keep theirs.
    void set(std::size_t i, std::int32_t shift, std::size_t count);
    std::size_t runs() const { return runs_.size(); }
    std::size_t bytes() const {
        return runs_.size() * sizeof(Run) + blockRuns_.size() * sizeof(std::uint32_t);
    }

  private:
    struct Run {
        std::uint64_t first;
        std::int32_t shift;
    };
    std::int32_t lookUp(std::size_t i) const;
    // The same, telling the run found (runs_.size() before the first).
    std::int32_t lookUp(std::size_t i, std::size_t& run) const;
    // Joins run r with its neighbours where they have the same offset.
    void merge(std::size_t r);

    static constexpr std::size_t kBlock = 1024;

    std::vector<Run> runs_;  // ascending first
    // The run of each block's first frame as it was when later runs were added (set() may have
    // moved runs since); blocks past its end start in the last run.
    std::vector<std::uint32_t> blockRuns_;
};

}  // namespace orvex

// Frames two stations heard: while several logs are merged in receive-time order, a frame whose
// 32 bytes equal a frame kept from another log with receive times at most 10 s apart is a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "ingest/frame_bytes.h"

namespace orvex {

inline constexpr double kDuplicateWindowMs = 10000;

class DuplicateWindow {
  public:
    // Every line with a receive time passes here in merged order. False when the frame is a copy
    // of one kept from another file: equal bytes, receive times at most 10 s apart, and the kept
    // one no more than 10 s older than the newest receive time seen so far (the window forgets
    // older frames, so that its memory stays small; it matters only where a log's receive times
    // run backwards). Otherwise the frame is kept and remembered, and true.
    bool admit(const FrameBytes& bytes, double receiveMs, std::size_t file);

  private:
    struct Kept {
        double receiveMs;
        std::size_t file;
        std::uint64_t serial;
    };
    struct Hash {
        std::size_t operator()(const FrameBytes& bytes) const noexcept;
    };
    void forget(double before);

    std::unordered_multimap<FrameBytes, Kept, Hash> kept_;
    std::deque<std::pair<FrameBytes, std::uint64_t>> order_;  // kept frames, oldest first
    std::deque<double> orderTimes_;
    std::uint64_t serial_ = 0;
    double newest_ = 0;
    bool any_ = false;
};

}  // namespace orvex

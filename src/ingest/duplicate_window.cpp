// The window of recently kept frames, by their bytes.
#include "ingest/duplicate_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvex {

// The 32 bytes as four words, mixed: cheap, and spread well enough for a table of a few frames.
std::size_t DuplicateWindow::Hash::operator()(const FrameBytes& bytes) const noexcept {
    // Copies the first kCount bytes of the frame as kCount / 8 whole words; each round xors one
    // word in and multiplies.
    std::uint64_t words[FrameBytes::kCount / 8];
    std::memcpy(words, &bytes, sizeof words);
    std::uint64_t h = 0x9E3779B97F4A7C15ULL;
    for (const std::uint64_t w : words) h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(h ^ (h >> 31));
}

void DuplicateWindow::forget(double before) {
    // Times sit in insertion order, not sorted, so this stops at the first entry not older than
    // before; older entries behind it wait until they reach the front.
    while (!order_.empty() && orderTimes_.front() < before) {
        const auto& [bytes, serial] = order_.front();
        auto [at, end] = kept_.equal_range(bytes);
        while (at != end && at->second.serial != serial) ++at;
        if (at != end) kept_.erase(at);
        order_.pop_front();
        orderTimes_.pop_front();
    }
}

bool DuplicateWindow::admit(const FrameBytes& bytes, double receiveMs, std::size_t file) {
    newest_ = any_ ? std::max(newest_, receiveMs) : receiveMs;
    any_ = true;
    const double oldest = newest_ - kDuplicateWindowMs;
    forget(oldest);
    for (auto [at, end] = kept_.equal_range(bytes); at != end; ++at) {
        const Kept& k = at->second;
        // Only copies across files count: kept at 5000 ms from file 0, the same bytes at 12000 ms
        // from file 1 with newest 12000 are 7000 apart and rejected.
        if (k.file != file && k.receiveMs >= oldest &&
            std::abs(k.receiveMs - receiveMs) <= kDuplicateWindowMs) {
            return false;
        }
    }
    // A rejected copy is not remembered; a kept frame enters both the table and the expiry order
    // under a new serial, the first being 1.
    kept_.emplace(bytes, Kept{receiveMs, file, ++serial_});
    order_.emplace_back(bytes, serial_);
    orderTimes_.push_back(receiveMs);
    return true;
}

}  // namespace orvex

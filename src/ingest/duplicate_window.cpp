// The window of recently kept frames, by their bytes.
#include "ingest/duplicate_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace orvex {

std::size_t DuplicateWindow::Hash::operator()(const FrameBytes& bytes) const noexcept {
    char text[FrameBytes::kCount];
    for (int n = 1; n <= FrameBytes::kCount; ++n) text[n - 1] = static_cast<char>(bytes.raw(n));
    return std::hash<std::string_view>{}(std::string_view(text, sizeof text));
}

void DuplicateWindow::forget(double before) {
    while (!order_.empty() && orderTimes_.front() < before) {
        const auto& [bytes, serial] = order_.front();
        const auto found = kept_.find(bytes);
        if (found != kept_.end()) {
            std::erase_if(found->second, [s = serial](const Kept& k) { return k.serial == s; });
            if (found->second.empty()) kept_.erase(found);
        }
        order_.pop_front();
        orderTimes_.pop_front();
    }
}

bool DuplicateWindow::admit(const FrameBytes& bytes, double receiveMs, std::size_t file) {
    newest_ = any_ ? std::max(newest_, receiveMs) : receiveMs;
    any_ = true;
    const double oldest = newest_ - kDuplicateWindowMs;
    forget(oldest);
    std::vector<Kept>& same = kept_[bytes];
    for (const Kept& k : same) {
        if (k.file != file && k.receiveMs >= oldest &&
            std::abs(k.receiveMs - receiveMs) <= kDuplicateWindowMs) {
            return false;
        }
    }
    same.push_back({receiveMs, file, ++serial_});
    order_.emplace_back(bytes, serial_);
    orderTimes_.push_back(receiveMs);
    return true;
}

}  // namespace orvex

// Frame store buffer and the packet filter of the scans.
#include "ingest/frame_store.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <cstdint>

#include "ingest/frame_bytes.h"

namespace orvex {

void adviseHugePages(void* start, std::size_t size) {
#ifdef __linux__
    // A large log's text fills hundreds of megabytes at once; huge pages spare the kernel most
    // of the page faults. Only a hint: where it is not supported nothing changes.
    constexpr std::uintptr_t kHugePage = 2u << 20;
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(kHugePage - 1);
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)size;
#endif
}

std::string_view FrameStore::timeLabel(std::size_t i) const {
    const std::string_view frameLine = line(i);
    if (frameLine.size() < kTimeLabelColumn) return {};
    return frameLine.substr(kTimeLabelColumn - 1);
}

DateValue FrameStore::frameTime(std::size_t i) const {
    const std::string_view l = line(i);
    const std::string_view t = l.substr(l.size() - kFrameTimeTextWidth);  // DD.MM.YYYY hh:mm:ss
    const auto number = [&t](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t k = at; k < at + digits; ++k) value = value * 10 + (t[k] - '0');
        return value;
    };
    return {civilToSeconds(number(6, 4), number(3, 2), number(0, 2), number(11, 2), number(14, 2),
                           number(17, 2))};
}

void FrameStore::setFrameTime(std::size_t i, DateValue frameTime) {
    writeFrameTimeText(frameTime, text_.data() + starts_[i] - kFrameTimeTextWidth);
}

void FrameStore::append(std::string_view rawLine, std::string_view frameTimeText) {
    if (starts_.empty()) starts_.push_back(0);
    text_.append(rawLine).append(" #").append(frameTimeText);
    starts_.push_back(text_.size());
}

void FrameStore::reserve(std::size_t lines, std::size_t bytes) {
    starts_.reserve(lines + 1);
    text_.reserve(bytes);
    adviseHugePages(text_.data(), text_.capacity());
}

void FrameStore::clear() {
    text_.clear();
    starts_.clear();
}

namespace {

bool columnsEqual(std::string_view line, int firstColumn, std::string_view text) {
    const auto start = static_cast<std::size_t>(firstColumn - 1);
    if (line.size() < start + text.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {  // two characters: no library call needed
        if (line[start + k] != text[k]) return false;
    }
    return true;
}

}  // namespace

bool hasPacketType(std::string_view line, std::string_view type) {
    return columnsEqual(line, kTypeColumn, type);
}

bool hasPacket(std::string_view line, std::string_view type, std::string_view subtype) {
    return columnsEqual(line, kTypeColumn, type) && columnsEqual(line, kSubtypeColumn, subtype);
}

}  // namespace orvex

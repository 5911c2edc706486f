// The frame store: every stored FrameLine of the loaded log, in file order, numbered from 1.
// Lines live in one contiguous buffer so a million-frame log costs one allocation, not a million.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ingest/frame_bytes.h"

namespace orvex {

class FrameStore {
  public:
    std::size_t count() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    bool empty() const { return count() == 0; }

    // FrameLine i, 1 <= i <= count().
    std::string_view line(std::size_t i) const {
        return std::string_view(text_).substr(starts_[i - 1], starts_[i] - starts_[i - 1]);
    }
    // The line from its character 160 on (the frame time text for a 157-character raw line).
    std::string_view timeLabel(std::size_t i) const;

    // The frame time of FrameLine i, as its frame time text gives it.
    DateValue frameTime(std::size_t i) const;

    // Rewrites the frame time text of FrameLine i (a frame timed before its offset was known).
    void setFrameTime(std::size_t i, DateValue frameTime);
    // Bytes of text held.
    std::size_t bytes() const { return text_.size(); }

    // Appends a FrameLine: raw line, " #", frame time text.
    void append(std::string_view rawLine, std::string_view frameTimeText);
    void reserve(std::size_t lines, std::size_t bytes);
    void clear();

  private:
    std::string text_;
    std::vector<std::uint64_t> starts_;
};

inline constexpr std::size_t kTimeLabelColumn = 160;

// Asks for huge pages over a large buffer (Linux); a hint without effect elsewhere.
void adviseHugePages(void* start, std::size_t size);

// True when columns 8-9 and 17-18 of the line are exactly the given texts.
bool hasPacketType(std::string_view line, std::string_view type);
bool hasPacket(std::string_view line, std::string_view type, std::string_view subtype);

}  // namespace orvex

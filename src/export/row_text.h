// The pieces the CSV and table writers build their rows from without allocating per cell: a
// growing text block written through a cursor, and frame time labels whose date part is written
// once per day rather than once per row.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ingest/frame_bytes.h"
#include "ingest/frame_store.h"

namespace orvex {

// A block of text appended to in small pieces. Its storage only grows, so one block reused for
// every piece of an export allocates a few times in all.
class TextBlock {
  public:
    std::string_view view() const { return {text_.get(), size_}; }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }
    // Drops what was appended after the first `size` bytes.
    void truncate(std::size_t size) { size_ = size; }

    // Room for n more bytes at the end; write them, then call grow(n).
    char* room(std::size_t n) {
        if (capacity_ - size_ < n) enlarge(n);
        return text_.get() + size_;
    }
    void grow(std::size_t n) { size_ += n; }

    void append(std::string_view text) {
        if (text.empty()) return;  // an empty view may hold no address, which memcpy refuses
        std::memcpy(room(text.size()), text.data(), text.size());
        size_ += text.size();
    }
    void append(char c) {
        *room(1) = c;
        ++size_;
    }
    void append(std::size_t count, char c) {
        if (count == 0) return;
        std::memset(room(count), c, count);
        size_ += count;
    }

  private:
    void enlarge(std::size_t n);

    std::unique_ptr<char[]> text_;  // capacity_ bytes, left unfilled until written
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

// writeFrameTimeText's "DD.MM.YYYY hh:mm:ss" with the date part kept from the previous call: the
// frames of a log come in time order, so most share the day of the one before.
class FrameTimeWriter {
  public:
    void write(DateValue time, char* text);

  private:
    static constexpr std::size_t kDateWidth = 11;  // "DD.MM.YYYY "
    std::int64_t day_ = 0;
    bool known_ = false;
    char date_[kFrameTimeTextWidth]{};
};

// rowTimeLabel's text of a decoded row, written by a FrameTimeWriter for a standard line.
class RowTimeLabels {
  public:
    explicit RowTimeLabels(const FrameStore& frames) : frames_(frames) {}
    // Valid until the next call; the row must hold a frame of a packet.
    std::string_view label(std::size_t row);

  private:
    const FrameStore& frames_;
    FrameTimeWriter times_;
    std::size_t run_ = 0;  // where the last row's clock offset was found
    TimeLabelText kept_;
    char text_[kFrameTimeTextWidth]{};
};

// Rows [first, last) of a table formatted into out by one of two workers (0 or 1); each worker
// keeps its own caches, so the two may run at once.
using FormatRows =
    std::function<void(int worker, std::size_t first, std::size_t last, TextBlock& out)>;

// Formats rows 1 to rowCount in blocks of blockRows and gives each block to sink in row order;
// stops when sink returns false (and then returns false). What block holds already (a header)
// goes with the first rows. From parallelFrom rows on, worker 1 formats every other block on a
// second thread while the block before it is written; without a thread to be had, worker 1 runs
// on this one. An exception of either worker is passed on.
bool formatInBlocks(std::size_t rowCount, std::size_t blockRows, std::size_t parallelFrom,
                    const FormatRows& format, const std::function<bool(std::string_view)>& sink,
                    TextBlock& block);

}  // namespace orvex

// Frame time labels and blocks of rows on two threads for the writers.
#include "export/row_text.h"

#include <array>
#include <exception>
#include <system_error>
#include <thread>

namespace orvex {

void TextBlock::enlarge(std::size_t n) {
    // A block of rows is about a megabyte: start there, so most blocks never move.
    const std::size_t capacity = std::max({2 * capacity_, size_ + n, std::size_t{1} << 20});
    auto text = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(text.get(), text_.get(), size_);
    text_ = std::move(text);
    capacity_ = capacity;
}

void FrameTimeWriter::write(DateValue time, char* text) {
    std::int64_t day = time.seconds / 86400;
    std::int64_t second = time.seconds % 86400;
    if (second < 0) {  // before 1970: the day that starts at or before the time
        second += 86400;
        --day;
    }
    if (!known_ || day != day_) {
        writeFrameTimeText(DateValue{day * 86400}, date_);
        day_ = day;
        known_ = true;
    }
    std::memcpy(text, date_, kDateWidth);
    const auto s = static_cast<int>(second);
    const int hour = s / 3600;
    const int minute = s / 60 % 60;
    const int rest = s % 60;
    text[11] = static_cast<char>('0' + hour / 10);
    text[12] = static_cast<char>('0' + hour % 10);
    text[13] = ':';
    text[14] = static_cast<char>('0' + minute / 10);
    text[15] = static_cast<char>('0' + minute % 10);
    text[16] = ':';
    text[17] = static_cast<char>('0' + rest / 10);
    text[18] = static_cast<char>('0' + rest % 10);
}

std::string_view RowTimeLabels::label(std::size_t row) {
    if (!frames_.isStandard(row)) {
        kept_ = frames_.timeLabel(row);
        return kept_.view();
    }
    times_.write(frames_.frameTime(row, run_), text_);
    return {text_, kFrameTimeTextWidth};
}

namespace {

// Rows [first, last) formatted by worker 1 on a thread of its own, started by the constructor and
// joined by finish (or the destructor); without a thread to be had, finish formats them itself.
class BlockOnThread {
  public:
    BlockOnThread(const FormatRows& format, std::size_t first, std::size_t last, TextBlock& out)
        : format_(format), first_(first), last_(last), out_(out) {
        try {
            thread_ = std::jthread([this] {
                try {
                    format_(1, first_, last_, out_);
                } catch (...) {
                    failure_ = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
        }
    }
    void finish() {
        if (thread_.joinable()) {
            thread_.join();
        } else {
            format_(1, first_, last_, out_);
        }
        if (failure_) std::rethrow_exception(failure_);
    }

  private:
    const FormatRows& format_;
    std::size_t first_;
    std::size_t last_;
    TextBlock& out_;
    std::exception_ptr failure_;
    std::jthread thread_;  // last: joined before the members it uses go
};

}  // namespace

bool formatInBlocks(std::size_t rowCount, std::size_t blockRows, std::size_t parallelFrom,
                    const FormatRows& format, const std::function<bool(std::string_view)>& sink,
                    TextBlock& block) {
    const std::size_t end = rowCount + 1;
    if (rowCount < parallelFrom || rowCount == 0) {
        for (std::size_t first = 1; first < end; first += blockRows) {
            format(0, first, std::min(first + blockRows, end), block);
            if (!sink(block.view())) return false;
            block.clear();
        }
        return rowCount == 0 ? sink(block.view()) : true;
    }
    // Worker 1's block of the pair before waits in one of these while the next is formatted.
    std::array<TextBlock, 2> later;
    const TextBlock* waiting = nullptr;
    for (std::size_t first = 1, pair = 0; first < end; first += 2 * blockRows, ++pair) {
        const std::size_t middle = std::min(first + blockRows, end);
        TextBlock& next = later[pair % 2];
        next.clear();
        BlockOnThread second(format, middle, std::min(middle + blockRows, end), next);
        if (waiting != nullptr && !sink(waiting->view())) return false;
        format(0, first, middle, block);
        if (!sink(block.view())) return false;
        block.clear();
        second.finish();
        waiting = &next;
    }
    return waiting == nullptr || sink(waiting->view());
}

}  // namespace orvex

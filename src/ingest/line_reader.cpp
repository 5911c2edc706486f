// Buffered byte-wise line reading.
#include "ingest/line_reader.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <semaphore>
#include <system_error>
#include <thread>

#include "ingest/frame_store.h"
#include "ingest/input_file.h"

namespace orvex {
namespace {
constexpr std::size_t kBufferSize = 1 << 20;

// Position of the first CR or LF in text[0..size), or size. Searches a window that grows, so a
// long stretch without one of the two characters is not scanned again for every line.
std::size_t terminatorAt(const char* text, std::size_t size) {
    std::size_t window = std::min<std::size_t>(size, 512);
    for (;;) {
        const void* cr = std::memchr(text, '\r', window);
        const std::size_t lfWindow = cr != nullptr ? static_cast<const char*>(cr) - text : window;
        const void* lf = std::memchr(text, '\n', lfWindow);
        if (lf != nullptr) return static_cast<std::size_t>(static_cast<const char*>(lf) - text);
        if (cr != nullptr) return lfWindow;
        if (window == size) return size;
        window = std::min(size, window * 8);
    }
}
}  // namespace

// The read-ahead thread and the buffer it fills, from kRoom on, so that the rest of a line left
// over from the previous buffer can be put in front of what it read. busy is true from the
// moment a read is asked for until its end was awaited; only the reader's own thread touches it,
// so an unwind at any point (an allocation failing between two reads) never waits for a read
// that was not asked for.
struct LineReader::ReadAhead {
    static constexpr std::size_t kRoom = 4096;
    std::vector<char> buffer;
    std::FILE* file;
    std::size_t got = 0;
    int error = 0;  // errno of a failed read
    std::binary_semaphore start{0};
    std::binary_semaphore finished{0};
    bool quit = false;
    bool busy = false;
    // Set by the reader's thread before ask(), read by this one after the start it gives.
    std::array<std::span<char>, kPagesAhead> touch{};
    std::thread thread;

    // Throws std::system_error when no thread can be started (a process limit, no memory for
    // its stack): the caller then reads on its own thread.
    ReadAhead(std::FILE* f, std::size_t size) : buffer(kRoom + size), file(f) {
        thread = std::thread([this] { run(); });
        ask();  // the first part at once
    }
    ~ReadAhead() {
        wait();  // the read under way, if any, ends before the file is closed
        quit = true;
        start.release();
        thread.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    void ask() {
        busy = true;
        start.release();
    }
    void wait() {
        if (!busy) return;
        finished.acquire();
        busy = false;
    }

    void run() {
        for (;;) {
            start.acquire();
            if (quit) return;
            const auto pages = touch;
            got = std::fread(buffer.data() + kRoom, 1, buffer.size() - kRoom, file);
            error = got == 0 && std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
            finished.release();
            for (const std::span<char> range : pages) populatePages(range);
        }
    }
};

LineReader::LineReader() = default;

LineReader::~LineReader() {
    ahead_.reset();
    if (file_ != nullptr && ownsFile_) std::fclose(file_);
}

void LineReader::readAhead() {
    if (file_ == nullptr || ahead_ || eof_) return;
    try {
        // Both buffers at their full size now, as they trade places later: the reading then
        // allocates nothing more, and what cannot be had here leaves the reading on one thread.
        buffer_.reserve(ReadAhead::kRoom + kBufferSize);
        ahead_ = std::make_unique<ReadAhead>(file_, kBufferSize);
    } catch (const std::system_error&) {
        // No second thread to be had: the same reads, one after the other on this one.
    } catch (const std::bad_alloc&) {
    }
}

// Takes what the read-ahead thread read, behind the unread rest of the buffer, and sets it
// reading the next part. False at the end of the input or on a read error.
bool LineReader::takeReadAhead() {
    ReadAhead& a = *ahead_;
    a.wait();
    const std::size_t rest = end_ - begin_;
    const std::size_t got = a.got;
    if (got == 0) {
        if (a.error != 0) {
            failed_ = true;
            failure_ = std::strerror(a.error);
        }
        eof_ = true;
        return false;
    }
    if (rest <= ReadAhead::kRoom) {
        // The usual case: the rest goes in front of the new part and the buffers change places.
        char* front = a.buffer.data() + ReadAhead::kRoom - rest;
        std::memcpy(front, buffer_.data() + begin_, rest);
        buffer_.swap(a.buffer);
        begin_ = ReadAhead::kRoom - rest;
        end_ = ReadAhead::kRoom + got;
        a.buffer.resize(std::max(a.buffer.size(), ReadAhead::kRoom + kBufferSize));
    } else {  // a line longer than the room: both parts copied together
        std::memmove(buffer_.data(), buffer_.data() + begin_, rest);
        buffer_.resize(std::max(buffer_.size(), rest + got));
        std::memcpy(buffer_.data() + rest, a.buffer.data() + ReadAhead::kRoom, got);
        begin_ = 0;
        end_ = rest + got;
    }
    a.touch = touch_;  // while the thread waits for the start
    a.ask();
    return true;
}

bool LineReader::readMore() {
    if (ahead_) return takeReadAhead();
    // Move what is left to the front, grow for a line longer than the buffer, read on.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (got == 0) {
        if (std::ferror(file_)) {
            failed_ = true;
            failure_ = std::strerror(errno != 0 ? errno : EIO);
            return false;
        }
        eof_ = true;
    }
    end_ += got;
    return true;
}

bool LineReader::open(const std::string& path, std::string& reason) {
    const bool standardInput = path == "-";
    struct stat info {};
    InputFile input;
    if (standardInput) {
        if (::fstat(STDIN_FILENO, &info) != 0) {
            reason = std::strerror(errno);
            return false;
        }
        if (S_ISDIR(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
            reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "a device, not a log file";
            return false;
        }
    } else if (!openInput(path, InputKind::StreamedLog, input, reason)) {
        return false;
    } else {
        info = input.info();
    }
    file_ = standardInput ? stdin : ::fdopen(input.fd(), "rb");
    if (file_ == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    if (!standardInput) input.release();
    ownsFile_ = !standardInput;
    fileSize_ = S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : 0;
    // A small log needs no megabyte of buffer (a file that grows meanwhile is still read whole).
    const auto wanted = static_cast<std::size_t>(
        S_ISREG(info.st_mode) ? std::max<long long>(fileSize_, 4096) : kBufferSize);
    buffer_.resize(std::min(kBufferSize, wanted));
    return true;
}

bool LineReader::fill() {
    if (eof_ || failed_) return false;
    const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (got == 0) {
        if (std::ferror(file_)) {
            failed_ = true;
            failure_ = std::strerror(errno != 0 ? errno : EIO);
        }
        eof_ = true;
        return false;
    }
    begin_ = 0;
    end_ = got;
    return true;
}

bool LineReader::next(std::string_view& line) {
    carry_.clear();
    bool haveText = false;
    for (;;) {
        if (begin_ == end_ && !fill()) {
            if (failed_) return false;
            if (!haveText) return false;
            ++lineNumber_;
            line = carry_;
            return true;
        }
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (buffer_[begin_] == '\n') {
                ++begin_;
                continue;
            }
        }
        const char* start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        const std::size_t k = terminatorAt(start, available);
        if (k == available) {  // no terminator in this buffer: keep the piece and read on
            carry_.append(start, k);
            begin_ = end_;
            haveText = true;
            continue;
        }
        const bool carriageReturn = start[k] == '\r';
        begin_ += k + 1;
        if (carriageReturn) skipLineFeed_ = true;
        ++lineNumber_;
        if (carry_.empty()) {
            line = std::string_view(start, k);
        } else {
            carry_.append(start, k);
            line = carry_;
        }
        return true;
    }
}

bool LineReader::skipLongLine() {
    for (;;) {
        if (begin_ == end_ && (!readMore() || begin_ == end_)) {
            if (failed_) return false;
            if (eof_) return true;  // the input ends inside the line
            continue;
        }
        const std::size_t k = terminatorAt(buffer_.data() + begin_, end_ - begin_);
        if (k == end_ - begin_) {
            begin_ = end_;  // still inside the line: nothing of it is kept
            continue;
        }
        blockEndedInCr_ = buffer_[begin_ + k] == '\r';
        begin_ += k + 1;
        return true;
    }
}

bool LineReader::nextBlock(std::string_view& block) {
    skippedLine_ = false;
    for (;;) {
        if (blockEndedInCr_ && begin_ < end_) {
            blockEndedInCr_ = false;
            if (buffer_[begin_] == '\n') ++begin_;
        }
        if (skipping_) {
            if (!skipLongLine()) return false;
            skipping_ = false;
            skippedLine_ = true;
            block = {};
            return true;
        }
        // The last terminator in what is buffered ends the run.
        std::size_t cut = end_;
        while (cut > begin_ && buffer_[cut - 1] != '\n' && buffer_[cut - 1] != '\r') --cut;
        if (end_ - cut > kLongestLine) {
            if (cut == begin_) {  // the run starts with the long line: dropped from here on
                begin_ = end_;
                skipping_ = true;
                continue;
            }
            block = std::string_view(buffer_.data() + begin_, cut - begin_);
            blockEndedInCr_ = buffer_[cut - 1] == '\r';
            begin_ = cut;
            return true;
        }
        if (cut > begin_ && (eof_ || end_ - begin_ >= buffer_.size() / 2)) {
            block = std::string_view(buffer_.data() + begin_, cut - begin_);
            blockEndedInCr_ = buffer_[cut - 1] == '\r';
            begin_ = cut;
            return true;
        }
        if (eof_) {
            if (begin_ == end_) return false;
            block = std::string_view(buffer_.data() + begin_, end_ - begin_);  // no terminator
            begin_ = end_;
            return true;
        }
        if (!readMore() && failed_) return false;
    }
}

}  // namespace orvex

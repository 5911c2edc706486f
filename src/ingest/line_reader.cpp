// Buffered byte-wise line reading.
#include "ingest/line_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

LineReader::~LineReader() {
    if (file_ != nullptr && ownsFile_) std::fclose(file_);
}

bool LineReader::open(const std::string& path, std::string& reason) {
    const bool standardInput = path == "-";
    struct stat info {};
    if ((standardInput ? ::fstat(STDIN_FILENO, &info) : ::stat(path.c_str(), &info)) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        reason = std::strerror(EISDIR);
        return false;
    }
    // A device never ends (/dev/zero) or is a terminal: neither is a log.
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        reason = "a device, not a log file";
        return false;
    }
    file_ = standardInput ? stdin : std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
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

bool LineReader::nextBlock(std::string_view& block) {
    for (;;) {
        if (blockEndedInCr_ && begin_ < end_) {
            blockEndedInCr_ = false;
            if (buffer_[begin_] == '\n') ++begin_;
        }
        // The last terminator in what is buffered ends the run.
        std::size_t cut = end_;
        while (cut > begin_ && buffer_[cut - 1] != '\n' && buffer_[cut - 1] != '\r') --cut;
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
    }
}

}  // namespace orvex

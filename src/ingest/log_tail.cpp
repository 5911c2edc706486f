// Incremental reading of a growing log. The timing rules are the loader's: a clock-reference
// line moves the offset, frames ahead of the first one take its offset once it arrives, and
// until then they take what a load ending at the current last line would give them.
#include "ingest/log_tail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <semaphore>
#include <system_error>
#include <thread>

#include "ingest/clock_reference.h"
#include "ingest/input_file.h"
#include "ingest/line_parser.h"
#include "ingest/line_reader.h"

namespace orvex {
namespace {

constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kTailCheck = 256;
constexpr long long kReportEvery = 4 << 20;    // bytes of log between two progress reports
constexpr long long kReadAheadFrom = 4 << 20;  // bytes still to read worth a reading thread

// Bytes of data[0..size) that form complete lines: up to the last LF, or the last CR that is
// followed by a byte (which is then known not to be its LF).
std::size_t completeLines(const char* data, std::size_t size) {
    std::size_t p = size;
    while (p > 0) {
        --p;
        if (data[p] == '\n') return p + 1;
        if (data[p] == '\r' && p + 1 < size) return p + 1;
    }
    return 0;
}

void warn(LoadReport& report, std::size_t lineNumber, std::string reason) {
    if (report.warnings.size() < LoadReport::kMaxWarnings) {
        report.warnings.push_back({lineNumber, std::move(reason)});
    }
}

// The next part of the file read on a thread of its own while the caller stores the part before
// (the copy out of the system's cache costs about as much as parsing what it copies), at the
// offset the caller would read it from next; after the read, that thread has the system supply
// the pages of the frame store's columns the parts after it will fill. busy is only touched by
// the caller's thread, so an unwind at any point waits for a read asked for and no other.
class ReadAhead {
  public:
    // Throws std::system_error when no thread can be started: the caller then reads alone.
    explicit ReadAhead(int fd) : fd_(fd), thread_([this] { run(); }) {}
    ~ReadAhead() {
        wait();
        quit_ = true;
        start_.release();
        thread_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    void ask(long long at, std::size_t size, std::array<std::span<char>, 2> touch) {
        buffer_.resize(size);  // exactly: the caller tells the end of the file by a short read
        at_ = at;
        size_ = size;
        touch_ = touch;
        busy_ = true;
        start_.release();
    }
    // What the read asked for got, in place of the caller's buffer (which it keeps for the
    // next read): the bytes, or -1 with errno set.
    ssize_t take(std::vector<char>& buffer) {
        wait();
        buffer.swap(buffer_);
        errno = error_;
        return got_;
    }

  private:
    void wait() {
        if (!busy_) return;
        finished_.acquire();
        busy_ = false;
    }
    void run() {
        for (;;) {
            start_.acquire();
            if (quit_) return;
            got_ = ::pread(fd_, buffer_.data(), size_, static_cast<off_t>(at_));
            error_ = got_ < 0 ? errno : 0;
            const auto pages = touch_;
            finished_.release();
            for (const std::span<char> range : pages) populatePages(range);
        }
    }

    int fd_;
    std::vector<char> buffer_;
    long long at_ = 0;
    std::size_t size_ = 0;
    std::array<std::span<char>, 2> touch_{};
    ssize_t got_ = 0;
    int error_ = 0;
    bool busy_ = false;
    bool quit_ = false;
    std::binary_semaphore start_{0};
    std::binary_semaphore finished_{0};
    std::thread thread_;
};

// A reading thread for a read of `unread` bytes, when they are worth one and one can be had.
void startReadAhead(std::optional<ReadAhead>& ahead, int fd, long long unread) {
    if (unread < kReadAheadFrom) return;
    try {
        ahead.emplace(fd);
    } catch (const std::system_error&) {  // no second thread: the same reads on the caller's
    }
}

}  // namespace

LogTail::~LogTail() {
    if (fd_ >= 0) ::close(fd_);
}

int openRegularFileWithoutBlocking(const std::string& path, std::string& reason, bool& missing) {
    InputFile file;
    if (!openInput(path, InputKind::RegularLog, file, reason, &missing)) return -1;
    return file.release();
}

bool LogTail::open(const std::string& path, std::int32_t startOffset, std::string& reason,
                   bool* missing) {
    bool gone = false;
    fd_ = openRegularFileWithoutBlocking(path, reason, gone);
    if (missing != nullptr) *missing = gone;
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return false;
    path_ = path;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    startOffset_ = offset_ = provisional_ = startOffset;
    return true;
}

TailRead::Status LogTail::unchanged(std::string& reason) {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) {
        reason = std::strerror(errno);
        return errno == ENOENT || errno == ENOTDIR ? TailRead::Status::Missing
                                                   : TailRead::Status::Failed;
    }
    if (info.st_dev != device_ || info.st_ino != inode_) {
        reason = "replaced by another file";
        return TailRead::Status::Restart;
    }
    if (info.st_size < consumed_) {
        reason = "shortened";
        return TailRead::Status::Restart;
    }
    std::string now(tailCheck_.size(), '\0');
    const auto at = static_cast<off_t>(consumed_ - static_cast<long long>(tailCheck_.size()));
    if (::pread(fd_, now.data(), now.size(), at) != static_cast<ssize_t>(now.size()) ||
        now != tailCheck_) {
        reason = "rewritten";
        return TailRead::Status::Restart;
    }
    return TailRead::Status::Read;
}

TailRead LogTail::read(FrameStore& frames, const LoadHooks& hooks) {
    TailRead result;
    result.status = unchanged(result.reason);
    if (result.status != TailRead::Status::Read) return result;
    const std::size_t before = readStart_ = frames.count();
    const std::size_t memoryLimit = memoryLimitOf(hooks);
    struct stat info {};
    const long long size = ::fstat(fd_, &info) == 0 ? static_cast<long long>(info.st_size) : 0;
    long long nextReport = consumed_ + kReportEvery;
    // A whole log read at the start: room for its frames at once, as a load makes.
    if (consumed_ == 0 && size > 0) frames.reserve(static_cast<std::size_t>(size / 158 + 16));
    if (buffer_.empty()) buffer_.resize(kChunk);
    std::optional<ReadAhead> ahead;
    startReadAhead(ahead, fd_, size - consumed_);
    bool readAhead = false;  // the next part, from consumed_ on, is being read by `ahead`
    for (;;) {
        const ssize_t got = std::exchange(readAhead, false)
                                ? ahead->take(buffer_)
                                : ::pread(fd_, buffer_.data(), buffer_.size(), consumed_);
        if (got < 0) {
            result.status = TailRead::Status::Failed;
            result.reason = std::strerror(errno);
            break;
        }
        const auto length = static_cast<std::size_t>(got);
        if (skipping_) {
            if (!readPastLongLine(length)) break;
            continue;
        }
        const std::size_t complete = completeLines(buffer_.data(), length);
        if (complete == 0) {
            if (length > kLongestLine) {  // no log line is that long: read past it
                skipping_ = true;
                // A CR at the end is its terminator, the next byte tells whether with an LF.
                consume(buffer_[length - 1] == '\r' ? length - 1 : length);
                continue;
            }
            if (length < buffer_.size()) break;
            buffer_.resize(buffer_.size() * 2);  // a line longer than the buffer
            continue;
        }
        const bool more = length == buffer_.size();
        if (ahead && more) {
            // The frames of the run after this one: about as many as this run's lines.
            const std::size_t run = complete / kStandardLineWidth;
            ahead->ask(consumed_ + static_cast<long long>(complete), buffer_.size(),
                       frames.roomAhead(run, run));
        }
        readAhead = ahead && more;
        if (!storeRun(std::string_view(buffer_.data(), complete), frames, memoryLimit)) {
            result.status = TailRead::Status::OutOfMemory;
            break;
        }
        skipLongLines(report_, parsed_.longLines, lines_ - parsed_.lineCount);
        consume(complete);
        if (hooks.reading && consumed_ >= nextReport && size > 0) {
            hooks.reading(
                std::min(1.0, static_cast<double>(consumed_) / static_cast<double>(size)));
            nextReport = consumed_ + kReportEvery;
        }
        if (!more) break;
    }
    if (buffer_.size() > kChunk) buffer_.resize(kChunk);
    result.retimedUpTo = settlePending(frames, before);
    result.newFrames = frames.count() - before;
    return result;
}

// Takes the first `bytes` of the buffer as read.
void LogTail::consume(std::size_t bytes) {
    const std::size_t keep = std::min(bytes, kTailCheck);
    tailCheck_.assign(buffer_.data() + bytes - keep, keep);
    consumed_ += static_cast<long long>(bytes);
}

// Reads on through a line found longer than kLongestLine, whose start is consumed: the `length`
// bytes in the buffer are its next part. False when its end has not been written yet.
bool LogTail::readPastLongLine(std::size_t length) {
    std::size_t end = 0;
    while (end < length && buffer_[end] != '\n' && buffer_[end] != '\r') ++end;
    if (end == length) {  // still inside the line
        if (length > 0) consume(length);
        return length == buffer_.size();
    }
    if (buffer_[end] == '\r') {
        if (end + 1 == length) {  // an LF may yet follow the CR: wait for the next byte
            if (end > 0) consume(end);
            return false;
        }
        if (buffer_[end + 1] == '\n') ++end;
    }
    consume(end + 1);
    skipping_ = false;
    ++lines_;
    lastLineEmpty_ = true;  // the last line stored nothing
    skipLongLine(report_, lines_);
    return true;
}

// Stores the run's lines, or none of them when they would outgrow the memory limit.
bool LogTail::storeRun(std::string_view run, FrameStore& frames, std::size_t memoryLimit) {
    parseFrames(run, parsed_);
    const std::span<const StandardLine> plain(parsed_.frames);
    std::size_t bytes = frames.bytes() + (plain.size() - parsed_.special.size()) *
                                             (kStandardLineWidth + kStoredSuffixWidth);
    for (const ParsedFrames::Special& special : parsed_.special) {
        bytes += special.line.raw.size() + kStoredSuffixWidth;
    }
    if (bytes > memoryLimit) return false;
    std::size_t from = 0;
    for (const ParsedFrames::Special& special : parsed_.special) {
        storePlain(plain.subspan(from, special.at - from), frames);
        storeSpecial(special.line, lines_ + special.line.lineNumber, frames);
        from = special.at + 1;
    }
    storePlain(plain.subspan(from), frames);
    if (parsed_.lineCount > 0) lastLineEmpty_ = parsed_.lastLineEmpty;
    lines_ += parsed_.lineCount;
    report_.frames = frames.count();
    return true;
}

// Standard lines that are no clock reference, at once.
void LogTail::storePlain(std::span<const StandardLine> lines, FrameStore& frames) {
    if (lines.empty()) return;
    const std::size_t first = frames.count() + 1;
    frames.appendStandard(lines, offset_);
    timedLines_ += lines.size();
    if (pendingResolved_) return;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const double ms = static_cast<double>(lines[k].receiveMs);
        pending_.emplace_back(first + k, unixSecondsToDate(ms / 1000));
    }
}

// Any other line, or a clock reference, which moves the offset.
void LogTail::storeSpecial(const ParsedLine& line, std::size_t lineNumber, FrameStore& frames) {
    // A standard line is a reference line when its first byte is 00 (as the loader has it).
    if (line.standard ? line.standardLine.bytes.raw(1) == 0 : isReferenceLine(line.raw)) {
        const ReferenceCheck check = line.standard
                                         ? checkReferenceFrame(line.raw, line.standardLine.bytes)
                                         : checkReferenceFrame(line.raw);
        if (!check.offset) {
            ++report_.badReferenceFrames;
            warn(report_, lineNumber,
                 std::string("clock-reference frame ignored: ").append(check.problem));
        }
        if (check.offset) offset_ = *check.offset;
        if (!pendingResolved_) resolve(frames, check.offset ? *check.offset : startOffset_);
    }
    storeLine(line, lineNumber, frames);
}

void LogTail::storeLine(const ParsedLine& line, std::size_t lineNumber, FrameStore& frames) {
    if (line.hasReceiveTime) {
        ++timedLines_;
    } else {
        ++report_.unreadableReceiveTimes;
        warn(report_, lineNumber, "no receive time at columns 145-157");
    }
    if (line.standard) {
        frames.appendStandard(line.standardLine, offset_);
    } else {
        DateValue frameTime = line.received;
        frameTime.seconds += offset_;
        frames.appendOther(line.raw, frameTime);
    }
    if (!pendingResolved_) pending_.emplace_back(frames.count(), line.received);
}

// The first clock-reference line: every frame ahead of it takes its offset for good.
void LogTail::resolve(FrameStore& frames, std::int32_t offset) {
    for (auto [slot, received] : pending_) {
        received.seconds += offset;
        frames.setFrameTime(slot, received);
    }
    if (offset != provisional_) {
        for (const auto& p : pending_) {
            if (p.first <= readStart_) retimedBy_ = std::max(retimedBy_, p.first);
        }
    }
    pending_.clear();
    pending_.shrink_to_fit();
    pendingResolved_ = true;
}

// Frames still waiting for a clock-reference line take what a load ending at the last line read
// would give them: the offset of that line when it is a usable clock-reference frame, else the
// start offset. Returns the last slot stored before this read whose time changed, or 0.
std::size_t LogTail::settlePending(FrameStore& frames, std::size_t storedBefore) {
    std::size_t retimed = std::exchange(retimedBy_, 0);
    if (pendingResolved_) return retimed;
    std::int32_t offset = startOffset_;
    if (!lastLineEmpty_ && !frames.empty()) {
        const FrameLineText stored = frames.line(frames.count());
        const std::string_view last = stored.view().substr(0, stored.size() - kStoredSuffixWidth);
        if (hasPacketType(last, kClockReferenceType)) {
            if (const auto check = checkReferenceFrame(last); check.offset) offset = *check.offset;
        }
    }
    // Frames of this read were stored with the start offset; earlier ones with provisional_.
    const std::size_t from = offset != provisional_ ? 0 : pendingTimed_;
    for (std::size_t k = from; k < pending_.size(); ++k) {
        const auto [slot, received] = pending_[k];
        if (k < pendingTimed_ && slot <= storedBefore) retimed = std::max(retimed, slot);
        if (k >= pendingTimed_ && offset == startOffset_) continue;
        DateValue t = received;
        t.seconds += offset;
        frames.setFrameTime(slot, t);
    }
    provisional_ = offset;
    pendingTimed_ = pending_.size();
    return retimed;
}

}  // namespace orvex

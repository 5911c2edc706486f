// The k-way merge of several logs by receive time.
#include "ingest/merged_lines.h"

#include <cstdio>
#include <functional>
#include <limits>
#include <optional>

#include "ingest/clock_reference.h"
#include "ingest/log_loader.h"
#include "ingest/input_file.h"

namespace orvex {

namespace {
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr double kLeading = -std::numeric_limits<double>::infinity();

// The merge key of a regular file's first line when that line has a receive time and lies in
// the file's first few kilobytes: enough to place the file without reading it all now.
std::optional<double> firstKeyOf(const std::string& path) {
    constexpr std::size_t kPeek = 4096;
    InputFile input;
    std::string reason;
    if (!openInput(path, InputKind::RegularLog, input, reason)) return std::nullopt;
    std::FILE* file = ::fdopen(input.fd(), "rb");
    if (file == nullptr) return std::nullopt;
    input.release();
    char text[kPeek];
    const std::size_t got = std::fread(text, 1, kPeek, file);
    const bool whole = got < kPeek && std::feof(file) != 0;
    std::fclose(file);
    std::string_view rest(text, got);
    while (!rest.empty() && (rest.front() == '\r' || rest.front() == '\n')) rest.remove_prefix(1);
    const std::size_t end = rest.find_first_of("\r\n");
    if (rest.empty() || (end == std::string_view::npos && !whole)) return std::nullopt;
    ParsedRun first;
    parseRun(rest.substr(0, end), first);
    if (first.lines.empty() || !first.lines.front().hasReceiveTime) return std::nullopt;
    return mergeKey(first.lines.front());
}

}  // namespace

struct MergedLineSource::Cursor {
    std::unique_ptr<LineReader> reader;
    ParsedRun run;
    std::size_t next = 0;         // into run.lines
    std::size_t linesBefore = 0;  // lines of the runs before this one
    bool finished = false;
};

double mergeKey(const ParsedLine& line) {
    if (line.standard) return static_cast<double>(line.standardLine.receiveMs);
    return receiveTimeNumber(line.raw).value_or(0);
}

MergedLineSource::MergedLineSource(std::vector<std::string> paths)
    : paths_(std::move(paths)), sticky_(kNone), longLines_(paths_.size(), 0) {}

std::size_t MergedLineSource::longLines(std::size_t file) const {
    return longLines_[file];
}

void MergedLineSource::noteLongLine(std::size_t file, std::size_t lineNumber) {
    ++longLines_[file];
    if (firstLongLines_.size() < LoadReport::kMaxWarnings) {
        firstLongLines_.emplace_back(file, lineNumber);
    }
}

MergedLineSource::~MergedLineSource() = default;

// The file's next non-empty line, reading its next run when this one is used up. At the end
// the file is closed; a read failure is kept in failure_.
const ParsedLine* MergedLineSource::headOf(Cursor& c, std::size_t file) {
    while (c.next == c.run.lines.size()) {
        if (!c.reader) return nullptr;
        c.linesBefore += c.run.lineCount;
        c.run.lines.clear();
        c.run.lineCount = 0;
        std::string_view block;
        if (!c.reader->nextBlock(block)) {
            if (c.reader->failed() && failure_.empty()) {
                failure_ = "Cannot open " + paths_[file] + ": " + c.reader->failure();
            }
            c.reader.reset();
            c.run = ParsedRun{};  // a folder of thousands of passes keeps no runs of finished ones
            c.next = 0;
            c.finished = true;
            return nullptr;
        }
        if (c.reader->skippedLine()) {  // a line no log holds: skipped, but counted
            noteLongLine(file, ++c.linesBefore);
            c.next = 0;  // the run is empty: read the next one
            continue;
        }
        bytesRead_ += block.size();
        parseRun(block, c.run);
        for (const std::size_t line : c.run.longLines) noteLongLine(file, c.linesBefore + line);
        c.next = 0;
    }
    return &c.run.lines[c.next];
}

bool MergedLineSource::open(std::string& error) {
    for (std::size_t f = 0; f < paths_.size(); ++f) {
        auto c = std::make_unique<Cursor>();
        c->reader = std::make_unique<LineReader>();
        std::string reason;
        if (!c->reader->open(paths_[f], reason)) {
            error = "Cannot open " + paths_[f] + ": " + reason;
            return false;
        }
        totalSize_ += c->reader->fileSize();
        // A regular file is read again when the merge gets to its first line.
        if (c->reader->fileSize() > 0) {
            if (const std::optional<double> key = firstKeyOf(paths_[f])) {
                c->reader.reset();
                heads_.emplace(*key, f);
                cursors_.push_back(std::move(c));
                continue;
            }
        }
        const ParsedLine* first = headOf(*c, f);
        if (failed()) {
            error = failure_;
            return false;
        }
        if (first != nullptr)
            heads_.emplace(first->hasReceiveTime ? mergeKey(*first) : kLeading, f);
        cursors_.push_back(std::move(c));
    }
    return true;
}

void MergedLineSource::emit(Cursor& c, std::size_t file, MergedLine& out) {
    const ParsedLine& line = c.run.lines[c.next++];
    out.line = &line;
    out.file = file;
    out.lineNumber = c.linesBefore + line.lineNumber;
    out.receiveMs = line.hasReceiveTime ? mergeKey(line) : 0;
    sticky_ = file;
}

bool MergedLineSource::next(MergedLine& out) {
    if (sticky_ != kNone) {
        Cursor& c = *cursors_[sticky_];
        const std::size_t file = sticky_;
        sticky_ = kNone;
        const ParsedLine* head = headOf(c, file);
        if (failed()) return false;
        if (head != nullptr) {
            // Its untimed lines follow it; so does its next line while it stays ahead of every
            // other file's, which spares the heap for the long runs of one file.
            const Head mine{head->hasReceiveTime ? mergeKey(*head) : 0, file};
            if (!head->hasReceiveTime || heads_.empty() || mine < heads_.top()) {
                emit(c, file, out);
                return true;
            }
            heads_.push(mine);
        }
    }
    if (heads_.empty()) return false;
    const std::size_t file = heads_.top().second;
    heads_.pop();
    Cursor& c = *cursors_[file];
    if (!c.reader && !c.finished) {  // closed after the first look
        c.reader = std::make_unique<LineReader>();
        std::string reason;
        if (!c.reader->open(paths_[file], reason)) {
            failure_ = "Cannot open " + paths_[file] + ": " + reason;
            return false;
        }
    }
    const ParsedLine* head = headOf(c, file);
    if (head == nullptr) {
        if (!failed()) failure_ = "Cannot open " + paths_[file] + ": it changed while read";
        return false;
    }
    emit(c, file, out);
    return true;
}

}  // namespace orvex

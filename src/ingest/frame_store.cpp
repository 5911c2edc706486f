// The frame store's columns, the text of its lines and the packet filter of the scans.
#include "ingest/frame_store.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "ingest/frame_bytes.h"

namespace orvex {

// Rounds the start up and the end down to 2 MiB boundaries, so only whole huge pages inside the
// range are advised: 6 MiB from 1 MiB gives 2 MiB to 6 MiB. A range holding no whole huge page
// advises nothing.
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

// Asks the kernel to fault the range's pages in writable ahead of the writes that fill them; the
// start is rounded down to its 4 KiB page because madvise takes a page-aligned address.
void populatePages(std::span<char> range) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(range.data()) & ~(kPage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(range.data() + range.size());
    if (range.empty() || end <= start) return;
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)range;
#endif
}

namespace {

// Upper-case only, the digits writeStandardLine writes, so a byte matches exactly the text a
// standard line shows for it.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Lets one comparator take a KeptLine or a bare slot number, since binary_search calls it with the
// two in either order.
template <typename K>
std::uint64_t slotOf(const K& k) {
    if constexpr (std::is_integral_v<K>) {
        return k;
    } else {
        return k.slot;
    }
}

// True only for exactly two upper-case digits: 0x3F matches "3F" but not "3f" or "3".
bool byteHasText(std::uint8_t byte, std::string_view text) {
    return text.size() == 2 && kHexDigits[byte >> 4] == text[0] &&
           kHexDigits[byte & 0x0F] == text[1];
}

// The kept FrameLine of a raw line: the line, " #", the frame time text.
std::string keptFrameLine(std::string_view raw, DateValue frameTime) {
    std::string line;
    line.reserve(raw.size() + kStoredSuffixWidth);
    line.append(raw).append(" #");
    // Grows the string by the 19 time characters after " #" so writeFrameTimeText can fill them in
    // place; a raw line of 100 characters gives 121.
    line.resize(raw.size() + kStoredSuffixWidth);
    writeFrameTimeText(frameTime, line.data() + raw.size() + 2);
    return line;
}

}  // namespace

FrameStore::FrameStore() : bytes_(std::make_shared<ByteColumn>()) {}

// Copies the byte column itself rather than sharing the pointer, so a copy's appends and edits do
// not reach the original.
FrameStore::FrameStore(const FrameStore& other)
    : bytes_(std::make_shared<ByteColumn>(*other.bytes_)),
      receiveMs_(other.receiveMs_),
      shifts_(other.shifts_),
      kept_(other.kept_),
      keptText_(other.keptText_) {}

// Copies into a temporary first, so a copy that throws leaves this store as it was.
FrameStore& FrameStore::operator=(const FrameStore& other) {
    if (this != &other) *this = FrameStore(other);
    return *this;
}

// kept_ is ascending by slot, as appendOther adds each kept line with the next frame number.
bool FrameStore::isKept(std::size_t i) const {
    return std::binary_search(kept_.begin(), kept_.end(), i,
                              [](const auto& a, const auto& b) { return slotOf(a) < slotOf(b); });
}

// Frame i must be kept: the entry found is used without a check.
const FrameStore::KeptLine& FrameStore::kept(std::size_t i) const {
    return *std::lower_bound(kept_.begin(), kept_.end(), i,
                             [](const KeptLine& k, std::size_t slot) { return k.slot < slot; });
}

// The first kept frame at or after i, or count() + 1 when none remains, so frames from i up to one
// before it are standard.
std::size_t FrameStore::nextOther(std::size_t i) const {
    const auto k =
        std::lower_bound(kept_.begin(), kept_.end(), i,
                         [](const KeptLine& k, std::size_t slot) { return k.slot < slot; });
    return k == kept_.end() ? count() + 1 : static_cast<std::size_t>(k->slot);
}

std::string_view FrameStore::keptLine(std::size_t i) const {
    const KeptLine& k = kept(i);
    return std::string_view(keptText_).substr(k.start, k.size);
}

// Frame numbers start at 1 and the receive column at 0; a standard frame's time is its receive
// time rounded to whole seconds plus its run's offset.
DateValue FrameStore::frameTime(std::size_t i) const {
    if (!isStandard(i)) return {kept(i).frameTime};
    DateValue t = unixMillisecondsToDate(receiveMs_[i - 1]);
    t.seconds += shifts_.at(i);
    return t;
}

FrameLineText FrameStore::line(std::size_t i) const {
    FrameLineText text;
    if (!isStandard(i)) {
        text.kept_ = true;
        text.text_ = keptLine(i);
        return text;
    }
    // Rebuilt on each call: the 157-character line, " #" and the 19-character frame time, 178
    // characters in all.
    writeStandardLine(frameBytes(i), receiveMs_[i - 1], text.buffer_.data());
    text.buffer_[kStandardLineWidth] = ' ';
    text.buffer_[kStandardLineWidth + 1] = '#';
    writeFrameTimeText(frameTime(i), text.buffer_.data() + kStandardLineWidth + 2);
    text.size_ = kStandardStoredWidth;
    return text;
}

TimeLabelText FrameStore::timeLabel(std::size_t i) const {
    TimeLabelText label;
    if (!isStandard(i)) {
        const std::string_view frameLine = keptLine(i);
        label.kept_ = true;
        // A kept line shorter than the label column leaves the text unset.
        if (frameLine.size() >= kTimeLabelColumn)
            label.text_ = frameLine.substr(kTimeLabelColumn - 1);
        return label;
    }
    writeFrameTimeText(frameTime(i), label.buffer_.data());
    label.size_ = kFrameTimeTextWidth;
    return label;
}

// Tries every byte value against both texts; a text that is not two upper-case hex digits matches
// none and leaves its byte field as constructed.
PacketCode packetCode(std::string_view type, std::string_view subtype) {
    PacketCode code{type, subtype};
    for (int byte = 0; byte < 256; ++byte) {
        if (byteHasText(static_cast<std::uint8_t>(byte), type)) code.typeByte = byte;
        if (byteHasText(static_cast<std::uint8_t>(byte), subtype)) code.subtypeByte = byte;
    }
    return code;
}

bool FrameStore::hasPacketType(std::size_t i, std::string_view type) const {
    if (!isStandard(i)) return orvex::hasPacketType(keptLine(i), type);
    // Byte 1 sits at columns 8-9 and byte 4 at 17-18 (columns 5+3i and 6+3i), the type and subtype
    // columns the text test reads for kept lines.
    return byteHasText(frameBytes(i).raw(1), type);
}

bool FrameStore::hasPacket(std::size_t i, std::string_view type, std::string_view subtype) const {
    if (!isStandard(i)) return orvex::hasPacket(keptLine(i), type, subtype);
    return byteHasText(frameBytes(i).raw(1), type) && byteHasText(frameBytes(i).raw(4), subtype);
}

void FrameStore::appendStandard(const StandardLine& line, DateValue frameTime) {
    // The offset is the frame time less the receive time rounded to seconds: receiveMs 1000500
    // gives 1000.5, rounded to even 1000, and a frame time of 4600 gives offset 3600.
    const DateValue received = unixSecondsToDate(static_cast<double>(line.receiveMs) / 1000);
    appendStandard(line, static_cast<std::int32_t>(frameTime.seconds - received.seconds));
}

void FrameStore::appendStandard(const StandardLine& line, std::int32_t offset) {
    // Extended before pushing, while count() + 1 is still the new frame's number.
    shifts_.extend(count() + 1, offset);
    bytes_->push_back(line.bytes);
    receiveMs_.push(line.receiveMs);
}

void FrameStore::appendStandard(std::span<const StandardLine> lines, std::int32_t offset) {
    if (lines.empty()) return;
    shifts_.extend(count() + 1, offset);
    // Column by column, each in a tight loop of its own, with room for all of them made first
    // (growing as push_back grows) so that the byte column cannot run ahead of the others.
    ByteColumn& bytes = *bytes_;
    // Reserves at least double the capacity so repeated batches grow geometrically; the receive
    // column is reserved to the same size.
    const std::size_t needed = count() + lines.size();
    if (bytes.capacity() < needed) {
        const std::size_t room = std::max(needed, 2 * bytes.capacity());
        bytes.reserve(room);
        receiveMs_.reserve(room);
    }
    for (const StandardLine& line : lines) bytes.push_back(line.bytes);
    receiveMs_.pushEach(lines.size(), [lines](std::size_t k) { return lines[k].receiveMs; });
}

void FrameStore::appendOther(std::string_view rawLine, DateValue frameTime) {
    const std::string frameLine = keptFrameLine(rawLine, frameTime);
    kept_.push_back({count() + 1, keptText_.size(), frameLine.size(), frameTime.seconds});
    keptText_.append(frameLine);
    // Bytes are parsed from the stored line, suffix included, which is why setFrameTime parses
    // them again after rewriting the time.
    bytes_->push_back(parseFrameBytes(frameLine));
    // Pushed as 0 without anchoring, so a kept line cannot set its block's base.
    receiveMs_.push(0, false);
}

void FrameStore::append(std::string_view rawLine, DateValue frameTime) {
    if (const std::optional<StandardLine> s = readStandardLine(rawLine)) {
        appendStandard(*s, frameTime);
    } else {
        appendOther(rawLine, frameTime);
    }
}

void FrameStore::setFrameTime(std::size_t i, DateValue frameTime) {
    if (isStandard(i)) {
        // Only frame i changes: its new offset is measured from the same rounded receive seconds
        // that frameTime() adds it to.
        const DateValue received = unixSecondsToDate(static_cast<double>(receiveMs_[i - 1]) / 1000);
        shifts_.set(i, static_cast<std::int32_t>(frameTime.seconds - received.seconds), count());
        return;
    }
    const auto k = static_cast<std::size_t>(&kept(i) - kept_.data());
    kept_[k].frameTime = frameTime.seconds;
    // The kept text carries the time, and a short line's bytes are read from it.
    const std::string_view kept = keptLine(i);
    char* text = keptText_.data() + (kept.data() - keptText_.data());
    // The time text is the last 19 characters of every kept line, as keptFrameLine wrote it, so it
    // is overwritten in place and the line's size stays the same.
    writeFrameTimeText(frameTime, text + kept.size() - kFrameTimeTextWidth);
    (*bytes_)[i - 1] = parseFrameBytes(keptLine(i));
}

void FrameStore::reserve(std::size_t frames) {
    try {
        bytes_->reserve(frames);
        receiveMs_.reserve(frames);
    } catch (const std::bad_alloc&) {
        // Only a guess made early: the store grows as it fills, and runs out where it must.
    }
}

std::size_t FrameStore::bytes() const {
    // A fixed share per frame for the byte and receive columns, plus the aside times, offset runs,
    // kept entries and kept text.
    return count() * kStandardFrameBytes + receiveMs_.asideBytes() + shifts_.bytes() +
           kept_.size() * sizeof(KeptLine) + keptText_.size();
}

namespace {

// firstColumn counts from 1; a line too short to hold the whole text never matches.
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

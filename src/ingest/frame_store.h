// The frame store: every stored FrameLine of the loaded log, in file order, numbered from 1.
// Kept as columns: each frame's 32 bytes, receive time and clock offset (the last two in fewer
// bytes, see frame_columns.h). A line of the standard form is written out again from its bytes
// and receive time when its text is asked for; any other line keeps its text (and its bytes are
// those its stored text gives).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ingest/frame_bytes.h"
#include "ingest/frame_columns.h"
#include "ingest/frame_line.h"

namespace orvex {

using ByteColumn = std::vector<FrameBytes>;

// Text made on demand: a view into the store for a kept line, or into its own buffer. Keep the
// object alive while the view is used (a view of a temporary does not compile).
template <std::size_t Capacity>
class StoredText {
  public:
    std::string_view view() const {
        return kept_ ? text_ : std::string_view(buffer_.data(), size_);
    }
    operator std::string_view() const& { return view(); }
    operator std::string_view() const&& = delete;
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return view().size(); }
    friend bool operator==(const StoredText& a, std::string_view b) { return a.view() == b; }

  private:
    friend class FrameStore;
    std::array<char, Capacity> buffer_{};
    std::size_t size_ = 0;
    bool kept_ = false;
    std::string_view text_;
};

using FrameLineText = StoredText<kStandardStoredWidth>;
using TimeLabelText = StoredText<kFrameTimeTextWidth>;

// The type and subtype texts a scan looks for, read once into the bytes they stand for (-1 where
// a text is not two upper-case hex digits, which no byte of a standard line can show).
struct PacketCode {
    std::string_view type;
    std::string_view subtype;
    int typeByte = -1;
    int subtypeByte = -1;
};
PacketCode packetCode(std::string_view type, std::string_view subtype);

class FrameStore {
  public:
    FrameStore();
    FrameStore(const FrameStore& other);
    FrameStore& operator=(const FrameStore& other);
    FrameStore(FrameStore&&) noexcept = default;
    FrameStore& operator=(FrameStore&&) noexcept = default;

    std::size_t count() const { return receiveMs_.size(); }
    bool empty() const { return count() == 0; }

    // FrameLine i, 1 <= i <= count(): raw line, " #", frame time text.
    FrameLineText line(std::size_t i) const;
    // The line from its character 160 on (the frame time text for a 157-character raw line).
    TimeLabelText timeLabel(std::size_t i) const;
    // The bytes of FrameLine i as parseFrameBytes reads them from its text.
    const FrameBytes& frameBytes(std::size_t i) const { return (*bytes_)[i - 1]; }
    DateValue frameTime(std::size_t i) const;
    // The same for frames read in ascending order, `run` starting at 0 and kept between the
    // calls of one walk: a long log's many clock offsets are then found without a search each.
    DateValue frameTime(std::size_t i, std::size_t& run) const {
        if (!isStandard(i)) return frameTime(i);
        DateValue t = unixMillisecondsToDate(receiveMs_[i - 1]);
        t.seconds += shifts_.at(i, run);
        return t;
    }
    // The 13 receive-time digits of a standard line (see isStandard) as a number.
    std::int64_t receiveMs(std::size_t i) const { return receiveMs_[i - 1]; }
    // The first line from i on that is not a standard line, or count() + 1.
    std::size_t nextOther(std::size_t i) const;
    // True when FrameLine i's raw line has the standard form (see frame_line.h).
    bool isStandard(std::size_t i) const { return kept_.empty() || !isKept(i); }
    // Columns 8-9 (and 17-18) of FrameLine i are exactly the given texts.
    bool hasPacketType(std::size_t i, std::string_view type) const;
    bool hasPacket(std::size_t i, std::string_view type, std::string_view subtype) const;
    // The same for a code read once; a scan over millions of frames asks this of every one.
    bool hasPacket(std::size_t i, const PacketCode& code) const {
        if (!isStandard(i)) return hasPacket(i, code.type, code.subtype);
        const FrameBytes& b = frameBytes(i);
        return b.raw(1) == code.typeByte && b.raw(4) == code.subtypeByte;
    }

    // The byte column, shared with the decoded table that reads values from it.
    std::shared_ptr<const ByteColumn> byteColumn() const { return bytes_; }

    // Appends a standard line with its frame time.
    void appendStandard(const StandardLine& line, DateValue frameTime);
    // The same, timed with a clock offset: its frame time is its receive time plus the offset.
    void appendStandard(const StandardLine& line, std::int32_t offset);
    // Standard lines all timed with one clock offset.
    void appendStandard(std::span<const StandardLine> lines, std::int32_t offset);
    // Appends any other raw line with its frame time.
    void appendOther(std::string_view rawLine, DateValue frameTime);
    // Appends a raw line of either form.
    void append(std::string_view rawLine, DateValue frameTime);
    // Sets the frame time of FrameLine i (a frame timed before its offset was known).
    void setFrameTime(std::size_t i, DateValue frameTime);
    // Room for this many frames.
    void reserve(std::size_t frames);
    // The reserved room of the columns a standard frame writes, for the frames from+1 to from+n
    // past the last: a load has their pages supplied before it gets there (see LineReader).
    std::array<std::span<char>, 2> roomAhead(std::size_t from, std::size_t n) {
        return {room(*bytes_, from, n), receiveMs_.roomAhead(from, n)};
    }
    // Bytes held, for the load's memory limit.
    std::size_t bytes() const;
    // What a standard line adds to them: its bytes, its receive time's difference from its
    // block's base, and a byte for its share of that base.
    static constexpr std::size_t kStandardFrameBytes =
        sizeof(FrameBytes) + sizeof(std::int32_t) + 1;

  private:
    bool isKept(std::size_t i) const;
    struct KeptLine {
        std::uint64_t slot;   // 1-based
        std::uint64_t start;  // in keptText_
        std::uint64_t size;
        std::int64_t frameTime;
    };
    const KeptLine& kept(std::size_t i) const;
    std::string_view keptLine(std::size_t i) const;

    std::shared_ptr<ByteColumn> bytes_;
    ReceiveColumn receiveMs_;  // standard lines; 0 for the others
    // Frame time minus receive time of a standard line (the clock offset it was timed with).
    ShiftRuns shifts_;
    std::vector<KeptLine> kept_;  // other lines, ascending slots
    std::string keptText_;        // their FrameLines
};

// Asks for huge pages over a large buffer (Linux); a hint without effect elsewhere.
void adviseHugePages(void* start, std::size_t size);

// Has the system supply the pages of the range now, zero-filled as a first write would find
// them (Linux 5.14 on; elsewhere, and for a range not mapped, nothing happens): a thread that
// waits for its caller most of the time takes the page faults of memory the caller will write.
void populatePages(std::span<char> range);

// True when columns 8-9 and 17-18 of the line are exactly the given texts.
bool hasPacketType(std::string_view line, std::string_view type);
bool hasPacket(std::string_view line, std::string_view type, std::string_view subtype);

inline constexpr std::size_t kTimeLabelColumn = 160;

}  // namespace orvex

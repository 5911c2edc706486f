// The series of a decoded parameter written straight into arrays of their final size.
#include "number_series.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <exception>
#include <new>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decode/catalogue.h"
#include "decode/packet_decoder.h"
#include "session/session.h"

namespace orvex::python {
namespace {

template <typename T>
Buffer<T> buffer(std::size_t n) {
    Buffer<T> b{std::unique_ptr<T[]>(new T[std::max<std::size_t>(n, 1)]), n};
    adviseHugePages(b.data.get(), n * sizeof(T));
    return b;
}

// The rows of one packet kind in [first, last): one byte a row, sixteen compared at once.
std::size_t countRows(const DecodedTable& table, PacketKind kind, std::size_t first,
                      std::size_t last) {
    const std::int8_t* kinds = table.kindColumn() + (first - 1);
    const std::size_t rows = last > first ? last - first : 0;
    const auto code = static_cast<std::int8_t>(kind);
    std::size_t n = 0, at = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(code);
    for (; at + 16 <= rows; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds + at));
        const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        n += static_cast<std::size_t>(std::popcount(same));
    }
#endif
    for (; at < rows; ++at) n += kinds[at] == code ? 1 : 0;
    return n;
}

// Calls found(row) for each row of one packet kind in [first, last), in order. Sixteen kind
// bytes are compared at once, so the rows of the other packets, most of a log, cost next to
// nothing and no branch is taken on each of them.
template <typename Found>
void forRowsOf(const DecodedTable& table, PacketKind kind, std::size_t first, std::size_t last,
               Found found) {
    const std::int8_t* kinds = table.kindColumn() + (first - 1);
    const std::size_t rows = last > first ? last - first : 0;
    const auto code = static_cast<std::int8_t>(kind);
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(code);
    for (; at + 16 <= rows; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds + at));
        auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        for (; same != 0; same &= same - 1) {
            found(first + at + static_cast<std::size_t>(std::countr_zero(same)));
        }
    }
#endif
    for (; at < rows; ++at) {
        if (kinds[at] == code) found(first + at);
    }
}

// Writes the packet's rows in [first, last) from position at on.
void fillRows(const Session& session, PacketKind kind, std::size_t first, std::size_t last,
              std::size_t at, PacketRows& p) {
    forRowsOf(session.table, kind, first, last,
              [&](std::size_t row) { p.slots.data[at++] = static_cast<std::uint32_t>(row); });
}

// The frame times of the rows [first, last) of the list, in milliseconds from 1970.
void fillTimes(const FrameStore& frames, const std::uint32_t* slots, std::size_t first,
               std::size_t last, std::int64_t* timesMs) {
    std::size_t run = 0;
    for (std::size_t k = first; k < last; ++k) {
        timesMs[k] = frames.frameTime(slots[k], run).seconds * 1000;
    }
}

// Converts the values of the rows [first, last) of the list; false when a row holds no value,
// or a value of another kind than wanted.
bool fillValues(const Session& session, const ParameterRow& r, const std::uint32_t* slots,
                std::size_t first, std::size_t last, NumberSeries& s) {
    const Value::Type wanted = s.whole ? Value::Type::Whole : Value::Type::Real;
    // A packet's frames lie apart in the byte column: each is fetched some of them ahead.
    constexpr std::size_t kAhead = 16;
    for (std::size_t k = first; k < last; ++k) {
        if (k + kAhead < last) __builtin_prefetch(&session.frames.frameBytes(slots[k + kAhead]));
        const Value v = session.table.valueInRow(slots[k], r);
        if (v.type() != wanted) return false;
        if (s.whole) {
            s.wholes.data[k] = v.asWhole();
        } else {
            s.reals.data[k] = v.asReal();
        }
    }
    return true;
}

// Runs part(0) on a helper thread and part(1) here, when the log is long enough to gain.
template <typename Part>
void inTwo(bool split, Part part) {
    if (!split) {
        part(0), part(1);
        return;
    }
    std::exception_ptr failure;
    std::thread helper([&] {
        try {
            part(1);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    try {
        part(0);
    } catch (...) {
        helper.join();
        throw;
    }
    helper.join();
    if (failure) std::rethrow_exception(failure);
}

// Whether work over this many items gains from a second thread: a scan of a log's rows from a
// million on, the values of a packet's rows (each a fetch from afar) from an eighth of that.
bool splits(std::size_t items, std::size_t from) {
    return items > from && std::thread::hardware_concurrency() >= 2;
}
constexpr std::size_t kSplitRows = 1 << 20;
constexpr std::size_t kSplitValues = 1 << 17;

}  // namespace

const PacketRows& PacketRowCache::rowsOf(const Session& session, PacketKind kind,
                                         const Counted& counted, const Filled& filled) {
    auto known = std::find_if(packets.begin(), packets.end(),
                              [&](const auto& p) { return p.first == kind; });
    if (known != packets.end() && known->second.revision == session.revision) return known->second;
    const DecodedTable& table = session.table;
    const std::size_t end = table.rowCount() + 1;
    const std::size_t bounds[3] = {1, 1 + (end - 1) / 2, end};
    std::size_t counts[2] = {0, 0};
    inTwo(splits(end, kSplitRows),
          [&](int h) { counts[h] = countRows(table, kind, bounds[h], bounds[h + 1]); });
    PacketRows rows;
    rows.revision = session.revision;
    rows.slots = buffer<std::uint32_t>(counts[0] + counts[1]);
    if (counted) counted(counts[0] + counts[1]);
    inTwo(splits(end, kSplitRows), [&](int h) {
        const std::size_t at = h == 0 ? 0 : counts[0];
        fillRows(session, kind, bounds[h], bounds[h + 1], at, rows);
        if (filled) filled(rows, at, at + counts[h]);
    });
    if (known == packets.end()) known = packets.insert(packets.end(), {kind, PacketRows{}});
    known->second = std::move(rows);
    return known->second;
}

namespace {

// Room for a series of at most n values, of the kind of the first one before the stop row.
NumberSeries prepared(const Session& session, const ParameterRow& r, PacketKind kind,
                      std::size_t stop, std::size_t n) {
    NumberSeries s;
    const std::size_t end = std::min(session.table.rowCount() + 1, stop);
    std::size_t first = 1;
    while (first < end && session.table.kind(first) != kind) ++first;
    s.whole = first < end && session.table.valueInRow(first, r).type() == Value::Type::Whole;
    s.slots = buffer<std::uint32_t>(n);
    s.timesMs = buffer<std::int64_t>(n);
    if (s.whole) s.wholes = buffer<std::int64_t>(n);
    if (!s.whole) s.reals = buffer<double>(n);
    return s;
}

}  // namespace

bool numberSeriesOf(const Session& session, ParameterIndex index, PacketRowCache& cache,
                    NumberSeries& into) {
    const ParameterEntry* entry = findParameter(index);
    const ParameterRow* r = parameterRow(index);
    if (entry == nullptr || r == nullptr) return false;
    const std::size_t stop = session.table.stopRow(index);
    NumberSeries s;
    std::atomic<bool> ok = true;
    // Positions [first, last) of the packet's rows: those before the stop row copied and
    // converted. The first series of a packet does it as each thread has found its rows.
    auto take = [&](const PacketRows& rows, std::size_t first, std::size_t last) {
        const std::uint32_t* slots = rows.slots.data.get();
        last = static_cast<std::size_t>(
            std::lower_bound(slots + first, slots + last, stop,
                             [](std::uint32_t slot, std::size_t s) { return slot < s; }) -
            slots);
        if (last <= first) return;
        std::copy(slots + first, slots + last, s.slots.data.get() + first);
        fillTimes(session.frames, slots, first, last, s.timesMs.data.get());
        if (!fillValues(session, *r, slots, first, last, s)) ok = false;
    };
    bool taken = false;
    const PacketRows& rows = cache.rowsOf(
        session, entry->kind,
        [&](std::size_t n) { s = prepared(session, *r, entry->kind, stop, n), taken = true; },
        take);
    const std::uint32_t* slots = rows.slots.data.get();
    const auto n = static_cast<std::size_t>(
        std::lower_bound(slots, slots + rows.slots.size, stop,
                         [](std::uint32_t slot, std::size_t s) { return slot < s; }) -
        slots);
    if (!taken) {
        s = prepared(session, *r, entry->kind, stop, n);
        const std::size_t bounds[3] = {0, n / 2, n};
        inTwo(splits(n, kSplitValues), [&](int h) { take(rows, bounds[h], bounds[h + 1]); });
    }
    if (!ok) return false;
    s.slots.size = s.timesMs.size = n;
    (s.whole ? s.wholes.size : s.reals.size) = n;
    into = std::move(s);
    return true;
}

}  // namespace orvex::python

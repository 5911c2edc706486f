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

// Writes the rows of the packet in [first, last) from position at on; false when a row holds no
// value, or a value of another kind than wanted.
bool fill(const Session& session, const ParameterRow& r, PacketKind kind, std::size_t first,
          std::size_t last, std::size_t at, NumberSeries& s) {
    const DecodedTable& table = session.table;
    const FrameStore& frames = session.frames;
    const Value::Type wanted = s.whole ? Value::Type::Whole : Value::Type::Real;
    // A packet's frames lie apart in the byte column: each is fetched some of them ahead.
    constexpr int kAhead = 16;
    std::size_t ahead = first;
    auto fetchNext = [&] {
        for (; ahead < last; ++ahead) {
            if (table.kind(ahead) != kind) continue;
            __builtin_prefetch(&frames.frameBytes(ahead++));
            return;
        }
    };
    for (int k = 0; k < kAhead; ++k) fetchNext();
    for (std::size_t row = first; row < last; ++row) {
        if (table.kind(row) != kind) continue;
        fetchNext();
        const Value v = table.valueInRow(row, r);
        if (v.type() != wanted) return false;
        s.slots.data[at] = static_cast<std::uint32_t>(row);
        s.timesMs.data[at] = frames.frameTime(row).seconds * 1000;
        if (s.whole) {
            s.wholes.data[at] = v.asWhole();
        } else {
            s.reals.data[at] = v.asReal();
        }
        ++at;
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

}  // namespace

bool numberSeriesOf(const Session& session, ParameterIndex index, NumberSeries& into) {
    constexpr std::size_t kSplitRows = 1 << 20;
    const ParameterEntry* entry = findParameter(index);
    const ParameterRow* r = parameterRow(index);
    if (entry == nullptr || r == nullptr) return false;
    const DecodedTable& table = session.table;
    const std::size_t end = std::min(table.rowCount() + 1, table.stopRow(index));
    const std::size_t middle = 1 + (end > 1 ? (end - 1) / 2 : 0);
    const bool split = end > kSplitRows && std::thread::hardware_concurrency() >= 2;
    const std::size_t bounds[3] = {1, middle, std::max(end, middle)};
    std::size_t counts[2] = {0, 0};
    inTwo(split,
          [&](int h) { counts[h] = countRows(table, entry->kind, bounds[h], bounds[h + 1]); });
    const std::size_t n = counts[0] + counts[1];
    NumberSeries s;
    std::size_t first = 1;  // the first value tells the kind of all
    while (first < end && table.kind(first) != entry->kind) ++first;
    s.whole = first < end && table.valueInRow(first, *r).type() == Value::Type::Whole;
    s.slots = buffer<std::uint32_t>(n);
    s.timesMs = buffer<std::int64_t>(n);
    if (s.whole) s.wholes = buffer<std::int64_t>(n);
    if (!s.whole) s.reals = buffer<double>(n);
    std::atomic<bool> ok = true;
    inTwo(split, [&](int h) {
        if (!fill(session, *r, entry->kind, bounds[h], bounds[h + 1], h == 0 ? 0 : counts[0], s))
            ok = false;
    });
    if (!ok) return false;
    into = std::move(s);
    return true;
}

}  // namespace orvex::python

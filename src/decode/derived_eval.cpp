// Derived parameters evaluated in one pass over the new rows: a frame that carries inputs
// updates their latest values, then each parameter it concerns is evaluated from its compiled
// expression, in an order that puts every parameter after the derived ones it reads. Parameters
// that do not read one another form separate lanes, each with its own pass, which a long extend
// runs on two threads.
#include "decode/derived_eval.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <numeric>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decode/packet_decoder.h"

namespace orvex {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Where an input parameter's samples come from, and its last two of them.
struct alignas(64) Source {
    ParameterIndex index = 0;
    const DerivedSeries* series = nullptr;  // a derived input's series; null for a decoded one
    const ParameterRow* row = nullptr;      // a decoded input's row
    int samples = 0;
    double value = 0, previous = 0;
    std::int64_t time = 0, previousTime = 0;

    void take(double v, std::int64_t t) {
        previous = value, previousTime = time;
        value = v, time = t;
        ++samples;
    }
};

bool numberOf(const Value& v, double& into) {
    if (v.type() == Value::Type::Whole) {
        into = static_cast<double>(v.asWhole());
        return true;
    }
    if (v.type() == Value::Type::Real) {
        into = v.asReal();
        return true;
    }
    return false;
}

std::size_t kindSlot(PacketKind kind) {
    return static_cast<std::uint8_t>(static_cast<std::int16_t>(kind));
}

}  // namespace

struct alignas(64) DerivedEvaluator::Parameter {
    const DerivedDefinition* definition = nullptr;
    std::unique_ptr<DerivedExpression> expression;
    std::vector<Source> sources;
    std::vector<std::size_t> sourceOf;  // by expression input
    // The later parameters that read this one: (their position, their source).
    std::vector<std::pair<Parameter*, Source*>> readers;
    DerivedSeries series;
    std::array<bool, 256>
        kinds{};             // the packet kinds that carry an input, through derived ones too
    bool carried = false;    // the frame being evaluated carries one of its inputs
    bool evaluated = false;  // result holds the evaluation of the expression's inputs now set
    double result = 0;

    // A sample at row from the inputs' latest values, if they make one; its value, or NaN.
    double sample(std::size_t row, std::int64_t time);
    void restart() {
        for (Source& s : sources) s = Source{s.index, s.series, s.row};
        series = {};
        carried = false;
        evaluated = false;
    }
};

double DerivedEvaluator::Parameter::sample(std::size_t row, std::int64_t time) {
    const std::vector<DerivedInput>& inputs = expression->inputs();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Source& s = sources[sourceOf[i]];
        if (s.samples < (inputs[i].rate ? 2 : 1)) return NAN;
        if (static_cast<double>(time - s.time) > definition->maxAge) return NAN;
        if (inputs[i].rate && s.time == s.previousTime) {  // a change within one second has no rate
            ++series.domainErrors;
            return NAN;
        }
    }
    bool same = evaluated;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Source& s = sources[sourceOf[i]];
        const double v = inputs[i].rate
                             ? (s.value - s.previous) / static_cast<double>(s.time - s.previousTime)
                             : s.value;
        double& input = expression->input(i);
        same = same && std::bit_cast<std::uint64_t>(input) == std::bit_cast<std::uint64_t>(v);
        input = v;
    }
    // The functions an expression can call keep no state, so the same inputs give the result of
    // the last evaluation again: telemetry often repeats its values for many frames.
    if (!same) result = expression->evaluate(), evaluated = true;
    if (!std::isfinite(result)) {
        ++series.domainErrors;
        return NAN;
    }
    series.rows.push_back(row);
    series.values.push_back(result);
    return result;
}

// Parameters evaluated together in one pass, with the decoded inputs each packet kind carries.
struct alignas(64) DerivedEvaluator::Lane {
    // A decoded input of a parameter: the parameter and the source that holds the input.
    using SourceRef = std::pair<Parameter*, Source*>;
    std::vector<std::size_t> members;  // positions, in evaluation order
    std::vector<Parameter*> order;     // the members in that order
    std::array<std::vector<SourceRef>, 256> byKind{};
    std::vector<std::int8_t> codes;  // the packet kinds with inputs
    std::size_t weight = 0;          // inputs to evaluate, to balance the lanes

    void add(std::size_t position, Parameter& p) {
        members.push_back(position);
        weight += p.sources.size();
        for (std::size_t k = 0; k < p.sources.size(); ++k) {
            if (p.sources[k].series != nullptr) continue;
            if (const PacketFamily* family = decoderFor(p.sources[k].index)) {
                std::vector<SourceRef>& carried = byKind[kindSlot(family->kind)];
                if (carried.empty()) codes.push_back(static_cast<std::int8_t>(family->kind));
                carried.push_back({&p, &p.sources[k]});
            }
        }
    }
    void extend(const FrameStore& frames, const DecodedTable& table, std::size_t from,
                std::size_t to);
    // The rows in [first, last) of a packet kind that carries one of the lane's inputs.
    void collect(const DecodedTable& table, std::size_t first, std::size_t last,
                 std::vector<std::size_t>& rows) const;
    void evaluateRow(const FrameStore& frames, const DecodedTable& table, std::size_t row);
};

void DerivedEvaluator::Lane::collect(const DecodedTable& table, std::size_t first, std::size_t last,
                                     std::vector<std::size_t>& rows) const {
    rows.clear();
    const std::int8_t* kinds = table.kindColumn() + (first - 1);
    const std::size_t n = last - first;
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; at + 16 <= n; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds + at));
        unsigned mask = 0;
        for (const std::int8_t code : codes) {
            mask |= static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(code))));
        }
        for (; mask != 0; mask &= mask - 1) {
            rows.push_back(first + at + static_cast<std::size_t>(std::countr_zero(mask)));
        }
    }
#endif
    for (; at < n; ++at) {
        if (!byKind[static_cast<std::uint8_t>(kinds[at])].empty()) rows.push_back(first + at);
    }
}

void DerivedEvaluator::Lane::evaluateRow(const FrameStore& frames, const DecodedTable& table,
                                         std::size_t row) {
    std::int64_t time = 0;
    bool timed = false;
    const FrameBytes& bytes = frames.frameBytes(row);
    for (const auto& [p, source] : byKind[kindSlot(table.kind(row))]) {
        Source& s = *source;
        double v = 0;
        // The row's own conversion of the frame's bytes: what table.value gives, without
        // looking the parameter up again at every frame.
        if (row >= table.stopRow(s.index) || !numberOf(s.row->convert(bytes), v)) continue;
        if (!timed) time = frames.frameTime(row).seconds, timed = true;
        s.take(v, time);
        p->carried = true;
    }
    if (!timed) return;
    // In evaluation order: a parameter's sample reaches the later ones that read it.
    for (Parameter* p : order) {
        if (!p->carried) continue;
        p->carried = false;
        const double v = p->sample(row, time);
        if (std::isnan(v)) continue;
        for (const auto& [reader, source] : p->readers) {
            source->take(v, time);
            reader->carried = true;
        }
    }
}

void DerivedEvaluator::Lane::extend(const FrameStore& frames, const DecodedTable& table,
                                    std::size_t from, std::size_t to) {
    // One pass over the new rows for all the lane's parameters, so that a frame's bytes and time
    // are read once however many parameters use them. The rows that carry inputs are found a
    // stretch at a time; their frames lie apart in the byte column, so each is fetched a few
    // such frames ahead of its turn.
    constexpr std::size_t kStretch = 4096, kAhead = 8;
    std::vector<std::size_t> rows;
    rows.reserve(kStretch);
    for (std::size_t first = from; first <= to; first += kStretch) {
        collect(table, first, std::min(first + kStretch, to + 1), rows);
        for (std::size_t j = 0; j < std::min(kAhead, rows.size()); ++j) {
            __builtin_prefetch(&frames.frameBytes(rows[j]));
        }
        for (std::size_t j = 0; j < rows.size(); ++j) {
            if (j + kAhead < rows.size()) __builtin_prefetch(&frames.frameBytes(rows[j + kAhead]));
            evaluateRow(frames, table, rows[j]);
        }
    }
}

DerivedEvaluator::DerivedEvaluator(std::vector<DerivedDefinition> definitions, DerivedTuning tuning)
    : definitions_(std::move(definitions)), tuning_(tuning) {
    // Components of the reading relation, by union of each parameter with those it reads.
    std::vector<std::size_t> component(definitions_.size());
    std::iota(component.begin(), component.end(), std::size_t{0});
    auto root = [&](std::size_t q) {
        while (component[q] != q) q = component[q] = component[component[q]];
        return q;
    };
    for (const DerivedDefinition& d : definitions_) {
        auto p = std::make_unique<Parameter>();
        const std::size_t position = parameters_.size();
        p->definition = &d;
        std::string problem;
        p->expression = DerivedExpression::compile(d.expression, problem);
        for (const DerivedInput& in : p->expression->inputs()) {
            auto same = [&](const Source& s) { return s.index == in.index; };
            auto it = std::find_if(p->sources.begin(), p->sources.end(), same);
            if (it == p->sources.end()) {
                Source s;
                s.index = in.index;
                if (isDerivedIndex(in.index)) s.series = &series(in.index);
                if (!isDerivedIndex(in.index)) s.row = parameterRow(in.index);
                p->sources.push_back(s);
                it = p->sources.end() - 1;
            }
            p->sourceOf.push_back(static_cast<std::size_t>(it - p->sources.begin()));
        }
        for (std::size_t k = 0; k < p->sources.size(); ++k) {
            if (p->sources[k].series == nullptr) {
                const PacketFamily* family = decoderFor(p->sources[k].index);
                if (family != nullptr) p->kinds[kindSlot(family->kind)] = true;
                continue;
            }
            for (std::size_t q = 0; q < position; ++q) {
                Parameter& read = *parameters_[q];
                if (read.definition->index != p->sources[k].index) continue;
                read.readers.emplace_back(p.get(), &p->sources[k]);
                component[root(position)] = root(q);
                for (std::size_t kind = 0; kind < 256; ++kind) p->kinds[kind] |= read.kinds[kind];
            }
        }
        parameters_.push_back(std::move(p));
    }
    for (std::size_t q = 0; q < component.size(); ++q) component[q] = root(q);
    assignLanes(component);
}

void DerivedEvaluator::assignLanes(const std::vector<std::size_t>& componentOf) {
    // Whole components to the lighter of two lanes, heaviest first: one lane when there is only
    // one component, so a chain of parameters stays on one thread.
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> groupOf(parameters_.size(), kNone);
    for (std::size_t q = 0; q < parameters_.size(); ++q) {
        std::size_t& g = groupOf[componentOf[q]];
        if (g == kNone) g = groups.size(), groups.emplace_back();
        groups[g].push_back(q);
    }
    auto weight = [&](const std::vector<std::size_t>& g) {
        std::size_t w = 0;
        for (const std::size_t q : g) w += parameters_[q]->sources.size();
        return w;
    };
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const auto& a, const auto& b) { return weight(a) > weight(b); });
    for (const std::vector<std::size_t>& g : groups) {
        if (lanes_.size() < 2) lanes_.push_back(std::make_unique<Lane>());
        Lane& lane = **std::min_element(lanes_.begin(), lanes_.end(),
                                        [](auto& a, auto& b) { return a->weight < b->weight; });
        for (const std::size_t q : g) lane.add(q, *parameters_[q]);
    }
    // Each lane evaluates its members in the order of the definitions.
    for (const auto& lane : lanes_) {
        std::sort(lane->members.begin(), lane->members.end());
        for (const std::size_t q : lane->members) lane->order.push_back(parameters_[q].get());
    }
}

DerivedEvaluator::~DerivedEvaluator() = default;
DerivedEvaluator::DerivedEvaluator(DerivedEvaluator&&) noexcept = default;
DerivedEvaluator& DerivedEvaluator::operator=(DerivedEvaluator&&) noexcept = default;

namespace {

// Room for n more values: reserved at once, a series of millions of samples is neither copied
// as it grows nor faulted in a small page at a time. Only a guess: without room it grows as
// usual.
template <typename T>
void makeRoom(std::vector<T>& values, std::size_t n) {
    try {
        values.reserve(values.size() + n);
        adviseHugePages(values.data(), values.capacity() * sizeof(T));
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

void DerivedEvaluator::reserve(const DecodedTable& table, std::size_t from, std::size_t to) {
    std::array<std::size_t, 256> rows{};  // by packet kind, of the kinds that carry inputs
    std::vector<std::int8_t> codes;
    for (const auto& lane : lanes_)
        codes.insert(codes.end(), lane->codes.begin(), lane->codes.end());
    const std::int8_t* kinds = table.kindColumn() + (from - 1);
    const std::size_t n = to + 1 - from;
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; at + 16 <= n; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds + at));
        for (const std::int8_t code : codes) {
            const auto same = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(code))));
            rows[static_cast<std::uint8_t>(code)] += static_cast<std::size_t>(std::popcount(same));
        }
    }
#endif
    for (; at < n; ++at) ++rows[static_cast<std::uint8_t>(kinds[at])];
    for (const auto& p : parameters_) {
        std::size_t carrying = 0;  // at most a sample a carrying row
        for (std::size_t kind = 0; kind < 256; ++kind) carrying += p->kinds[kind] ? rows[kind] : 0;
        makeRoom(p->series.rows, carrying);
        makeRoom(p->series.values, carrying);
    }
}

void DerivedEvaluator::extend(const FrameStore& frames, const DecodedTable& table) {
    const std::size_t to = table.rowCount();
    if (to < rowsDone_) restart();
    const std::size_t from = rowsDone_ + 1;
    if (to + 1 - from >= tuning_.reserveRows) reserve(table, from, to);
    if (lanes_.size() == 2 && to + 1 - from >= tuning_.parallelRows &&
        std::thread::hardware_concurrency() >= 2) {
        std::exception_ptr failure;
        std::thread helper([&] {
            try {
                lanes_[1]->extend(frames, table, from, to);
            } catch (...) {
                failure = std::current_exception();
            }
        });
        try {
            lanes_[0]->extend(frames, table, from, to);
        } catch (...) {
            helper.join();
            throw;
        }
        helper.join();
        if (failure) std::rethrow_exception(failure);
    } else {
        for (const auto& lane : lanes_) lane->extend(frames, table, from, to);
    }
    rowsDone_ = to;
}

void DerivedEvaluator::restart() {
    for (const auto& p : parameters_) p->restart();
    rowsDone_ = 0;
}

const DerivedDefinition* DerivedEvaluator::find(ParameterIndex index) const {
    for (const DerivedDefinition& d : definitions_) {
        if (d.index == index) return &d;
    }
    return nullptr;
}

const DerivedSeries& DerivedEvaluator::series(ParameterIndex index) const {
    static const DerivedSeries none;
    for (const auto& p : parameters_) {
        if (p->definition->index == index) return p->series;
    }
    return none;
}

std::size_t latestDecodedRow(const DecodedTable& table, ParameterIndex index, std::size_t row) {
    for (std::size_t r = std::min(row, table.rowCount()); r >= 1; --r) {
        if (table.hasValue(r, index)) return r;
    }
    return 0;
}

namespace {

// The latest sample of a series at or before row (its position + 1), or 0.
std::size_t latestSeriesSample(const DerivedSeries& s, std::size_t row) {
    return static_cast<std::size_t>(std::upper_bound(s.rows.begin(), s.rows.end(), row) -
                                    s.rows.begin());
}

}  // namespace

std::vector<DerivedInputSample> DerivedEvaluator::inputsAt(const FrameStore& frames,
                                                           const DecodedTable& table,
                                                           ParameterIndex index,
                                                           std::size_t row) const {
    std::vector<DerivedInputSample> samples;
    const DerivedDefinition* d = find(index);
    if (d == nullptr) return samples;
    for (const DerivedInput& in : d->inputs) {
        DerivedInputSample s{in};
        double v[2] = {0, 0};
        std::size_t rows[2] = {0, 0};
        for (int k = 0; k < (in.rate ? 2 : 1); ++k) {
            const std::size_t before = k == 0 ? row : rows[0] - 1;
            if (k == 1 && rows[0] <= 1) break;
            if (isDerivedIndex(in.index)) {
                const DerivedSeries& ds = series(in.index);
                const std::size_t at = latestSeriesSample(ds, before);
                if (at == 0) break;
                rows[k] = ds.rows[at - 1], v[k] = ds.values[at - 1];
            } else {
                rows[k] = latestDecodedRow(table, in.index, before);
                if (rows[k] == 0 || !numberOf(table.value(rows[k], in.index), v[k])) break;
            }
        }
        s.row = rows[0], s.previousRow = rows[1];
        s.has = rows[0] != 0 && (!in.rate || rows[1] != 0);
        s.value = v[0];
        if (in.rate && s.has) {
            const auto dt = frames.frameTime(rows[0]).seconds - frames.frameTime(rows[1]).seconds;
            s.value = dt != 0 ? (v[0] - v[1]) / static_cast<double>(dt) : 0;
            s.has = dt != 0;
        }
        samples.push_back(s);
    }
    return samples;
}

}  // namespace orvex

// Derived parameters evaluated a parameter at a time over the new rows: one pass gathers, per
// frame that carries an input, each input's latest value into columns, and muparser evaluates
// the columns in bulk.
#include "decode/derived_eval.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "decode/packet_decoder.h"

namespace orvex {
namespace {

// Where an input parameter's samples come from, and its last two of them.
struct Source {
    ParameterIndex index = 0;
    const DerivedSeries* series = nullptr;  // a derived input's series; null for a decoded one
    std::size_t cursor = 0;                 // the next sample of series to take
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

constexpr std::size_t kKinds = 256;
std::size_t kindSlot(PacketKind kind) {
    return static_cast<std::uint8_t>(static_cast<std::int16_t>(kind));
}

}  // namespace

struct DerivedEvaluator::Parameter {
    const DerivedDefinition* definition = nullptr;
    std::unique_ptr<DerivedExpression> expression;
    std::vector<Source> sources;
    std::vector<std::size_t> sourceOf;                           // by expression input
    std::array<std::vector<std::size_t>, kKinds> decodedByKind;  // sources a packet kind carries
    std::vector<std::size_t> derivedSources;
    DerivedSeries series;
    std::vector<std::size_t> pending;  // rows whose inputs are in the columns
    std::vector<double> results;

    void run(const FrameStore& frames, const DecodedTable& table, std::size_t from, std::size_t to);
    bool takeDecoded(const DecodedTable& table, std::size_t row, std::int64_t& time,
                     const FrameStore& frames);
    void sample(std::size_t row, std::int64_t time);
    void flush();
    void restart() {
        for (Source& s : sources) s = Source{s.index, s.series};
        series = {};
        pending.clear();
    }
};

void DerivedEvaluator::Parameter::run(const FrameStore& frames, const DecodedTable& table,
                                      std::size_t from, std::size_t to) {
    for (std::size_t row = from; row <= to; ++row) {
        std::int64_t time = std::numeric_limits<std::int64_t>::min();
        bool carried = !decodedByKind[kindSlot(table.kind(row))].empty() &&
                       takeDecoded(table, row, time, frames);
        for (const std::size_t k : derivedSources) {
            Source& s = sources[k];
            if (s.cursor >= s.series->rows.size() || s.series->rows[s.cursor] != row) continue;
            if (!carried && time == std::numeric_limits<std::int64_t>::min()) {
                time = frames.frameTime(row).seconds;
            }
            s.take(s.series->values[s.cursor++], time);
            carried = true;
        }
        if (carried) sample(row, time);
    }
    flush();
}

bool DerivedEvaluator::Parameter::takeDecoded(const DecodedTable& table, std::size_t row,
                                              std::int64_t& time, const FrameStore& frames) {
    bool carried = false;
    for (const std::size_t k : decodedByKind[kindSlot(table.kind(row))]) {
        Source& s = sources[k];
        double v = 0;
        if (row >= table.stopRow(s.index) || !numberOf(table.value(row, s.index), v)) continue;
        if (!carried) time = frames.frameTime(row).seconds;
        s.take(v, time);
        carried = true;
    }
    return carried;
}

void DerivedEvaluator::Parameter::sample(std::size_t row, std::int64_t time) {
    const std::size_t n = pending.size();
    const std::vector<DerivedInput>& inputs = expression->inputs();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Source& s = sources[sourceOf[i]];
        if (s.samples < (inputs[i].rate ? 2 : 1)) return;
        if (static_cast<double>(time - s.time) > definition->maxAge) return;
        double v = s.value;
        if (inputs[i].rate) {
            if (s.time == s.previousTime) {  // a change within one second has no rate
                ++series.domainErrors;
                return;
            }
            v = (s.value - s.previous) / static_cast<double>(s.time - s.previousTime);
        }
        expression->column(i)[n] = v;
    }
    pending.push_back(row);
    if (pending.size() == DerivedExpression::kBulk) flush();
}

void DerivedEvaluator::Parameter::flush() {
    expression->evaluate(pending.size(), results.data());
    for (std::size_t j = 0; j < pending.size(); ++j) {
        if (!std::isfinite(results[j])) {
            ++series.domainErrors;
            continue;
        }
        series.rows.push_back(pending[j]);
        series.values.push_back(results[j]);
    }
    pending.clear();
}

DerivedEvaluator::DerivedEvaluator(std::vector<DerivedDefinition> definitions)
    : definitions_(std::move(definitions)) {
    for (const DerivedDefinition& d : definitions_) {
        auto p = std::make_unique<Parameter>();
        p->definition = &d;
        std::string problem;
        p->expression = DerivedExpression::compile(d.expression, problem);
        p->results.resize(DerivedExpression::kBulk);
        p->pending.reserve(DerivedExpression::kBulk);
        for (const DerivedInput& in : p->expression->inputs()) {
            auto same = [&](const Source& s) { return s.index == in.index; };
            auto it = std::find_if(p->sources.begin(), p->sources.end(), same);
            if (it == p->sources.end()) {
                Source s;
                s.index = in.index;
                if (isDerivedIndex(in.index)) s.series = &series(in.index);
                p->sources.push_back(s);
                it = p->sources.end() - 1;
            }
            p->sourceOf.push_back(static_cast<std::size_t>(it - p->sources.begin()));
        }
        for (std::size_t k = 0; k < p->sources.size(); ++k) {
            if (p->sources[k].series != nullptr) {
                p->derivedSources.push_back(k);
            } else if (const PacketFamily* family = decoderFor(p->sources[k].index)) {
                p->decodedByKind[kindSlot(family->kind)].push_back(k);
            }
        }
        parameters_.push_back(std::move(p));
    }
}

DerivedEvaluator::~DerivedEvaluator() = default;
DerivedEvaluator::DerivedEvaluator(DerivedEvaluator&&) noexcept = default;
DerivedEvaluator& DerivedEvaluator::operator=(DerivedEvaluator&&) noexcept = default;

void DerivedEvaluator::extend(const FrameStore& frames, const DecodedTable& table) {
    const std::size_t to = table.rowCount();
    if (to < rowsDone_) restart();
    for (const auto& p : parameters_) p->run(frames, table, rowsDone_ + 1, to);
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

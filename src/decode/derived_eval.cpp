// Derived parameters evaluated in one pass over the new rows: a frame that carries inputs
// updates their latest values, then each parameter it concerns is evaluated from its compiled
// expression, in an order that puts every parameter after the derived ones it reads.
#include "decode/derived_eval.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "decode/packet_decoder.h"

namespace orvex {
namespace {

// Where an input parameter's samples come from, and its last two of them.
struct Source {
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

struct DerivedEvaluator::Parameter {
    const DerivedDefinition* definition = nullptr;
    std::unique_ptr<DerivedExpression> expression;
    std::vector<Source> sources;
    std::vector<std::size_t> sourceOf;  // by expression input
    // The later parameters that read this one: (their position, their source).
    std::vector<std::pair<std::size_t, std::size_t>> readers;
    DerivedSeries series;
    bool carried = false;  // the frame being evaluated carries one of its inputs

    // A sample at row from the inputs' latest values, if they make one; its value, or NaN.
    double sample(std::size_t row, std::int64_t time);
    void restart() {
        for (Source& s : sources) s = Source{s.index, s.series, s.row};
        series = {};
        carried = false;
    }
};

double DerivedEvaluator::Parameter::sample(std::size_t row, std::int64_t time) {
    const std::vector<DerivedInput>& inputs = expression->inputs();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Source& s = sources[sourceOf[i]];
        if (s.samples < (inputs[i].rate ? 2 : 1)) return NAN;
        if (static_cast<double>(time - s.time) > definition->maxAge) return NAN;
        double v = s.value;
        if (inputs[i].rate) {
            if (s.time == s.previousTime) {  // a change within one second has no rate
                ++series.domainErrors;
                return NAN;
            }
            v = (s.value - s.previous) / static_cast<double>(s.time - s.previousTime);
        }
        expression->input(i) = v;
    }
    const double v = expression->evaluate();
    if (!std::isfinite(v)) {
        ++series.domainErrors;
        return NAN;
    }
    series.rows.push_back(row);
    series.values.push_back(v);
    return v;
}

DerivedEvaluator::DerivedEvaluator(std::vector<DerivedDefinition> definitions)
    : definitions_(std::move(definitions)) {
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
            const ParameterIndex index = p->sources[k].index;
            if (p->sources[k].series != nullptr) {
                for (std::size_t q = 0; q < position; ++q) {
                    if (parameters_[q]->definition->index == index) {
                        parameters_[q]->readers.emplace_back(position, k);
                    }
                }
            } else if (const PacketFamily* family = decoderFor(index)) {
                byKind_[kindSlot(family->kind)].push_back({position, k});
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
    // One pass over the new rows for all parameters, so that a frame's bytes and time are read
    // once however many parameters use them.
    for (std::size_t row = rowsDone_ + 1; row <= to; ++row) {
        const std::vector<SourceRef>& carried = byKind_[kindSlot(table.kind(row))];
        if (carried.empty()) continue;
        std::int64_t time = 0;
        bool timed = false;
        for (const auto& [position, k] : carried) {
            Source& s = parameters_[position]->sources[k];
            double v = 0;
            // The row's own conversion of the frame's bytes: what table.value gives, without
            // looking the parameter up again at every frame.
            if (row >= table.stopRow(s.index) ||
                !numberOf(s.row->convert(frames.frameBytes(row)), v)) {
                continue;
            }
            if (!timed) time = frames.frameTime(row).seconds, timed = true;
            s.take(v, time);
            parameters_[position]->carried = true;
        }
        if (!timed) continue;
        // In evaluation order: a parameter's sample reaches the later ones that read it.
        for (const auto& p : parameters_) {
            if (!p->carried) continue;
            p->carried = false;
            const double v = p->sample(row, time);
            if (std::isnan(v)) continue;
            for (const auto& [position, k] : p->readers) {
                parameters_[position]->sources[k].take(v, time);
                parameters_[position]->carried = true;
            }
        }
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

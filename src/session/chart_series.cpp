// Chart refresh from the series lists.
#include "session/chart_series.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "decode/packet_decoder.h"
#include "decode/value.h"
#include "session/session.h"

namespace orvex {
namespace {
constexpr std::size_t kAutomaticAxisLimit = 100;
constexpr std::size_t kHourMinuteColumn = 12;
constexpr std::size_t kHourMinuteWidth = 5;
}  // namespace

std::string chartTitle(const ParameterEntry& entry) {
    std::string title(entry.caption);
    if (!entry.unit.empty()) title.append(" [").append(entry.unit).append("]");
    return title;
}

int categoriesPerLabel(std::size_t rows) {
    return static_cast<int>(std::nearbyint(static_cast<double>(rows) / 20.0));
}

namespace {

ChartModel emptyChart(std::size_t rows) {
    ChartModel chart;
    chart.automaticAxis = rows <= kAutomaticAxisLimit;
    chart.categoriesPerLabel = chart.automaticAxis ? 1 : categoriesPerLabel(rows);
    chart.values.reserve(rows);
    return chart;
}

// hh:mm of a series line that starts with a full time label.
std::string hourMinute(std::string_view line) {
    if (line.size() < kHourMinuteColumn) return {};
    return std::string(line.substr(kHourMinuteColumn - 1, kHourMinuteWidth));
}

// hh:mm of a frame time, as its time text writes it.
std::string hourMinute(DateValue time) {
    constexpr std::int64_t kDay = 86400;
    const auto second = static_cast<int>(((time.seconds % kDay) + kDay) % kDay);
    const int hour = second / 3600;
    const int minute = second / 60 % 60;
    return {static_cast<char>('0' + hour / 10), static_cast<char>('0' + hour % 10), ':',
            static_cast<char>('0' + minute / 10), static_cast<char>('0' + minute % 10)};
}

// The chart label of series line r: from its frame's time where its line is a standard one (no
// text is made then), otherwise from its time label or, when that is short, the line itself.
std::string seriesLineLabel(const Session& session, std::size_t r) {
    const LineList& lines = session.model.seriesLines;
    if (r >= lines.size()) return {};
    const std::size_t slot = lines.slot(r);
    if (session.frames.isStandard(slot)) return hourMinute(session.frames.frameTime(slot));
    const TimeLabelText label = session.frames.timeLabel(slot);
    if (label.view().size() >= kHourMinuteColumn + kHourMinuteWidth - 1) {
        return hourMinute(label.view());
    }
    return hourMinute(lineText(session, lines, r));
}

// The same for the row in a slot of a series of index that no list holds.
std::string slotLabel(const Session& session, std::size_t slot, ParameterIndex index) {
    if (session.frames.isStandard(slot)) return hourMinute(session.frames.frameTime(slot));
    const TimeLabelText label = session.frames.timeLabel(slot);
    if (label.view().size() >= kHourMinuteColumn + kHourMinuteWidth - 1) {
        return hourMinute(label.view());
    }
    const ParameterEntry* entry = findParameter(index);
    return hourMinute(seriesLine(label.view(),
                                 session.table.valueText(slot, index, session.decimalSeparator),
                                 entry != nullptr ? entry->unit : std::string_view{}));
}

// The chart reads each value back from its text. Writing and reading a real's text is by far the
// dearest step, and a series repeats few distinct values (a 12-bit reading has 4096), so each
// real's number is made once per chart.
class ChartNumbers {
  public:
    explicit ChartNumbers(char decimalSeparator) : separator_(decimalSeparator) {}

    double operator()(const Value& v) {
        switch (v.type()) {
            case Value::Type::Whole:  // digits read back exactly as the conversion rounds
                return static_cast<double>(v.asWhole());
            case Value::Type::Real: {
                const auto [at, added] =
                    reals_.try_emplace(std::bit_cast<std::uint64_t>(v.asReal()));
                if (added) at->second = readValueNumber(v.valueText(separator_), separator_);
                return at->second;
            }
            default:
                return readValueNumber(v.valueText(separator_), separator_);
        }
    }

  private:
    char separator_;
    std::unordered_map<std::uint64_t, double> reals_;
};

}  // namespace

namespace {

// The chart's points and labels of a series list, in one walk over its rows: each row's value
// converted by its parameter's own conversion (the list holds rows of its packet only), the
// bytes of rows a little ahead asked for early, and a standard frame's label made from its time,
// the same text as its predecessor's while both fall in the same minute.
class ChartWalk {
  public:
    explicit ChartWalk(const Session& session)
        : session_(session),
          list_(session.model.seriesValues),
          row_(parameterRow(list_.index())),
          family_(decoderFor(list_.index())),
          number_(session.decimalSeparator) {}

    void addRow(ChartModel& chart, std::size_t r) {
        const std::size_t slot = list_.slot(r);
        if (r + kAhead < list_.size()) {
            __builtin_prefetch(&session_.frames.frameBytes(list_.slot(r + kAhead)));
        }
        const DecodedTable& table = session_.table;
        chart.values.push_back(
            number_(row_ != nullptr && family_ != nullptr && table.kind(slot) == family_->kind
                        ? table.valueInRow(slot, *row_)
                        : table.value(slot, list_.index())));
        if (!session_.frames.isStandard(slot)) {
            chart.labels.push_back(seriesLineLabel(session_, r));
            minute_ = kNoMinute;
            return;
        }
        const DateValue time = session_.frames.frameTime(slot, run_);
        const std::int64_t minute = time.seconds >= 0 ? time.seconds / 60 : kNoMinute;
        if (minute == kNoMinute || minute != minute_ || chart.labels.empty()) {
            chart.labels.push_back(hourMinute(time));
            minute_ = minute;
        } else {
            chart.labels.repeatLast();
        }
    }

  private:
    static constexpr std::size_t kAhead = 16;
    static constexpr std::int64_t kNoMinute = -1;

    const Session& session_;
    const LineList& list_;
    const ParameterRow* row_;
    const PacketFamily* family_;
    ChartNumbers number_;
    std::size_t run_ = 0;  // where the walk's frame times are found (see FrameStore::frameTime)
    std::int64_t minute_ = kNoMinute;
};

}  // namespace

ChartModel buildChart(const Session& session) {
    const std::size_t rows = session.model.seriesValues.size();
    ChartModel chart = emptyChart(rows);
    ChartWalk walk(session);
    for (std::size_t r = 0; r < rows; ++r) walk.addRow(chart, r);
    return chart;
}

void extendChart(const Session& session, ChartModel& chart, std::size_t slot,
                 ParameterIndex index) {
    ChartNumbers number(session.decimalSeparator);
    chart.values.push_back(number(session.table.value(slot, index)));
    chart.labels.push_back(slotLabel(session, slot, index));
    const std::size_t rows = chart.values.size();
    chart.automaticAxis = rows <= kAutomaticAxisLimit;
    chart.categoriesPerLabel = chart.automaticAxis ? 1 : categoriesPerLabel(rows);
}

void refreshChart(Session& session, ParameterIndex index) {
    const ParameterEntry* entry = findParameter(index);
    if (entry == nullptr) return;
    WindowModel& m = session.model;
    m.chartTitle = chartTitle(*entry);
    m.chart = buildChart(session);
    m.chart.index = index;
}

}  // namespace orvex

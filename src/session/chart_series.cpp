// Chart refresh from the series lists.
#include "session/chart_series.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>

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
    chart.labels.reserve(rows);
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

ChartModel buildChart(const Session& session) {
    const LineList& values = session.model.seriesValues;
    const std::size_t rows = values.size();
    ChartModel chart = emptyChart(rows);
    ChartNumbers number(session.decimalSeparator);
    for (std::size_t r = 0; r < rows; ++r) {
        chart.values.push_back(number(session.table.value(values.slot(r), values.index())));
        chart.labels.push_back(seriesLineLabel(session, r));
    }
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

// Wide and long CSV of plotted samples.
#include "session/plot_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "decode/catalogue.h"
#include "decode/value.h"
#include "ingest/display_text.h"

namespace orvex {
namespace {

// Wraps the field in double quotes only when it holds a comma, quote or newline, doubling each
// quote inside, so `a"b` becomes `"a""b"` while `abc` is returned unchanged.
std::string quoted(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// A catalogue entry's caption and unit win over the column's own texts; with neither, the header
// is just the index, e.g. "(#42)". The whole header is quoted once, so a comma in a caption cannot
// split the column.
std::string header(const PlotColumn& column) {
    const ParameterEntry* entry = findParameter(column.index);
    std::string text;
    if (entry != nullptr) {
        text = displayText(entry->caption);
        if (!entry->unit.empty()) text += " [" + displayText(entry->unit) + "]";
        text += ' ';
    } else if (!column.caption.empty()) {
        text = column.caption;
        if (!column.unit.empty()) text += " [" + column.unit + "]";
        text += ' ';
    }
    return quoted(text + "(#" + std::to_string(column.index) + ")");
}

}  // namespace

std::string shortestReal(double v) {
    // NaN and infinities have no to_chars round-trip form worth using, so they go to formatReal
    // with '.' as separator.
    if (!std::isfinite(v)) return formatReal(v, '.');
    char text[32];
    // Without a format argument to_chars gives the shortest text that parses back to the same
    // double; 32 chars covers any such double, and the error branch falls back to formatReal.
    const auto [end, error] = std::to_chars(std::begin(text), std::end(text), v);
    return error == std::errc() ? std::string(text, end) : formatReal(v, '.');
}

std::string isoTimeText(double seconds) {
    // Civil date from days since 1970 (proleptic Gregorian), valid for every representable day.
    const auto total = static_cast<long long>(std::floor(seconds));
    long long days = total / 86400;
    long long rest = total % 86400;
    // Integer division truncates toward zero, so a time before 1970 leaves a negative remainder.
    // For -1 s: days 0, rest -1 becomes rest 86399, days -1, printed as 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    // Splits the shifted day count into 400-year eras of 146097 days; the subtraction makes the
    // division floor for negative counts.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    // The year is counted from March, so mp 10 and 11 are January and February, which belong to
    // the next calendar year (hence the +1 below).
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", year, month, day,
                  rest / 3600, rest / 60 % 60, rest % 60);
    return text;
}

void writeWideCsv(std::ostream& out, std::span<const PlotColumn> columns, double from, double to) {
    out << "time";
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::vector<double> times;
    for (const PlotColumn& c : columns) {
        out << ',' << header(c);
        ranges.push_back(samplesWithin(*c.samples, from, to));
        times.insert(times.end(), c.samples->times.begin() + ranges.back().first,
                     c.samples->times.begin() + ranges.back().second);
    }
    out << '\n';
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    for (double t : times) {
        out << isoTimeText(t);
        for (std::size_t k = 0; k < columns.size(); ++k) {
            out << ',';
            const Samples& s = *columns[k].samples;
            // A reference, so each column's cursor advances across rows instead of restarting;
            // with times sorted, each column is walked once for the whole table.
            auto& [next, last] = ranges[k];
            std::size_t found = last;
            while (next < last && s.times[next] <= t) found = next++;
            if (found != last && s.times[found] == t) out << shortestReal(s.values[found]);
        }
        out << '\n';
    }
}

void writeLongCsv(std::ostream& out, std::span<const PlotColumn> columns, double from, double to) {
    struct Row {
        double time;
        std::size_t column;
        std::size_t sample;
    };
    std::vector<Row> rows;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const auto [first, last] = samplesWithin(*columns[k].samples, from, to);
        for (std::size_t i = first; i < last; ++i)
            rows.push_back({columns[k].samples->times[i], k, i});
    }
    // Stable sort keeps column order and then sample order among equal times, so simultaneous
    // samples appear in the order of the columns.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.time < b.time; });
    out << "time,index,value\n";
    for (const Row& r : rows) {
        out << isoTimeText(r.time) << ',' << columns[r.column].index << ','
            << shortestReal(columns[r.column].samples->values[r.sample]) << '\n';
    }
}

}  // namespace orvex

// CSV of the plotted parameters over a time range, for spreadsheets (wide: one row per frame
// time, one column per parameter) and for databases (long: time, index, value per sample).
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "session/plot_data.h"

namespace orvex {

struct PlotColumn {
    ParameterIndex index = 0;
    const Samples* samples = nullptr;
    // Texts of a parameter the catalogue does not hold (a derived one), UTF-8 as its file has
    // them; a catalogue parameter takes its own.
    std::string caption;
    std::string unit;
};

// The shortest text that reads back as the same double ("0.218", not "0.217999999999998"):
// these files are read by programs, which should get the value the decoder computed.
std::string shortestReal(double v);

// Seconds since 1970 as "YYYY-MM-DD hh:mm:ss" (UTC).
std::string isoTimeText(double seconds);

// Header "time" then "caption [unit] (#index)" per column; a row per distinct sample time within
// [from, to]; a parameter without a sample at that time leaves its cell empty, and of several
// samples at the same second the last one counts.
void writeWideCsv(std::ostream& out, std::span<const PlotColumn> columns, double from, double to);
// Header "time,index,value"; a row per sample within [from, to], in time order.
void writeLongCsv(std::ostream& out, std::span<const PlotColumn> columns, double from, double to);

}  // namespace orvex

// The commands of orvex-decode, each over a loaded session.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace orvex {
struct Session;
}

namespace orvex::cli {

struct Options {
    std::string command;
    std::vector<std::string> operands;  // LOG first
    char decimalSeparator = '.';
    bool semicolon = false;
    std::string sets;  // csv: comma-separated export sets
};

// The parameter indices as ranges: "33-38, 41-43, ...".
std::string parameterIndexRanges();
// index, caption, unit, page and packet (type/subtype) of every parameter, tab-separated.
int printParameters(std::ostream& out);
int printFrames(const Session& session, std::ostream& out);
int printTimeFrames(const Session& session, std::ostream& out);
int printSeries(Session& session, const std::string& index, std::ostream& out, std::ostream& err);
int printCurrent(const Session& session, std::ostream& out);
int printBeacons(const Session& session, std::ostream& out);
int printTable(const Session& session, char separator, std::ostream& out);
int writeCsv(Session& session, const Options& options, std::ostream& out, std::ostream& err);

// A CSV cell, enclosed in double quotes when it holds the separator, a quote or a line break.
std::string csvCell(const std::string& text, char separator);

}  // namespace orvex::cli

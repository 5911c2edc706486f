// The commands of orvex-decode, each over a loaded session.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace orvex {
struct Session;
struct LoadResult;
}  // namespace orvex

namespace orvex::cli {

struct Options {
    std::string command;
    std::vector<std::string> operands;  // LOG first
    char decimalSeparator = '.';
    bool semicolon = false;
    std::string sets;             // csv: comma-separated export sets
    std::string limitsFile;       // limits: the user's limits file, or empty
    bool recursive = false;       // a folder's sub-folders too
    bool keepDuplicates = false;  // keep the frames two logs hold both
    std::string output;           // csv: the prefix of the files' paths, or empty
    bool follow = false;          // frames, timeframes, series, beacons: follow the growing log
    std::string derivedFile;      // derived parameters: their file, or empty
};

// index, caption, unit, page and packet (type/subtype) of every parameter, tab-separated; the
// session's derived parameters after them with their expression.
int printParameters(const Session& session, std::ostream& out);
// Reads options.derivedFile into the session when given; its problems are warnings on err.
// False (with the reason on err) when the file cannot be read at all.
bool useDerivedForCommand(Session& session, const Options& options, std::ostream& err);
// Warns once per derived parameter whose result was no finite number at some frames.
void reportDerivedDomain(const Session& session, std::ostream& err);
// Reports a load on err: the reason it failed (false), or its warnings (true).
bool reportLoad(const LoadResult& result, std::ostream& err);

// The series command's INDEX as a number; false with the message on err when no parameter,
// nor the beacons (1) or time frames (2), nor a derived parameter of the session, has it.
bool seriesIndex(const std::string& index, int& value, std::ostream& err,
                 const Session* session = nullptr);
// Loads the operands of a command into the session (see loadLogs: one log as the window's Open
// does it, several logs or a folder as one archive) and reports on err: the reason when they
// cannot be loaded (false), otherwise their warnings, naming file and line (true).
bool loadLogsForCommand(Session& session, const std::vector<std::string>& logs,
                        const Options& options, std::ostream& err);

int printFrames(const Session& session, std::ostream& out);
int printTimeFrames(const Session& session, std::ostream& out);
int printSeries(Session& session, const std::string& index, std::ostream& out, std::ostream& err);
int printCurrent(const Session& session, std::ostream& out);
int printBeacons(const Session& session, std::ostream& out);
int printTable(const Session& session, char separator, std::ostream& out);
int writeCsv(Session& session, const Options& options, std::ostream& out, std::ostream& err);

// Loads each log in turn and prints its excursions beyond the limits as TSV; kOutOfLimits when
// there are any.
int printLimitExcursions(const std::vector<std::string>& logs, const Options& options,
                         std::ostream& out, std::ostream& err);
// The frame inspector's text for one parameter in one frame; row is a slot or "last".
int printExplanation(const Session& session, const std::string& index, const std::string& row,
                     std::ostream& out, std::ostream& err);

// A CSV cell, enclosed in double quotes when it holds the separator, a quote or a line break.
std::string csvCell(const std::string& text, char separator);

}  // namespace orvex::cli

// Argument parsing and loading for orvex-decode. CLI11 reads the command line; the messages of a
// command line that does not parse are this tool's own, so scripts that match them keep working.
#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <string_view>

#include "cli/commands.h"
#include "cli/follow_command.h"
#include "session/csv_dialog_model.h"
#include "session/open_log.h"
#include "session/session.h"

namespace orvex::cli {
namespace {

// One row of the command table. needsLog sends the operands into the log list; needsIndex and
// needsRow each claim one trailing operand off that list's end. needsRow defaults to false, so
// only a row that names it, explain, takes a ROW.
struct Command {
    const char* name;
    const char* operands;  // for the message of a wrong operand count
    bool needsLog;
    bool needsIndex;
    bool needsRow = false;
};

// describe makes one CLI11 subcommand per row and findCommand looks rows up by name, so a command
// added here is parsed and found at once. parameters is the one row without LOG, and explain the
// one with ROW.
constexpr Command kCommands[] = {
    {"frames", "LOG", true, false},      {"timeframes", "LOG", true, false},
    {"series", "LOG INDEX", true, true}, {"current", "LOG", true, false},
    {"beacons", "LOG", true, false},     {"table", "LOG", true, false},
    {"csv", "LOG", true, false},         {"parameters", "no operand", false, false},
    {"limits", "LOG...", true, false},   {"explain", "LOG INDEX ROW", true, true, true},
};

// Both problemOf and run use this prefix: run refuses to answer --help when the problem starts
// with it.
constexpr std::string_view kUnknownOption = "unknown option ";

// What CLI11 fills in.
struct Parsed {
    // The fields CLI11 writes into directly; run adds the rest (separator character, derived and
    // limits files, operands) after the checks.
    Options options;
    // Stays "." unless given; problemOf accepts only "." or ",", so run can safely take its first
    // character.
    std::string separator = ".";
    std::string index;
    std::string row;
    std::vector<std::string> logs;  // with INDEX and ROW until they are taken off the end
    std::string limitsFile;
    std::string derivedFile;
    // These four are set in run from CLI11's option counts, not by CLI11 itself, so an option
    // given an empty value is told apart from one never given: --sets "" sets setsGiven with sets
    // empty, which problemOf reports.
    bool derivedGiven = false;
    bool setsGiven = false;
    bool limitsGiven = false;
    bool outputGiven = false;
    // run honours it only when no --help was among the options, and before problemOf runs, so
    // --version beside a command still just prints the version.
    bool version = false;
};

// Builds the parser; extras are allowed so that the messages can be made here.
void describe(CLI::App& app, Parsed& p) {
    // Unmatched arguments go to remaining() rather than throwing, which lets problemOf word every
    // message itself.
    app.allow_extras();
    app.set_help_flag();  // --help is answered before parsing
    // With TakeLast a repeated option keeps its last value instead of failing the parse; the same
    // holds for --sets, --limits, --derived and --output.
    app.add_option("--decimal-separator", p.separator)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--semicolon", p.options.semicolon);
    app.add_option("--sets", p.options.sets)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--version", p.version);
    app.add_flag("--follow", p.options.follow);
    app.add_option("--limits", p.limitsFile)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--derived", p.derivedFile)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--recursive", p.options.recursive);
    app.add_flag("--keep-duplicates", p.options.keepDuplicates);
    app.add_option("--output", p.options.output)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Each subcommand also keeps extras, and fallthrough hands options it does not know to the
    // parent app, so "frames a.log --recursive" works as well as "--recursive frames a.log".
    for (const Command& c : kCommands) {
        CLI::App* sub = app.add_subcommand(c.name);
        sub->allow_extras();
        sub->fallthrough();
        // Every command takes several logs; INDEX and ROW are the last operands.
        if (c.needsLog) sub->add_option("LOG", p.logs);
    }
}

// A linear search that gives nullptr for an unknown name; its callers dereference the result only
// for a name CLI11 took from this same table.
const Command* findCommand(const std::string& name) {
    for (const Command& c : kCommands) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

// Several logs, or a folder: loaded as one archive.
bool isArchive(const std::vector<std::string>& logs) {
    // The error_code overload makes a missing or unreadable path count as "not a folder" instead
    // of throwing.
    std::error_code ec;
    // Example: {"a.log"} naming a file is false, {"passes"} naming a folder is true,
    // {"a.log","b.log"} is true, and an empty list is false.
    return logs.size() > 1 || (logs.size() == 1 && std::filesystem::is_directory(logs[0], ec));
}

// The first left-over argument that looks like an option, or empty.
std::string unknownOption(const std::vector<std::string>& extras) {
    // Only arguments of more than two characters that start with "--" count, so "--" itself and
    // "-" for standard input are never reported here.
    for (const std::string& a : extras) {
        if (a.starts_with("--") && a.size() > 2) return a;
    }
    return {};
}

// The problem of a parsed command line, or empty when it forms a command. operands are the
// arguments after "--", which fill the command's LOG and INDEX however they look.
std::string problemOf(CLI::App& app, Parsed& p, const std::vector<std::string>& operands) {
    // Checked before anything else, so a bad separator is reported even when the command is also
    // wrong.
    if (p.separator != "." && p.separator != ",") return "--decimal-separator takes . or ,";
    // The leftovers of the top level and of the chosen command are pooled, since fallthrough may
    // leave an argument at either level.
    std::vector<std::string> extras = app.remaining();
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    if (!chosen.empty()) {
        const std::vector<std::string> own = chosen.front()->remaining();
        extras.insert(extras.end(), own.begin(), own.end());
    }
    // An unknown option outranks every other problem, which is also what keeps --help from
    // answering such a line.
    if (const std::string option = unknownOption(extras); !option.empty()) {
        return std::string(kUnknownOption) + option;
    }
    // Without a subcommand, the first leftover is taken for a misspelt command name.
    if (chosen.empty()) {
        return extras.empty() ? "no command given" : "unknown command " + extras.front();
    }
    p.options.command = chosen.front()->get_name();
    const Command& command = *findCommand(p.options.command);
    // Operands after "--" count as logs for commands that take LOG; for parameters they become
    // extras, so "parameters -- x" fails the count check below.
    for (const std::string& operand : operands) {
        (command.needsLog ? p.logs : extras).push_back(operand);
    }
    // Example: explain needs 1 + 1 + 1 = 3 operands at least, series 2, frames 1.
    const std::size_t trailing = (command.needsIndex ? 1 : 0) + (command.needsRow ? 1 : 0);
    // Example: "series a.log" leaves logs at size 1, under 2, giving "series takes LOG INDEX".
    if (!extras.empty() || (command.needsLog && p.logs.size() < 1 + trailing)) {
        return p.options.command + " takes " + command.operands;
    }
    // An empty operand names no file and no index; taking it for one reads past the operands.
    if (std::any_of(p.logs.begin(), p.logs.end(), [](const std::string& o) { return o.empty(); })) {
        return p.options.command + " takes " + command.operands + ", none of them empty";
    }
    // ROW comes off first because it is last. Example: "explain a.log b.log 33 last" gives row
    // "last", index "33" and logs {a.log, b.log}.
    if (command.needsRow) p.row = p.logs.back(), p.logs.pop_back();
    if (command.needsIndex) p.index = p.logs.back(), p.logs.pop_back();
    // Each option is tied to its commands: --semicolon to table and csv, --sets and --output to
    // csv, --limits to limits. The archive options need a LOG, and --follow needs a followable
    // command without them.
    const bool table = p.options.command == "table" || p.options.command == "csv";
    const bool archiveOption = p.options.recursive || p.options.keepDuplicates;
    if ((p.options.semicolon && !table) || (p.setsGiven && p.options.command != "csv") ||
        (p.limitsGiven && p.options.command != "limits") ||
        (p.outputGiven && p.options.command != "csv") || (archiveOption && !command.needsLog) ||
        (p.options.follow && (!canFollow(p.options.command) || archiveOption))) {
        return "option not valid for " + p.options.command;
    }
    // Following reads one growing file, so two logs or one folder are refused.
    if (p.options.follow && isArchive(p.logs)) {
        return "--follow takes one LOG, not several logs or a folder";
    }
    // Given-but-empty values are reported with the form the option expects.
    if (p.setsGiven && p.options.sets.empty()) return "--sets takes a list such as adcs2,eps2,eps3";
    if (p.outputGiven && p.options.output.empty()) return "--output takes a PREFIX";
    if (p.limitsGiven && p.limitsFile.empty()) return "--limits takes a FILE";
    if (p.derivedGiven && p.derivedFile.empty()) return "--derived takes a FILE";
    // Without a single LOG there is no "beside LOG" to write to, so an archive's CSV needs a
    // prefix.
    if (p.options.command == "csv" && !p.outputGiven && isArchive(p.logs)) {
        return "csv of several logs or a folder needs --output PREFIX";
    }
    return {};
}

// The problem of an argument list CLI11 could not take apart (an option without its value).
std::string parseFailure(const CLI::ParseError& e) {
    // The option is found by its name in CLI11's message text; any other failure keeps CLI11's own
    // wording.
    const std::string what = e.what();
    if (what.find("--decimal-separator") != std::string::npos) {
        return "--decimal-separator takes . or ,";
    }
    if (what.find("--limits") != std::string::npos) return "--limits takes a FILE";
    if (what.find("--derived") != std::string::npos) return "--derived takes a FILE";
    if (what.find("--output") != std::string::npos) return "--output takes a PREFIX";
    if (what.find("--sets") != std::string::npos) {
        return "--sets takes a list such as adcs2,eps2,eps3";
    }
    return what;
}

// The command line taken apart before CLI11 sees it. "--" ends the options: what follows is LOG
// and INDEX even when it starts with "-", so those operands never reach CLI11 as options.
struct Arguments {
    std::vector<std::string> reversed;  // the options part, last first as CLI11 takes it
    std::vector<std::string> operands;  // after "--"
    bool help = false;                  // --help or -h among the options
};

// Everything after the first "--" becomes operands untouched. Before it, --help and -h are pulled
// out, since set_help_flag() removed CLI11's own, and the rest is stored in reverse order.
Arguments splitArguments(const std::vector<std::string>& args) {
    Arguments split;
    // Only the first "--" splits; a later "--" is kept as an operand.
    const auto end = std::find(args.begin(), args.end(), std::string("--"));
    if (end != args.end()) split.operands.assign(end + 1, args.end());
    for (auto a = std::make_reverse_iterator(end); a != args.rend(); ++a) {
        if (*a == "--help" || *a == "-h") {
            split.help = true;
        } else {
            split.reversed.push_back(*a);
        }
    }
    return split;
}

// Of the lists and texts a load builds beside the table, the one a command prints.
Session::Listed listedFor(const std::string& command) {
    // Only the one list the command prints is asked for; example: "current" sets currentValues
    // alone and the other two stay false.
    return Session::Listed{.currentValues = command == "current",
                           .beaconLines = command == "beacons",
                           .timeFrameLines = command == "timeframes"};
}

// Reached only after problemOf accepted the line and run handled parameters, limits and --follow,
// so the final fallthrough serves csv alone. operands[1] and operands[2] are INDEX and ROW as run
// places them.
int dispatch(Session& session, const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& c = o.command;
    if (c == "frames") return printFrames(session, out);
    if (c == "timeframes") return printTimeFrames(session, out);
    if (c == "series") return printSeries(session, o.operands[1], out, err);
    if (c == "current") return printCurrent(session, out);
    if (c == "beacons") return printBeacons(session, out);
    if (c == "table") return printTable(session, o.semicolon ? ';' : ',', out);
    if (c == "explain") return printExplanation(session, o.operands[1], o.operands[2], out, err);
    return writeCsv(session, o, out, err);
}

}  // namespace

// Used both for --help, on standard output with status 0, and after a usage error, on standard
// error with kUsage.
std::string usage() {
    return "Usage: orvex-decode [--decimal-separator . | ,] COMMAND LOG [ARGS]\n"
           "\n"
           "Decodes an ORVEX-1 telemetry log as the desktop program's File > Open does.\n"
           "LOG may be a file, a FIFO, or - for standard input; it is read once.\n"
           "Every command takes several LOGs or a folder (its *.log files) in place of LOG:\n"
           "they are read as one log, their lines merged by receive time, and a frame\n"
           "another log holds with a receive time at most 10 s away is dropped.\n"
           "\n"
           "Commands:\n"
           "  frames LOG            every stored frame line with its frame time\n"
           "  timeframes LOG        the clock-reference (time-frame) list\n"
           "  series LOG INDEX      every value of one parameter with its time\n"
           "  current LOG           index, TAB and current value of all 136 parameters\n"
           "  beacons LOG           the beacon texts\n"
           "  table LOG [--semicolon]\n"
           "                        the whole decoded-value table as CSV\n"
           "  csv LOG [--semicolon] [--sets adcs2,eps2,eps3] [--output PREFIX]\n"
           "                        write the CSV export files beside LOG, or as\n"
           "                        PREFIX_adcs_2.csv ... (needed for several logs)\n"
           "  parameters            index, caption, unit, page and packet of every parameter\n"
           "  limits LOG... [--limits FILE]\n"
           "                        the excursions beyond the limits of each LOG (a folder:\n"
           "                        of its logs as one) as TSV: index, caption,\n"
           "                        state, from, to, worst, frames; FILE overrides the\n"
           "                        shipped limits entry by entry\n"
           "  explain LOG INDEX ROW the bytes and arithmetic behind one value; ROW is the\n"
           "                        frame's 1-based slot (see frames) or last\n"
           "\n"
           "Options:\n"
           "  --decimal-separator C decimal separator of value texts, . (default) or ,\n"
           "  --recursive           a folder's sub-folders' logs too\n"
           "  --keep-duplicates     keep the frames two logs hold both\n"
           "  --derived FILE        parameters computed from others by formulas (indices\n"
           "                        1000-1999), taken by every command like the others\n"
           "  --follow              frames, timeframes, series, beacons: print what LOG holds,\n"
           "                        then each line it gains while it is written, until\n"
           "                        interrupted (status 0) or LOG is deleted (status 2)\n"
           "  --help                show this help\n"
           "  --version             show the version\n"
           "\n"
           "Exit status: 0 ok, 1 usage error, 2 log not loadable, 3 a scan stopped on an\n"
           "error, 4 output not writable, 5 limits: some value is out of limits.\n"
           "Warnings go to standard error.\n";
}

std::string versionText() {
    return std::string("orvex-decode ") + ORVEX_VERSION + "\n";
}

// The steps run in order: split, parse, record which options were given, version, problem, help,
// usage error. Then parameters and limits take their own paths, the operands are assembled,
// --follow branches off, and only then are the logs loaded and the command dispatched.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        Teardown teardown) {
    const Arguments a = splitArguments(args);
    const std::vector<std::string>& operands = a.operands;
    std::vector<std::string> reversed = a.reversed;
    const bool help = a.help;
    Parsed parsed;
    CLI::App app{"orvex-decode", "orvex-decode"};
    describe(app, parsed);
    std::string problem;
    try {
        // Throws CLI::ParseError for a line CLI11 cannot take apart, such as --limits as the last
        // argument with no value.
        app.parse(reversed);
        parsed.setsGiven = app.get_option("--sets")->count() > 0;
        parsed.limitsGiven = app.get_option("--limits")->count() > 0;
        parsed.outputGiven = app.get_option("--output")->count() > 0;
        parsed.derivedGiven = app.get_option("--derived")->count() > 0;
        if (parsed.version && !help) {
            out << versionText();
            return kOk;
        }
        problem = problemOf(app, parsed, operands);
    } catch (const CLI::ParseError& e) {
        problem = parseFailure(e);
    }
    // --help answers any command line except one with an option this tool does not know.
    if (help && !problem.starts_with(kUnknownOption)) {
        out << usage();
        return kOk;
    }
    if (!problem.empty()) {
        err << "orvex-decode: " << problem << "\n\n" << usage();
        return kUsage;
    }
    Options& options = parsed.options;
    // Always '.' or ',' here, as problemOf has checked.
    options.decimalSeparator = parsed.separator[0];
    options.derivedFile = parsed.derivedFile;
    // Needs no log; the session only holds any derived parameters before the list is printed.
    if (options.command == "parameters") {
        Session session;
        if (!useDerivedForCommand(session, options, err)) return kNotLoadable;
        return printParameters(session, out);
    }
    // Gets the whole log list and loads it by itself.
    if (options.command == "limits") {
        options.limitsFile = parsed.limitsFile;
        return printLimitExcursions(parsed.logs, options, out, err);
    }
    // Only the first log plus INDEX and ROW at positions 1 and 2, the layout dispatch and
    // followCommand read; loading below still takes the whole parsed.logs list.
    options.operands = {parsed.logs.front()};
    const Command& command = *findCommand(options.command);
    if (command.needsIndex) options.operands.push_back(parsed.index);
    if (command.needsRow) options.operands.push_back(parsed.row);
    if (options.follow) return followCommand(options, out, err);

    // Kept on the heap so the session's destruction can be skipped below.
    auto owned = std::make_unique<Session>();
    Session& session = *owned;
    session.decimalSeparator = options.decimalSeparator;
    session.windowViews = false;  // only printed, never charted
    session.listed = listedFor(options.command);
    if (!useDerivedForCommand(session, options, err)) return kNotLoadable;
    if (!loadLogsForCommand(session, parsed.logs, options, err)) return kNotLoadable;
    reportDerivedDomain(session, err);
    int status = kOk;
    // Only the output step is guarded; a failed load has already returned kNotLoadable.
    try {
        status = dispatch(session, options, out, err);
    } catch (const std::bad_alloc&) {  // the log stays loaded; only this output is lost
        err << "orvex-decode: "
            << (options.command == "csv" ? kNoMemoryStatus : "Not enough memory for the output")
            << '\n';
        status = kNotWritable;
    }
#ifndef __SANITIZE_ADDRESS__  // the leak checker would count the store as lost
    // Releasing leaves the loaded session to be reclaimed at process exit; with any other teardown
    // it is destroyed when owned goes out of scope.
    if (teardown == Teardown::LeaveToExit) static_cast<void>(owned.release());
#else
    static_cast<void>(teardown);
#endif
    return status;
}

}  // namespace orvex::cli

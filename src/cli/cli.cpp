// Argument parsing and loading for orvex-decode.
#include "cli/cli.h"

#include <ostream>

#include "cli/commands.h"
#include "session/session.h"
#include "session/open_log.h"

namespace orvex::cli {
namespace {

struct Command {
    const char* name;
    std::size_t operands;  // LOG included
};

constexpr Command kCommands[] = {{"frames", 1},  {"timeframes", 1}, {"series", 2}, {"current", 1},
                                 {"beacons", 1}, {"table", 1},      {"csv", 1}};

const Command* findCommand(const std::string& name) {
    for (const Command& c : kCommands) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

// False with a message when the arguments do not form a command line.
bool parse(const std::vector<std::string>& args, Options& options, std::string& problem) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--decimal-separator") {
            if (i + 1 >= args.size() || (args[i + 1] != "." && args[i + 1] != ",")) {
                problem = "--decimal-separator takes . or ,";
                return false;
            }
            options.decimalSeparator = args[++i][0];
        } else if (a == "--semicolon") {
            options.semicolon = true;
        } else if (a == "--sets") {
            if (i + 1 >= args.size()) {
                problem = "--sets takes a list such as adcs2,eps2,eps3";
                return false;
            }
            options.sets = args[++i];
        } else if (a.starts_with("--") && a.size() > 2) {
            problem = "unknown option " + a;
            return false;
        } else if (options.command.empty()) {
            options.command = a;
        } else {
            options.operands.push_back(a);
        }
    }
    const Command* command = findCommand(options.command);
    if (command == nullptr) {
        problem =
            options.command.empty() ? "no command given" : "unknown command " + options.command;
        return false;
    }
    if (options.operands.size() != command->operands) {
        problem = options.command + " takes " +
                  (command->operands == 1 ? std::string("LOG") : std::string("LOG INDEX"));
        return false;
    }
    if ((options.semicolon && options.command != "table" && options.command != "csv") ||
        (!options.sets.empty() && options.command != "csv")) {
        problem = "option not valid for " + options.command;
        return false;
    }
    return true;
}

int dispatch(Session& session, const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& c = o.command;
    if (c == "frames") return printFrames(session, out);
    if (c == "timeframes") return printTimeFrames(session, out);
    if (c == "series") return printSeries(session, o.operands[1], out, err);
    if (c == "current") return printCurrent(session, out);
    if (c == "beacons") return printBeacons(session, out);
    if (c == "table") return printTable(session, o.semicolon ? ';' : ',', out);
    return writeCsv(session, o, out, err);
}

}  // namespace

std::string usage() {
    return "Usage: orvex-decode [--decimal-separator . | ,] COMMAND LOG [ARGS]\n"
           "\n"
           "Decodes an ORVEX-1 telemetry log as the desktop program's File > Open does.\n"
           "\n"
           "Commands:\n"
           "  frames LOG            every stored frame line with its frame time\n"
           "  timeframes LOG        the clock-reference (time-frame) list\n"
           "  series LOG INDEX      every value of one parameter with its time\n"
           "  current LOG           index, TAB and current value of all 136 parameters\n"
           "  beacons LOG           the beacon texts\n"
           "  table LOG [--semicolon]\n"
           "                        the whole decoded-value table as CSV\n"
           "  csv LOG [--semicolon] [--sets adcs2,eps2,eps3]\n"
           "                        write the CSV export files beside LOG\n"
           "\n"
           "Options:\n"
           "  --decimal-separator C decimal separator of value texts, . (default) or ,\n"
           "  --help                show this help\n"
           "\n"
           "Exit status: 0 ok, 1 usage error, 2 log not loadable, 3 a scan stopped on an\n"
           "error, 4 output not writable. Warnings go to standard error.\n";
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            out << usage();
            return kOk;
        }
    }
    Options options;
    std::string problem;
    if (!parse(args, options, problem)) {
        err << "orvex-decode: " << problem << "\n\n" << usage();
        return kUsage;
    }
    Session session;
    session.decimalSeparator = options.decimalSeparator;
    const LoadResult result = openLog(session, options.operands[0]);
    if (!result.ok) {
        err << "orvex-decode: " << result.error << '\n';
        return kNotLoadable;
    }
    for (const std::string& line : describeWarnings(result.report)) {
        err << "warning: " << line << '\n';
    }
    return dispatch(session, options, out, err);
}

}  // namespace orvex::cli

// Following for the command line: the session follows the log, and each command prints the part
// of its list that is new since the last look. Lines printed before the first clock reference
// re-timed them are not printed again; standard error says so.
#include "cli/follow_command.h"

#include <csignal>
#include <ctime>
#include <ostream>

#include "cli/cli.h"
#include "cli/commands.h"
#include "ingest/display_text.h"
#include "session/log_follow.h"
#include "session/parameter_selection.h"
#include "session/session.h"

namespace orvex::cli {
namespace {

constexpr long kPollNanoseconds = 200'000'000;

// Set by SIGINT and SIGTERM while a log is followed. A signal handler can reach nothing but a
// variable of static storage, so this one flag is the exception to "state lives in a session".
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) {
    stopRequested = 1;
}

// SIGINT and SIGTERM end the following (the handlers before are restored at the end); an
// ignored signal stays ignored.
class StopOnSignals {
  public:
    StopOnSignals() {
        stopRequested = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            struct sigaction action {};
            action.sa_handler = requestStop;
            sigemptyset(&action.sa_mask);
            ::sigaction(kSignals[k], nullptr, &before_[k]);
            if (before_[k].sa_handler != SIG_IGN) ::sigaction(kSignals[k], &action, nullptr);
        }
    }
    ~StopOnSignals() {
        for (std::size_t k = 0; k < 2; ++k) ::sigaction(kSignals[k], &before_[k], nullptr);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

  private:
    static constexpr int kSignals[2] = {SIGINT, SIGTERM};
    struct sigaction before_[2]{};
};

// What one command prints of the session, and how much of it has been printed.
struct Printer {
    std::string command;
    ParameterIndex index = 0;
    std::size_t printed = 0;
    bool missingTold = false;  // standard error said the log's name holds no file

    std::size_t size(const Session& s) const {
        if (command == "frames") return s.frames.count();
        if (command == "series" && findDerived(s, index))
            return derivedSeries(s, index).rows.size();
        if (command == "series") return s.model.seriesLines.size();
        if (command == "beacons") return s.model.beaconLines.size();
        return s.model.timeFrameLines.size();
    }
    std::string line(const Session& s, std::size_t k) const {
        if (command == "frames") return s.frames.line(k + 1).str();
        if (const DerivedDefinition* d = command == "series" ? findDerived(s, index) : nullptr) {
            return derivedSeriesLine(s, *d, k);
        }
        if (command == "series") return lineText(s, s.model.seriesLines, k);
        if (command == "beacons") return lineText(s, s.model.beaconLines, k);
        return lineText(s, s.model.timeFrameLines, k);
    }
    void printNew(const Session& s, std::ostream& out) {
        const std::size_t n = size(s);
        // A derived series' texts come from its UTF-8 file, not from log bytes.
        const bool derived = command == "series" && findDerived(s, index) != nullptr;
        for (; printed < n; ++printed) {
            out << (derived ? line(s, printed) : displayText(line(s, printed))) << '\n';
        }
        out.flush();
    }
};

// Selects the series' index once the log has frames; a scan that stops is reported once.
void selectSeries(Session& session, const Printer& p, std::ostream& err) {
    if (p.command != "series" || session.logPath.empty() || findDerived(session, p.index)) return;
    try {
        selectParameter(session, p.index);
    } catch (const ScanError& e) {
        err << "orvex-decode: the scan of parameter " << p.index << " stopped at frame "
            << e.frame() << ": " << displayText(e.what()) << '\n';
    }
}

bool sleepUnlessStopped() {
    const timespec pause{0, kPollNanoseconds};
    ::nanosleep(&pause, nullptr);  // a signal ends it early
    return stopRequested == 0;
}

// One look at the log; false with the exit status when following must end.
bool followOnce(Session& session, Printer& p, std::ostream& out, std::ostream& err, int& status) {
    const bool wasWaiting = waitingForFrames(session);
    const FollowUpdate update = followAppended(session);
    if (update.kind != FollowUpdate::Kind::Missing) p.missingTold = false;
    switch (update.kind) {
        case FollowUpdate::Kind::Missing:  // perhaps rotated: the new file is read once it exists
            if (!p.missingTold) err << "orvex-decode: " << displayText(update.message) << '\n';
            p.missingTold = true;
            return true;
        case FollowUpdate::Kind::Deleted:
        case FollowUpdate::Kind::Failed:
            err << "orvex-decode: " << displayText(update.message) << '\n';
            status = kNotLoadable;
            return false;
        case FollowUpdate::Kind::Reloaded:
            err << "orvex-decode: " << displayText(update.message) << '\n';
            p.printed = 0;
            selectSeries(session, p, err);
            break;
        case FollowUpdate::Kind::Appended:
            if (wasWaiting) selectSeries(session, p, err);
            break;
        case FollowUpdate::Kind::Unchanged:
            return true;
    }
    if (update.retimed && p.printed > 0) {
        err << "orvex-decode: the first clock-reference frame arrived after " << p.printed
            << " printed line(s); their frame times changed (not printed again)\n";
    }
    p.printed = std::min(p.printed, p.size(session));
    p.printNew(session, out);
    return static_cast<bool>(out);
}

}  // namespace

bool canFollow(const std::string& command) {
    return command == "frames" || command == "timeframes" || command == "series" ||
           command == "beacons";
}

int followCommand(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.operands[0] == "-") {
        err << "orvex-decode: --follow takes a file; standard input is read once\n";
        return kUsage;
    }
    Printer p{options.command};
    Session session;
    session.decimalSeparator = options.decimalSeparator;
    if (!useDerivedForCommand(session, options, err)) return kNotLoadable;
    if (p.command == "series" && !seriesIndex(options.operands[1], p.index, err, &session)) {
        return kUsage;
    }
    const StopOnSignals signals;
    if (!reportLoad(startFollowing(session, options.operands[0]), err)) return kNotLoadable;
    selectSeries(session, p, err);
    p.printNew(session, out);
    int status = kOk;
    while (out && sleepUnlessStopped()) {
        if (!followOnce(session, p, out, err, status)) break;
    }
    return status;
}

}  // namespace orvex::cli

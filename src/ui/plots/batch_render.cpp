// Argument parsing and the offscreen render of orvex-decoder --render.
#include "ui/plots/batch_render.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <exception>
#include <iostream>
#include <string_view>

#include "decode/catalogue.h"
#include "decode/derived_file.h"
#include "decode/limits_file.h"
#include "export/file_replace.h"
#include "session/archive.h"
#include "session/open_log.h"
#include "session/plot_data.h"
#include "session/session.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plot_text.h"
#include "ui/plots/workspace_file.h"
#include "ui/safe_save.h"

namespace orvex::ui {
namespace {

// Exit statuses: 0 on success, and each run returns at most one of these three.
constexpr int kUsage = 1;
constexpr int kLogNotLoadable = 2;
constexpr int kOutputNotWritable = 4;

// Printed after the specific problem each time usage is called.
const char* const kUsageText =
    "usage: orvex-decoder --render WORKSPACE.json --output FILE.png|FILE.svg [--size WxH] LOG...\n"
    "       orvex-decoder --render --parameters 33,101,102 --output FILE.png|FILE.svg "
    "[--size WxH] LOG...\n"
    "Several LOGs, or a folder of them, are drawn as one timeline ([--keep-duplicates]).\n"
    "--derived FILE adds the derived parameters of FILE (indices 1000-1999).\n";

// Without --size the picture is 1600 by 900. The svg flag comes from the output suffix. The
// workspace stays empty when --parameters is given.
struct RenderArgs {
    QString workspace, output, derived;
    QStringList logs;
    bool keepDuplicates = false;
    std::vector<ParameterIndex> parameters;
    int width = 1600, height = 900;
    bool svg = false;
};

// Returns kUsage so that callers can write return usage(...).
int usage(const std::string& problem) {
    std::cerr << "orvex-decoder: " << problem << '\n' << kUsageText;
    return kUsage;
}

// Empty when the arguments are good, else what is wrong with them.
std::string parseArgs(const QStringList& args, RenderArgs& r) {
    QStringList positional;
    bool haveParameters = false;
    // Starts at 1 to skip the program name; --render is accepted anywhere and ignored here.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--render")) continue;
        if (a == QLatin1String("--keep-duplicates")) {
            r.keepDuplicates = true;
            continue;
        }
        // These four options consume the following argument whatever it looks like, so "--output
        // --size" makes the output "--size".
        const bool takesValue = a == QLatin1String("--output") || a == QLatin1String("--size") ||
                                a == QLatin1String("--parameters") ||
                                a == QLatin1String("--derived");
        if (!takesValue) {
            if (a.startsWith(QLatin1String("--"))) return "unknown option " + a.toStdString();
            positional << a;
            continue;
        }
        // A value option given as the last argument is an error, not silently dropped.
        if (i + 1 >= args.size()) return a.toStdString() + " needs a value";
        const QString value = args.at(++i);
        if (a == QLatin1String("--output")) {
            r.output = value;
        } else if (a == QLatin1String("--derived")) {
            r.derived = value;
        } else if (a == QLatin1String("--size")) {
            // The regex accepts 2 to 5 digits per side, so values like 50 or 20000 still match and
            // get the range message below; 6 digits or more fail the pattern. "1600x900" gives
            // 1600 and 900.
            const auto m =
                QRegularExpression(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$")).match(value);
            if (!m.hasMatch())
                return "--size takes WIDTHxHEIGHT, each from 100 to 16000 pixels, e.g. 1600x900";
            r.width = m.captured(1).toInt();
            r.height = m.captured(2).toInt();
            if (r.width < 100 || r.height < 100 || r.width > 16000 || r.height > 16000)
                return "--size " + value.toStdString() +
                       ": width and height from 100 to 16000 pixels";
        } else {
            haveParameters = true;
            // Empty pieces are skipped and each piece is trimmed, so "33,,101, 102" gives 33, 101,
            // 102. A repeated --parameters appends to the list.
            for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool ok = false;
                const int index = part.trimmed().toInt(&ok);
                // Derived indices are checked once their file is read.
                if (!ok || (findParameter(index) == nullptr && !isDerivedIndex(index)))
                    return "--parameters: no parameter has the index " + part.toStdString() +
                           " (orvex-decode parameters lists them)";
                r.parameters.push_back(index);
            }
            // A value such as "," leaves the list empty and is refused.
            if (r.parameters.empty()) return "--parameters needs at least one index";
        }
    }
    // Without --parameters the first operand is the workspace, so at least two are needed. With
    // it, a leading .json operand is refused because it would otherwise be read as a log.
    if (!haveParameters) {
        if (positional.size() < 2) return "WORKSPACE.json (or --parameters) and a LOG are needed";
        r.workspace = positional.takeFirst();
    } else if (!positional.isEmpty() &&
               positional.front().endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
        return "--parameters takes the place of WORKSPACE.json; give one of the two";
    }
    // An empty operand, such as "" from the shell, is refused before any file is opened.
    if (positional.contains(QString())) return "a LOG operand is empty";
    if (positional.isEmpty()) return "a LOG is needed";
    r.logs = positional;
    if (r.output.isEmpty()) return "--output FILE.png or FILE.svg is needed";
    // Catches an empty first operand: takeFirst has already moved it into workspace, so the check
    // above no longer sees it.
    if (r.workspace.isEmpty() && !haveParameters) return "WORKSPACE.json is empty";
    // Compared in lower case, so "Out.PNG" is written as PNG.
    const QString suffix = QFileInfo(r.output).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg"))
        return "--output must end in .png or .svg";
    r.svg = suffix == QLatin1String("svg");
    return {};
}

// One log as the window opens it; several, or a folder, as one timeline.
LoadResult loadLogs(Session& session, const RenderArgs& r) {
    std::vector<std::string> operands;
    for (const QString& log : r.logs) operands.push_back(QFile::encodeName(log).toStdString());
    // Only a single operand that is not a folder goes through openLog. Everything else is expanded
    // into a file list, skipped files become warnings, and an expansion error ends the load.
    if (operands.size() == 1 && !isLogFolder(operands[0])) return openLog(session, operands[0]);
    LoadResult failed;
    std::vector<std::string> skipped;
    const std::vector<std::string> files =
        expandLogOperands(operands, false, failed.error, &skipped);
    for (const std::string& warning : skipped)
        std::cerr << "orvex-decoder: warning: " << warning << '\n';
    if (!failed.error.empty()) return failed;
    // The folder is recorded only for a single operand, which at this point is a folder; several
    // operands give an empty folder.
    const std::string folder = operands.size() == 1 ? operands[0] : std::string();
    return openArchive(session, files, folder, {r.keepDuplicates});
}

// Why the picture would mislead, or empty: a pass the logs do not have, or a range without a
// single sample of the plotted parameters (a workspace's fixed times on a log of another day).
std::string rangeProblem(const Session& session, const PlotCanvas& canvas,
                         const WorkspaceLayout& layout) {
    const RangeChoice& choice = layout.range;
    // A pass number equal to the count is accepted. For example, pass 3 on logs with 2 passes
    // gives this warning.
    if (choice.kind == RangeKind::pass && choice.pass > canvas.passes().size()) {
        return "the workspace shows pass " + std::to_string(choice.pass) + ", but the logs have " +
               std::to_string(canvas.passes().size()) + "; the whole log is drawn";
    }
    const TimeRange shown = canvas.timeRange();
    bool any = false;
    // One trace with a non-empty sample span inside the drawn range is enough to keep quiet.
    for (const PlotPanelLayout& panel : layout.panels) {
        for (const PlotTrace& t : panel.traces) {
            const auto [first, last] =
                samplesWithin(parameterSamples(session, t.index), shown.from, shown.to);
            any = any || last > first;
        }
    }
    // A layout without panels never warns.
    if (any || layout.panels.empty()) return {};
    const TimeRange whole = canvas.wholeLog();
    return "no sample of the logs lies in the workspace's range " +
           utcText(shown.from).toStdString() + " to " + utcText(shown.to).toStdString() +
           " (the logs span " + utcText(whole.from).toStdString() + " to " +
           utcText(whole.to).toStdString() + ")";
}

// Reads a derived-parameters file into the session, its problems said on standard error; false
// (said with failure before the path) when it cannot be read.
bool useDerivedText(Session& session, const QString& file, const char* failure) {
    const std::string path = QFile::encodeName(file).toStdString();
    std::string text;
    std::string reason;
    if (!readSettingsText(path, text, reason)) {
        // failure is printed directly before the path, so it has to end in a space.
        std::cerr << "orvex-decoder: " << failure << path << ": " << reason << '\n';
        return false;
    }
    DerivedRead read = readDerived(text, path);
    // Problems in the file are only warnings; whatever definitions were read are still put into
    // the session.
    for (const DerivedProblem& p : read.problems)
        std::cerr << "orvex-decoder: warning: " << p.text() << '\n';
    useDerivedDefinitions(session, std::move(read.definitions), path);
    return true;
}

}  // namespace

// Scans the raw argv before any QApplication exists, so the caller can choose the batch path;
// --render may be in any position.
bool wantsRender(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--render") return true;
    return false;
}

// Standard error carries this program's messages only: Qt's remarks about the environment of a
// batch run (no runtime folder, no fonts configured) are not the user's business.
void dropQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Only fatal messages get through; all other Qt messages are dropped.
    if (type == QtFatalMsg) std::cerr << text.toStdString() << '\n';
}

int renderMain(int argc, char* argv[]) {
    // No display is needed: the offscreen platform draws into memory.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(dropQtMessages);
    removeTemporaryOnSignals();
    // The platform variable set above has to be in place before this constructor runs, since the
    // platform is chosen when the application is built.
    QApplication app(argc, argv);
    RenderArgs r;
    if (const std::string problem = parseArgs(QApplication::arguments(), r); !problem.empty())
        return usage(problem);

    WorkspaceLayout layout;
    QString workspaceDerived;  // the derived file the workspace names
    // Loading the workspace can also report the derived file it names, which is used below.
    if (!r.workspace.isEmpty()) {
        QString error;
        if (!loadWorkspace(r.workspace, layout, error, &workspaceDerived))
            return usage("workspace " + r.workspace.toStdString() + ": " + error.toStdString());
    }

    Session session;
    // --derived takes precedence over the workspace's file. Failing to read it ends the run with
    // kLogNotLoadable, while an unreadable workspace file is only a warning.
    if (!r.derived.isEmpty()) {
        if (!useDerivedText(session, r.derived, "Cannot read ")) return kLogNotLoadable;
    } else if (!workspaceDerived.isEmpty()) {
        // The workspace's derived indices mean what the file it was saved with says.
        useDerivedText(session, workspaceDerived,
                       "warning: the workspace's derived parameters file cannot be read, its "
                       "derived parameters are left out: ");
    }
    // The derived indices that parseArgs let through are checked here, now that the definitions
    // are loaded.
    for (const ParameterIndex index : r.parameters) {
        if (isDerivedIndex(index) && findDerived(session, index) == nullptr)
            return usage("--parameters: no parameter has the index " + std::to_string(index) +
                         " (orvex-decode parameters lists them)");
    }
    // The session is passed so that the layout can look up derived indices.
    if (r.workspace.isEmpty()) layout = layoutForParameters(r.parameters, &session);
    LoadResult result;
    // An exception while loading takes the same path as a reported failure: message and
    // kLogNotLoadable.
    try {
        result = loadLogs(session, r);
    } catch (const std::exception& e) {
        result.ok = false;
        result.error = e.what();
    }
    if (!result.ok) {
        std::cerr << "orvex-decoder: " << result.error << '\n';
        return kLogNotLoadable;
    }
    for (const std::string& line : describeWarnings(result.report))
        std::cerr << "orvex-decoder: warning: " << line << '\n';

    PlotCanvas canvas;
    canvas.setSession(&session);
    const QString title = QFile::decodeName(QByteArray::fromStdString(logTitle(session)));
    // When the archive has no files or came from a folder, only the last path part of the log
    // title is shown; otherwise the whole title is.
    canvas.setTitle(QStringLiteral("ORVEX-1 telemetry, %1")
                        .arg(session.archive.files.empty() || !session.archive.folder.empty()
                                 ? QFileInfo(title).fileName()
                                 : title));
    // The layout must be applied before rangeProblem, which reads the canvas's passes and time
    // range.
    canvas.applyLayout(layout);
    if (const std::string problem = rangeProblem(session, canvas, layout); !problem.empty())
        std::cerr << "orvex-decoder: warning: " << problem << '\n';
    // Sizes the panels for the requested picture before either writer draws.
    canvas.layOutFor(r.width, r.height);
    // Neither a log nor the workspace may be the picture's target.
    std::vector<std::string> inputs = inputsOf(session);
    for (const QString& log : r.logs) inputs.push_back(QFile::encodeName(log).toStdString());
    if (!r.workspace.isEmpty()) inputs.push_back(QFile::encodeName(r.workspace).toStdString());
    QString reason;
    if (r.svg) {
        reason = canvas.writeSvgFile(r.output, r.width, r.height, inputs);
    } else {
        // An empty result counts as a drawing failure and is reported like a failed write, with
        // kOutputNotWritable.
        const QByteArray bytes = canvas.pngBytes(r.width, r.height);
        reason = bytes.isEmpty() ? QStringLiteral("the picture could not be drawn")
                                 : saveBytes(r.output, bytes, inputs);
    }
    if (!reason.isEmpty()) {
        std::cerr << "orvex-decoder: cannot write " << r.output.toStdString() << ": "
                  << reason.toStdString() << '\n';
        return kOutputNotWritable;
    }
    // Warnings printed along the way do not change the success status.
    return 0;
}

}  // namespace orvex::ui

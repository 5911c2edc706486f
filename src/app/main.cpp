// orvex-decoder [LOG...]: the desktop telemetry decoder; opens LOG at start when given (several
// logs or a folder as one timeline).
// orvex-decoder --version and --help print without needing a display, and
// orvex-decoder --render … draws a plot workspace into a PNG or SVG file without one.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "export/file_replace.h"
#include "ui/main_window.h"
#include "ui/plots/batch_render.h"

namespace {

constexpr const char* kUsage =
    "Usage: orvex-decoder [LOG...]\n"
    "       orvex-decoder --render WORKSPACE.json --output FILE.png|FILE.svg [--size WxH] LOG...\n"
    "       orvex-decoder --render --parameters 33,101,102 --output FILE.png|FILE.svg "
    "[--size WxH] LOG...\n"
    "\n"
    "The ORVEX-1 telemetry decoder's window; opens LOG at start when given. Several LOGs, or a\n"
    "folder of them, open as one timeline merged by receive time.\n"
    "\n"
    "Options:\n"
    "  --render              draw a plot workspace into a PNG or SVG file, without a display\n"
    "  --output FILE         the file --render writes; .png or .svg\n"
    "  --size WxH            its size in pixels (default 1600x900)\n"
    "  --parameters LIST     plot these parameter indices instead of a workspace file\n"
    "  --derived FILE        with --render: the derived parameters of FILE (1000-1999)\n"
    "  --keep-duplicates     with --render: keep the frames two logs hold both\n"
    "  --help                show this help\n"
    "  --version             show the version\n"
    "\n"
    "The command-line tool orvex-decode prints what the window shows (orvex-decode --help).\n";

bool displayAvailable() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// What the command line asks of the program before any window exists.
struct Request {
    std::string problem;  // a usage error, or empty
    bool version = false, help = false;
};

// Only --help, -h and --version (each alone) are the program's own options; "--" ends the
// options. Options with one dash are Qt's (-platform, -style …), which QApplication takes.
Request parseRequest(int argc, char* argv[]) {
    Request r;
    bool options = true;
    for (int i = 1; i < argc && r.problem.empty(); ++i) {
        const std::string_view a(argv[i]);
        if (options && a == "--") {
            options = false;
        } else if (a.empty()) {
            r.problem = "a LOG operand is empty";
        } else if (options && (a == "--version" || a == "--help" || a == "-h")) {
            (a == "--version" ? r.version : r.help) = true;
            if (argc != 2) r.problem = std::string(a) + " takes no other arguments";
        } else if (options && a.starts_with("--")) {
            r.problem = "unknown option " + std::string(a);
        }
    }
    return r;
}

// Writes text to standard output and closes it, as the other two programs do: a full disk or a
// closed output is an error (status 4) with its reason.
int printToStandardOutput(std::string_view text) {
    int error = ::fcntl(STDOUT_FILENO, F_GETFD) == -1 ? errno : 0;
    while (error == 0 && !text.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n > 0) text.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(STDOUT_FILENO) != 0 && error == 0 && errno != EBADF) error = errno;
    if (error == 0) return 0;
    std::cerr << "orvex-decoder: Cannot write standard output: " << std::strerror(error) << '\n';
    return 4;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (orvex::ui::wantsRender(argc, argv)) return orvex::ui::renderMain(argc, argv);
    const Request request = parseRequest(argc, argv);
    if (!request.problem.empty()) {
        std::cerr << "orvex-decoder: " << request.problem << "\n\n" << kUsage;
        return 1;
    }
    if (request.version) {
        return printToStandardOutput(std::string("orvex-decoder ") + ORVEX_VERSION + "\n");
    }
    if (request.help) return printToStandardOutput(kUsage);
    if (!displayAvailable()) {
        std::cerr << "orvex-decoder needs a graphical display; use orvex-decode for the command "
                     "line (orvex-decode --help)\n";
        return 1;
    }
    orvex::removeTemporaryOnSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvex-decoder"));
    QApplication::setApplicationVersion(QStringLiteral(ORVEX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(ORVEX_APP_ID));

    // What Qt left of the arguments: an option it did not take is not a log.
    QStringList logs;
    bool options = true;
    for (const QString& a : QApplication::arguments().mid(1)) {
        if (options && a == QLatin1String("--")) {
            options = false;
        } else if (options && a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            std::cerr << "orvex-decoder: unknown option " << a.toStdString() << "\n\n" << kUsage;
            return 1;
        } else {
            logs << a;
        }
    }
    orvex::ui::MainWindow window;
    window.show();
    // One log, several logs as one timeline, or a folder of them.
    if (logs.size() == 1 && QFileInfo(logs.front()).isDir()) {
        window.openFolder(logs.front());
    } else if (!logs.isEmpty()) {
        window.openLogs(logs);
    }
    return app.exec();
}

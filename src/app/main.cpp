// orvex-decoder [LOG...]: the desktop telemetry decoder; opens LOG at start when given (several
// logs or a folder as one timeline).
// orvex-decoder --version and --help print without needing a display, and
// orvex-decoder --render … draws a plot workspace into a PNG or SVG file without one.
#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdlib>
#include <iostream>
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

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "orvex-decoder " << ORVEX_VERSION << '\n';
        return 0;
    }
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (orvex::ui::wantsRender(argc, argv)) return orvex::ui::renderMain(argc, argv);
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

    orvex::ui::MainWindow window;
    window.show();
    const QStringList args = QApplication::arguments();
    // One log, several logs as one timeline, or a folder of them.
    const QStringList logs = args.mid(1);
    if (logs.size() == 1 && QFileInfo(logs.front()).isDir()) {
        window.openFolder(logs.front());
    } else if (!logs.isEmpty()) {
        window.openLogs(logs);
    }
    return app.exec();
}

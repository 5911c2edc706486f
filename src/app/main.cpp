// orvex-decoder [LOG]: the desktop telemetry decoder; opens LOG at start when given.
// orvex-decoder --version prints the version without needing a display, and
// orvex-decoder --render … draws a plot workspace into a PNG or SVG file without one.
#include <QApplication>
#include <QStringList>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "export/file_replace.h"
#include "ui/main_window.h"
#include "ui/plots/batch_render.h"

namespace {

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
    if (orvex::ui::wantsRender(argc, argv)) return orvex::ui::renderMain(argc, argv);
    if (!displayAvailable()) {
        std::cerr << "orvex-decoder needs a graphical display; use orvex-decode for the command "
                     "line (orvex-decode --help)\n";
        return 1;
    }
    orvex::removeTemporaryOnSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvex-decoder"));

    orvex::ui::MainWindow window;
    window.show();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) window.openLog(args.at(1));
    return app.exec();
}

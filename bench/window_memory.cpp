// orvex_window_memory LOG [OPENS]: opens LOG in a shown main window without a display
// (offscreen), OPENS times in a row (1 unless given: a second Open shows what a re-open costs),
// lets the window paint after each, and prints the time each took and the process's peak
// resident memory beside the log's size. Run it under /usr/bin/time -f %M for the same figure from
// outside.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ui/main_window.h"

namespace {

double peakMiB() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: orvex_window_memory LOG [OPENS]\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString log = QString::fromLocal8Bit(argv[1]);
    const int opens = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
    orvex::ui::MainWindow window;
    window.setMessageHook([](QMessageBox::Icon, const QString&) {});
    window.show();
    QApplication::processEvents();
    const double before = peakMiB();
    for (int k = 0; k < opens; ++k) {
        QElapsedTimer took;
        took.start();
        if (!window.openLog(log)) return 2;
        QApplication::processEvents();
        const qint64 ms = took.elapsed();
        const double size = static_cast<double>(QFileInfo(log).size()) / (1024.0 * 1024.0);
        std::printf(
            "open %d: %lld ms, peak %.0f MiB = %.3f x the log (%.0f MiB); the empty "
            "window %.0f MiB\n",
            k + 1, static_cast<long long>(ms), peakMiB(), peakMiB() / size, size, before);
    }
    return 0;
}

// orvex-screenshot LOG OUTDIR: renders the main window after loading LOG into PNG pictures for
// the documentation: the "EPS  Solar" page with the cube shaded, a chart page, the frame
// inspector and the Limits panel. orvex-screenshot --archive FOLDER OUTDIR: the window with a
// folder of logs opened as one timeline, and its Logs window. orvex-screenshot --live LOG OUTDIR
// SECONDS: the window following LOG while another program appends to it, and its Plots window
// on three parameters over the whole log, after SECONDS.
#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <iostream>
#include <string_view>

#include "ui/about_box.h"
#include "ui/csv_dialog.h"
#include "ui/frame_inspector.h"
#include "ui/limits_panel.h"
#include "ui/logs_dialog.h"
#include "ui/main_window.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plots_window.h"

namespace {

bool save(QWidget& window, const QString& path) {
    QApplication::processEvents();
    const bool ok = window.grab().save(path);
    std::cout << (ok ? "wrote " : "could not write ") << path.toStdString() << '\n';
    return ok;
}

void select(QWidget& window, int index) {
    if (auto* option = window.findChild<QRadioButton*>(QStringLiteral("Option1_%1").arg(index))) {
        option->click();
    }
}

// The solar frame with the brightest X+ panel, so the cube shows its shading.
int brightestSolarFrame(const orvex::Session& session) {
    const auto& values = session.model.seriesValues;
    int best = 1;
    double bestValue = -1e9;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = std::atof(orvex::lineText(session, values, i).c_str());
        if (v > bestValue) {
            bestValue = v;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}

// A folder of passes from two stations: the battery voltage over all of them, and the Logs window.
int archiveShots(const QString& folder, const QDir& out) {
    orvex::ui::MainWindow window;
    window.show();
    if (!window.openFolder(folder)) return 2;
    window.findChild<QTabWidget*>(QStringLiteral("Beacon"))->setCurrentIndex(1);  // "EPS Battery"
    select(window, 33);
    bool ok = save(window, out.filePath(QStringLiteral("window-archive.png")));
    window.showLogsDialog();
    ok = save(*window.logsDialog(), out.filePath(QStringLiteral("logs-dialog.png"))) && ok;
    return ok ? 0 : 3;
}

// A log that grows while the window follows it: the battery voltage after some seconds, and the
// Plots window that followed it too.
int liveShot(const QString& log, const QDir& out, int seconds) {
    orvex::ui::MainWindow window;
    window.show();
    if (!window.openLog(log)) return 2;
    window.findChild<QTabWidget*>(QStringLiteral("Beacon"))->setCurrentIndex(1);  // "EPS Battery"
    select(window, 33);
    for (const int index : {33, 70, 342}) window.addToPlot(index);
    window.plotsWindow()->resize(1200, 800);
    // Out of the event loop without closing the windows: the Plots window would ask about its
    // unsaved workspace.
    QTimer::singleShot(seconds * 1000, qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    const bool ok = save(window, out.filePath(QStringLiteral("window-live.png")));
    return save(*window.plotsWindow(), out.filePath(QStringLiteral("plots-live.png"))) && ok ? 0
                                                                                             : 3;
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool archive = argc == 4 && std::string_view(argv[1]) == "--archive";
    const bool live = argc == 5 && std::string_view(argv[1]) == "--live";
    if (argc != 3 && !archive && !live) {
        std::cerr << "usage: orvex-screenshot LOG OUTDIR | --archive FOLDER OUTDIR | --live LOG "
                     "OUTDIR SECONDS\n";
        return 1;
    }
    QApplication app(argc, argv);
    if (archive)
        return archiveShots(QString::fromLocal8Bit(argv[2]), QDir(QString::fromLocal8Bit(argv[3])));
    if (live) {
        return liveShot(QString::fromLocal8Bit(argv[2]), QDir(QString::fromLocal8Bit(argv[3])),
                        std::atoi(argv[4]));
    }
    orvex::ui::MainWindow window;
    window.show();
    if (!window.openLog(QString::fromLocal8Bit(argv[1]))) return 2;
    const QDir out(QString::fromLocal8Bit(argv[2]));
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("Beacon"));

    tabs->setCurrentIndex(2);  // "EPS  Solar"
    select(window, 98);
    window.findChild<QScrollBar*>(QStringLiteral("HScroll1"))
        ->setValue(brightestSolarFrame(window.session()));
    bool ok = save(window, out.filePath(QStringLiteral("window-solar.png")));

    tabs->setCurrentIndex(1);  // "EPS Battery"
    select(window, 33);
    ok = save(window, out.filePath(QStringLiteral("window-chart.png"))) && ok;
    window.inspectSeriesLine(static_cast<int>(window.session().model.seriesLines.size()) - 1);
    ok = save(*window.frameInspector(), out.filePath(QStringLiteral("frame-inspector.png"))) && ok;
    window.showLimitsPanel();
    ok = save(*window.limitsPanel(), out.filePath(QStringLiteral("limits-panel.png"))) && ok;
    // The Plots window on one pass: range bar, lists, readout and two panels.
    window.addToPlot(99);
    window.addToPlot(101);
    orvex::ui::PlotsWindow* plots = window.plotsWindow();
    plots->resize(1200, 700);
    plots->canvas()->setRangeChoice({orvex::RangeKind::pass, 3, {}});
    ok = save(*plots, out.filePath(QStringLiteral("plots-window.png"))) && ok;
    plots->close();

    tabs->setCurrentIndex(3);  // "ADCS"
    select(window, 144);
    ok = save(window, out.filePath(QStringLiteral("window-adcs.png"))) && ok;

    window.showAboutBox();
    ok = save(*window.aboutBox(), out.filePath(QStringLiteral("about.png"))) && ok;
    window.showCsvDialog();
    ok = save(*window.csvDialog(), out.filePath(QStringLiteral("csv-dialog.png"))) && ok;
    return ok ? 0 : 3;
}

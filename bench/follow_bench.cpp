// Following a log in the window: 1 or 1000 frame lines appended to a followed log of 1 000 000
// frames with a parameter selected, until lists, value boxes, chart and status are updated and
// painted (BM_FollowAppend); the second argument 1: with the Plots window open on three
// parameters as well, its traces, passes and range grown and painted too (plot_paints: the Plots
// window's paints per look; a look adding nothing it shows paints nothing there). Against the
// window's full chart refresh at 1 000 000 frames (BM_ChartRefresh in gui_bench.cpp), which runs in
// the same program and run.
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QEvent>
#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_logs.h"
#include "session/log_follow.h"
#include "ui/main_window.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plots_window.h"

namespace {

constexpr std::size_t kFollowedFrames = 1'000'000;

// More than the cases append (20 iterations, 3 repetitions, 1001 lines, two cases of each).
constexpr std::size_t kMoreFrames = 200'000;

// The followed log is the first million lines of a longer simulated log, and the lines appended
// are the rest of it: frames that go on where the log ends, in time and in the on-board clock,
// as a receiver writes them (lines from another log would go back in time, and the Plots
// window would have to put every sample in time order again at each look).
struct Split {
    std::string head;
    std::vector<std::string> rest;
};

const Split& split() {
    static const Split parts = [] {
        std::ifstream in(orvex::bench::simulatedLog(kFollowedFrames + kMoreFrames),
                         std::ios::binary);
        Split s;
        std::size_t n = 0;
        for (std::string line; std::getline(in, line); ++n) {
            line += '\n';
            if (n < kFollowedFrames) {
                s.head += line;
            } else {
                s.rest.push_back(line);
            }
        }
        return s;
    }();
    return parts;
}

const std::vector<std::string>& appendedLines() {
    return split().rest;
}

struct FollowedWindow {
    std::string path;
    std::unique_ptr<orvex::ui::MainWindow> window;
    std::size_t next = 0;  // the next of appendedLines()

    FollowedWindow() {
        path = orvex::bench::scratchFolder("follow") + "/followed.log";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << split().head;
        window = std::make_unique<orvex::ui::MainWindow>();
        window->setMessageHook([](QMessageBox::Icon, const QString&) {});
        window->show();
        window->openLog(QString::fromStdString(path));
        window->findChild<QRadioButton*>(QStringLiteral("Option1_33"))->click();
        QApplication::processEvents();
    }
    void append(std::size_t lines) {
        std::string text;
        for (std::size_t k = 0; k < lines; ++k, ++next) {
            text += appendedLines()[next % appendedLines().size()];
        }
        std::ofstream(path, std::ios::binary | std::ios::app) << text;
    }
};

std::unique_ptr<FollowedWindow>& followedSlot() {
    static std::unique_ptr<FollowedWindow> followed;
    return followed;
}

FollowedWindow& followedWindow() {
    if (!followedSlot()) followedSlot() = std::make_unique<FollowedWindow>();
    return *followedSlot();
}

// Opened once, by the first case that wants it; the cases without it run before.
void openPlots(orvex::ui::MainWindow& window) {
    if (window.plotsWindow() != nullptr) return;
    for (const int index : {33, 70, 342}) window.addToPlot(index);
    window.plotsWindow()->resize(1200, 800);
    QApplication::processEvents();
}

// Counts the paint events a widget receives: the timing ends on a painted window, and the Plots
// window's paints per look are reported, so that looks it had nothing to draw for are seen.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void BM_FollowAppend(benchmark::State& state) {
    FollowedWindow& f = followedWindow();
    const bool plots = state.range(1) != 0;
    if (plots) openPlots(*f.window);
    PaintCount plotPaints;
    if (plots) f.window->plotsWindow()->canvas()->plot()->installEventFilter(&plotPaints);
    for (auto _ : state) {
        state.PauseTiming();
        f.append(static_cast<std::size_t>(state.range(0)));
        state.ResumeTiming();
        f.window->readFollowedLog();
        QApplication::processEvents();  // lists, chart and status painted
    }
    if (plots) {
        f.window->plotsWindow()->canvas()->plot()->removeEventFilter(&plotPaints);
        state.counters["plot_paints"] =
            benchmark::Counter(plotPaints.paints, benchmark::Counter::kAvgIterations);
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(f.window->session().frames.count()));
}

BENCHMARK(BM_FollowAppend)
    ->ArgNames({"lines", "plots"})
    ->Args({1, 0})
    ->Args({1000, 0})
    ->Args({1, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

// The followed window goes before the application.
void closeFollowedWindow() {
    followedSlot().reset();
}

// Speed of the desktop program on simulated logs of 5 000 to 10 000 000 frames, without
// a display (offscreen platform):
//   BM_ChartRefresh     the chart redrawn from the controls' model of a selection
//   BM_ClickParameter   a click on a parameter: the scan, then lists, value boxes and chart updated
//   BM_OpenLog          loading a log through the window, everything shown afterwards
// The plot workspace's cases are in plot_bench.cpp, following a growing log in follow_bench.cpp,
// both linked into the same program.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QRadioButton>
#include <memory>

#include "bench_logs.h"
#include "session/parameter_selection.h"
#include "ui/chart_view.h"
#include "ui/main_window.h"

namespace {

using orvex::bench::simulatedLog;

constexpr std::int64_t kSizes[] = {5'000, 100'000, 1'000'000, 10'000'000};

void reportFrames(benchmark::State& state, std::int64_t frames) {
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames));
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(frames),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The window shared by the benchmarks; closed before the application ends.
std::unique_ptr<orvex::ui::MainWindow>& sharedWindow() {
    static std::unique_ptr<orvex::ui::MainWindow> window;
    return window;
}

// One window with a loaded log, kept while benchmarks of the same size run.
orvex::ui::MainWindow& loadedWindow(std::int64_t frames) {
    std::unique_ptr<orvex::ui::MainWindow>& window = sharedWindow();
    static std::int64_t loaded = 0;
    if (!window || loaded != frames) {
        window.reset();
        window = std::make_unique<orvex::ui::MainWindow>();
        window->setMessageHook([](QMessageBox::Icon, const QString&) {});
        window->show();
        window->openLog(QString::fromStdString(simulatedLog(static_cast<std::size_t>(frames))));
        loaded = frames;
    }
    return *window;
}

void BM_ChartRefresh(benchmark::State& state) {
    auto& window = loadedWindow(state.range(0));
    orvex::Session& session = window.session();
    orvex::selectParameter(session, 33);
    auto* chart = window.findChild<orvex::ui::ChartView*>(QStringLiteral("MSChart1"));
    for (auto _ : state) {
        chart->showChart(session.model.chart);
        QApplication::processEvents();  // the queued replot runs here
    }
    reportFrames(state, state.range(0));
}

void BM_ClickParameter(benchmark::State& state) {
    auto& window = loadedWindow(state.range(0));
    auto* battery = window.findChild<QRadioButton*>(QStringLiteral("Option1_33"));
    auto* gyro = window.findChild<QRadioButton*>(QStringLiteral("Option1_137"));
    bool flip = false;
    for (auto _ : state) {
        (flip ? gyro : battery)->click();  // a different parameter each time, as a user clicks
        QApplication::processEvents();
        flip = !flip;
    }
    reportFrames(state, state.range(0));
}

// "Open" on a window that is already shown, as a user does it: the load, the decode-all pass and
// every control updated and painted; with Follow log on (the second argument 1, as the window
// starts) or off.
void BM_OpenLog(benchmark::State& state) {
    const QString path =
        QString::fromStdString(simulatedLog(static_cast<std::size_t>(state.range(0))));
    orvex::ui::MainWindow& window = loadedWindow(5'000);
    window.findChild<QAction*>(QStringLiteral("MenuFileFollow"))->setChecked(state.range(1) != 0);
    for (auto _ : state) {
        window.openLog(path);
        QApplication::processEvents();
    }
    sharedWindow().reset();  // the window now holds another log than its size says
    reportFrames(state, state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
    for (const std::int64_t frames : kSizes) b->Arg(frames);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ChartRefresh)->Apply(sizes)->Iterations(4);
BENCHMARK(BM_ClickParameter)->Apply(sizes)->Iterations(4);
void openSizes(benchmark::internal::Benchmark* b) {
    for (const std::int64_t frames : kSizes) {
        for (const std::int64_t follow : {1, 0}) b->Args({frames, follow});
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_OpenLog)->Apply(openSizes)->Iterations(1);

}  // namespace

void closeFollowedWindow();  // follow_bench.cpp

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedWindow().reset();
    closeFollowedWindow();
    return 0;
}

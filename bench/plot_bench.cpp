// Speed of the plot workspace on the simulated 1 000 000-frame log (offscreen), with a plain
// min/max scan of 1 M values as the reference to read the others against:
//   BM_PlotReferenceScan   std::minmax_element over 1 M doubles
//   BM_PlotDecimate8x1M    envelopes of 8 series of 1 M samples each for a 1600-pixel plot
//   BM_PlotAddParameter    one parameter added: its samples read, envelope drawn
//   BM_PlotPanStep         4 panels x 2 parameters: one pan step, envelopes and a full repaint
//   BM_PlotZoomStep        the same for one zoom step
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <memory>

#include "bench_logs.h"
#include "session/open_log.h"
#include "session/plot_data.h"
#include "session/session.h"
#include "ui/plots/plot_canvas.h"

namespace {

constexpr std::size_t kFrames = 1'000'000;
constexpr std::size_t kSamples = 1'000'000;
constexpr int kWidth = 1600, kHeight = 900;

const orvex::Session& loadedSession() {
    static std::unique_ptr<orvex::Session> session;
    if (!session) {
        session = std::make_unique<orvex::Session>();
        orvex::openLog(*session, orvex::bench::simulatedLog(kFrames));
    }
    return *session;
}

// scripts/bench puts a case in its table by the frames counter: the 1 M-frame log's row.
void tableRow(benchmark::State& state) {
    state.counters["frames"] = benchmark::Counter(static_cast<double>(kFrames));
}

std::vector<double> wave(std::size_t n, double phase) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = std::sin(double(i) * 1e-4 + phase);
    return v;
}

void BM_PlotReferenceScan(benchmark::State& state) {
    const std::vector<double> values = wave(kSamples, 0);
    for (auto _ : state) {
        auto e = std::minmax_element(values.begin(), values.end());
        benchmark::DoNotOptimize(e);
    }
    tableRow(state);
}

void BM_PlotDecimate8x1M(benchmark::State& state) {
    std::vector<orvex::Samples> series(8);
    std::vector<orvex::MinMaxPyramid> pyramids;
    for (std::size_t k = 0; k < series.size(); ++k) {
        series[k].values = wave(kSamples, double(k));
        series[k].times.resize(kSamples);
        for (std::size_t i = 0; i < kSamples; ++i) series[k].times[i] = 1e9 + double(i) * 0.5;
    }
    for (const auto& s : series) pyramids.emplace_back(s.values);
    const double from = 1e9, to = 1e9 + kSamples * 0.5;
    bool zoomed = false;
    for (auto _ : state) {
        const double end = zoomed ? from + (to - from) / 3 : to;  // a zoom level, then the whole
        for (std::size_t k = 0; k < series.size(); ++k) {
            auto line = orvex::decimate(series[k], pyramids[k], from, end, kWidth);
            benchmark::DoNotOptimize(line);
        }
        zoomed = !zoomed;
    }
    tableRow(state);
}

// Eight parameters from four packets, two per panel.
constexpr orvex::ParameterIndex kPanelParameters[4][2] = {
    {33, 34}, {101, 102}, {137, 138}, {290, 291}};

orvex::ui::PlotCanvas& workspace() {
    static std::unique_ptr<orvex::ui::PlotCanvas> canvas;
    if (!canvas) {
        canvas = std::make_unique<orvex::ui::PlotCanvas>();
        canvas->setSession(&loadedSession());
        canvas->layOutFor(kWidth, kHeight);
        for (int p = 0; p < 4; ++p) {
            canvas->addParameter(kPanelParameters[p][0]);
            const int panel = static_cast<int>(canvas->layout().panels.size()) - 1;
            canvas->addParameter(kPanelParameters[p][1], panel);
        }
        canvas->layOutFor(kWidth, kHeight);
    }
    return *canvas;
}

void BM_PlotAddParameter(benchmark::State& state) {
    orvex::ui::PlotCanvas canvas;
    canvas.layOutFor(kWidth, kHeight);
    std::size_t samples = 0;
    for (auto _ : state) {
        state.PauseTiming();
        canvas.setSession(&loadedSession());  // no cached samples
        state.ResumeTiming();
        canvas.addParameter(33);
        canvas.plot()->replot(QCustomPlot::rpImmediateRefresh);
        samples = canvas.drawnPoints(0, 33).size();
    }
    state.counters["drawn_points"] = double(samples);
    state.counters["samples"] = double(orvex::parameterSamples(loadedSession(), 33).size());
    tableRow(state);
}

void BM_PlotPanStep(benchmark::State& state) {
    orvex::ui::PlotCanvas& canvas = workspace();
    canvas.setTimeRange(canvas.wholeLog());
    double step = 0.02;
    for (auto _ : state) {
        canvas.panTime(step);
        canvas.plot()->replot(QCustomPlot::rpImmediateRefresh);
        step = -step;
    }
    tableRow(state);
}

void BM_PlotZoomStep(benchmark::State& state) {
    orvex::ui::PlotCanvas& canvas = workspace();
    canvas.setTimeRange(canvas.wholeLog());
    bool in = true;
    for (auto _ : state) {
        canvas.zoomTime(in ? 0.8 : 1.25);
        canvas.plot()->replot(QCustomPlot::rpImmediateRefresh);
        in = !in;
    }
    std::size_t samples = 0;
    for (const auto& panel : canvas.layout().panels)
        for (const auto& t : panel.traces)
            samples += orvex::parameterSamples(loadedSession(), t.index).size();
    state.counters["samples_plotted"] = double(samples);
    tableRow(state);
}

void plotCase(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_PlotReferenceScan)->Apply(plotCase);
BENCHMARK(BM_PlotDecimate8x1M)->Apply(plotCase);
BENCHMARK(BM_PlotAddParameter)->Apply(plotCase)->Iterations(5);
BENCHMARK(BM_PlotPanStep)->Apply(plotCase)->Iterations(20);
BENCHMARK(BM_PlotZoomStep)->Apply(plotCase)->Iterations(20);

}  // namespace

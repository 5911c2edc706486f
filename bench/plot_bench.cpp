// Speed of the plot workspace on the simulated 1 000 000-frame log (offscreen), with a plain
// min/max scan of 1 M values as the reference to read the others against:
//   BM_PlotReferenceScan   std::minmax_element over 1 M doubles
//   BM_PlotDecimate8x1M    envelopes of 8 series of 1 M samples each for a 1600-pixel plot
//   BM_PlotAddParameter    one parameter added: its samples read, envelope drawn
//   BM_PlotPanStep         4 panels x 2 parameters: one pan step, envelopes and a full repaint
//   BM_PlotZoomStep        the same for one zoom step
// and with a million samples in every plotted parameter (synthetic values at each of the log's
// 1 M frame times, so passes and gaps are the log's):
//   BM_PlotAddParameter1M  one 1 M-sample parameter added: samples taken, pyramid built, drawn
//   BM_PlotPanStep1M       4 panels x 2 parameters x 1 M samples: one pan step, repainted
//   BM_PlotZoomStep1M      the same for one zoom step
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <memory>

#include "bench_logs.h"
#include "session/open_log.h"
#include "session/plot_data.h"
#include "session/plot_envelope.h"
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
    std::vector<std::unique_ptr<orvex::PlotSeries>> series;
    for (std::size_t k = 0; k < 8; ++k) {
        orvex::Samples s;
        s.values = wave(kSamples, double(k));
        s.times.resize(kSamples);
        for (std::size_t i = 0; i < kSamples; ++i) s.times[i] = 1e9 + double(i) * 0.5;
        series.push_back(std::make_unique<orvex::PlotSeries>(std::move(s)));
    }
    const double from = 1e9, to = 1e9 + kSamples * 0.5;
    bool zoomed = false;
    for (auto _ : state) {
        const double end = zoomed ? from + (to - from) / 3 : to;  // a zoom level, then the whole
        for (const auto& s : series) {
            auto line = orvex::decimate(*s, from, end, kWidth);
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

// Every frame time of the log, ascending: the time axis of the synthetic series.
const std::vector<double>& logFrameTimes() {
    static std::vector<double> times;
    if (times.empty()) {
        const orvex::Session& session = loadedSession();
        for (std::size_t slot = 1; slot <= session.frames.count(); ++slot) {
            const auto t = session.frames.frameTime(slot);
            if (!(t == orvex::kZeroDate)) times.push_back(static_cast<double>(t.seconds));
        }
        std::sort(times.begin(), times.end());
    }
    return times;
}

// A telemetry-like series per index: a slow wave, noise and a rare spike.
orvex::Samples syntheticSamples(orvex::ParameterIndex index) {
    orvex::Samples s;
    s.times = logFrameTimes();
    s.values.resize(s.times.size());
    s.frameSlots.resize(s.times.size());
    std::uint32_t noise = 12345u + std::uint32_t(index);
    for (std::size_t i = 0; i < s.times.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double jitter = double(noise >> 8) / double(1u << 24) - 0.5;
        s.values[i] = std::sin(double(i) * 2e-5 * double(index % 7 + 1)) * 10 + jitter;
        if (noise % 100'003u == 0) s.values[i] += 40;
        s.frameSlots[i] = static_cast<std::uint32_t>(i + 1);
    }
    return s;
}

// Shown (on the offscreen platform), so that a repaint also composes the plot's buffers into the
// window as it does on a screen. Made by each case (a shown widget must go before the application).
std::unique_ptr<orvex::ui::PlotCanvas> workspace1M() {
    auto canvas = std::make_unique<orvex::ui::PlotCanvas>();
    canvas->setSession(&loadedSession());
    canvas->setSampleSource(syntheticSamples);
    canvas->resize(kWidth, kHeight);
    canvas->show();
    QApplication::processEvents();
    for (int p = 0; p < 4; ++p) {
        canvas->addParameter(kPanelParameters[p][0]);
        const int panel = static_cast<int>(canvas->layout().panels.size()) - 1;
        canvas->addParameter(kPanelParameters[p][1], panel);
    }
    QApplication::processEvents();
    return canvas;
}

void BM_PlotAddParameter1M(benchmark::State& state) {
    orvex::ui::PlotCanvas canvas;
    canvas.layOutFor(kWidth, kHeight);
    canvas.setSession(&loadedSession());
    const orvex::Samples prepared = syntheticSamples(33);
    for (auto _ : state) {
        state.PauseTiming();
        canvas.setSampleSource({});  // no cached samples
        canvas.setSampleSource([&prepared](orvex::ParameterIndex) { return prepared; });
        state.ResumeTiming();
        canvas.addParameter(33);
        canvas.plot()->replot(QCustomPlot::rpImmediateRefresh);
    }
    state.counters["samples"] = double(prepared.size());
    tableRow(state);
}

void BM_PlotPanStep1M(benchmark::State& state) {
    const auto shown = workspace1M();
    orvex::ui::PlotCanvas& canvas = *shown;
    canvas.setTimeRange(canvas.wholeLog());
    double step = 0.02;
    for (auto _ : state) {
        canvas.panTime(step);
        canvas.plot()->replot(QCustomPlot::rpImmediateRefresh);
        step = -step;
    }
    tableRow(state);
}

void BM_PlotZoomStep1M(benchmark::State& state) {
    const auto shown = workspace1M();
    orvex::ui::PlotCanvas& canvas = *shown;
    canvas.setTimeRange(canvas.wholeLog());
    bool in = true;
    for (auto _ : state) {
        canvas.zoomTime(in ? 0.8 : 1.25);
        canvas.plot()->replot(QCustomPlot::rpImmediateRefresh);
        in = !in;
    }
    state.counters["samples_per_parameter"] = double(logFrameTimes().size());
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
BENCHMARK(BM_PlotAddParameter1M)->Apply(plotCase)->Iterations(5);
BENCHMARK(BM_PlotPanStep1M)->Apply(plotCase)->Iterations(20);
BENCHMARK(BM_PlotZoomStep1M)->Apply(plotCase)->Iterations(20);

}  // namespace

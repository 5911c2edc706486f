// Speed of the core on simulated logs of 5 000, 100 000 and 1 000 000 frames:
//   BM_Baseline         read every line and hex-parse its 32 bytes, nothing else (also 10M)
//   BM_LoadDecodeAll    openLog into a fresh session: the load and the decode-all pass (also 10M)
//   BM_LoadDecodeAllDerived  the same with five derived parameters evaluated (also 10M)
//   BM_DerivedEvaluate  those five evaluated alone over a loaded session
//   BM_DecodePass       the decode pass alone (decodeLog) over a loaded session's frames; on one
//                       thread too (BM_DecodePass1), where its CPU time is the whole work
//   BM_SelectParameter  one selection of a parameter on a loaded session
//   BM_CsvExport        the content of all three CSV export sets
//   BM_CsvWrite         the three CSV files written to a scratch folder
// Every benchmark reports wall-clock time, the frame count and the cost per frame. scripts/bench
// builds, runs and tabulates them.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_logs.h"
#include "decode/decode_log.h"
#include "ingest/frame_bytes.h"
#include "ingest/line_reader.h"
#include "session/csv_dialog_model.h"
#include "session/derived_parameters.h"
#include "session/open_log.h"
#include "session/parameter_selection.h"
#include "session/session.h"

namespace {

using orvex::bench::simulatedLog;

// Frame counts and the timed iterations of each repetition; with kRepetitions repetitions and
// the median reported, a run of all benchmarks takes about a minute and a half on 2 cores.
struct Size {
    std::int64_t frames;
    benchmark::IterationCount loads;    // whole-file benchmarks
    benchmark::IterationCount selects;  // benchmarks on a loaded session
};
constexpr Size kSizes[] = {{5'000, 40, 100}, {100'000, 6, 15}, {1'000'000, 2, 4}};
// A mission archive: only the baseline and the load run at this size.
constexpr Size kArchive = {10'000'000, 1, 1};
constexpr int kRepetitions = 3;  // the median resists a busy machine better than one long run

constexpr orvex::ParameterIndex kSelectedIndices[] = {33, 363};  // EPS #1, OBC #2

void reportFrames(benchmark::State& state, std::int64_t frames) {
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames));
    // Inverted rate of frames per second: seconds of wall-clock time per frame ("...ns" shown).
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(frames),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::unique_ptr<orvex::Session> loadSession(const std::string& path) {
    auto session = std::make_unique<orvex::Session>();
    const orvex::LoadResult result = orvex::openLog(*session, path);
    if (!result.ok) throw std::runtime_error(result.error);
    return session;
}

// One loaded session kept between the benchmarks that only read or re-scan it.
orvex::Session& loadedSession(std::int64_t frames) {
    static std::int64_t loadedFrames = -1;
    static std::unique_ptr<orvex::Session> session;
    if (loadedFrames != frames) {
        session.reset();  // never two large sessions at once
        session = loadSession(simulatedLog(static_cast<std::size_t>(frames)));
        loadedFrames = frames;
    }
    return *session;
}

// The reference loop: stream the file through the loader's buffer, split the lines with memchr
// and turn each line's 32 hex pairs into bytes through a table. Anything a load does costs at
// least this.
constexpr std::array<std::uint8_t, 256> kHexValues = [] {
    std::array<std::uint8_t, 256> v{};
    for (int d = 0; d < 10; ++d)
        v[static_cast<std::size_t>('0' + d)] = static_cast<std::uint8_t>(d);
    for (int d = 0; d < 6; ++d)
        v[static_cast<std::size_t>('A' + d)] = static_cast<std::uint8_t>(10 + d);
    return v;
}();

std::uint64_t hexParseLines(std::string_view run, std::int64_t& lines) {
    std::uint64_t sum = 0;
    const char* p = run.data();
    const char* end = p + run.size();
    while (p < end) {
        const char* lf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* lineEnd = lf != nullptr ? lf : end;
        if (lineEnd - p >= 102) {
            for (int i = 0; i < 32; ++i) {
                const auto* digits = reinterpret_cast<const unsigned char*>(p + 7 + 3 * i);
                sum +=
                    static_cast<std::uint8_t>((kHexValues[digits[0]] << 4) | kHexValues[digits[1]]);
            }
            ++lines;
        }
        p = lineEnd + 1;
    }
    return sum;
}

void BM_Baseline(benchmark::State& state) {
    const std::int64_t frames = state.range(0);
    const std::string& path = simulatedLog(static_cast<std::size_t>(frames));
    for (auto _ : state) {
        orvex::LineReader reader;
        std::string reason;
        if (!reader.open(path, reason)) {
            state.SkipWithError(reason.c_str());
            return;
        }
        std::uint64_t sum = 0;
        std::int64_t lines = 0;
        std::string_view run;
        while (reader.nextBlock(run)) sum += hexParseLines(run, lines);
        benchmark::DoNotOptimize(sum);
        if (reader.failed() || lines != frames) {
            state.SkipWithError("the log did not read back whole");
            return;
        }
    }
    reportFrames(state, frames);
}

void BM_LoadDecodeAll(benchmark::State& state) {
    const std::int64_t frames = state.range(0);
    const std::string& path = simulatedLog(static_cast<std::size_t>(frames));
    std::unique_ptr<orvex::Session> session;
    for (auto _ : state) {
        // Freeing the previous session and making a fresh one are not part of a load.
        state.PauseTiming();
        session.reset();
        session = std::make_unique<orvex::Session>();
        state.ResumeTiming();
        const orvex::LoadResult result = orvex::openLog(*session, path);
        if (!result.ok || result.report.frames != static_cast<std::size_t>(frames)) {
            state.SkipWithError(("load failed: " + result.error).c_str());
            return;
        }
        benchmark::DoNotOptimize(session->table.rowCount());
    }
    session.reset();  // the timer stops with the loop
    reportFrames(state, frames);
}

// The pass that classifies every frame and settles the scans, without the load around it.
void BM_DecodePass(benchmark::State& state) {
    const std::int64_t frames = state.range(0);
    const orvex::Session& session = loadedSession(frames);
    const auto threads = static_cast<unsigned>(state.range(1));
    for (auto _ : state) {
        const orvex::DecodedLog log = orvex::decodeLog(session.frames, 0, {}, threads);
        benchmark::DoNotOptimize(log.table.rowCount());
    }
    reportFrames(state, frames);
}

// The five derived parameters of bench/five_derived.toml.
orvex::DerivedRead fiveDerived() {
    return orvex::readDerivedFile(ORVEX_FIVE_DERIVED_PATH);
}

// BM_LoadDecodeAll with five derived parameters evaluated after the decode pass: what
// `orvex-decode current --derived FILE` costs against `current`.
void BM_LoadDecodeAllDerived(benchmark::State& state) {
    const std::int64_t frames = state.range(0);
    const std::string& path = simulatedLog(static_cast<std::size_t>(frames));
    const orvex::DerivedRead five = fiveDerived();
    if (!five.problems.empty() || five.definitions.size() != 5) {
        state.SkipWithError("the five derived parameters do not read");
        return;
    }
    std::unique_ptr<orvex::Session> session;
    for (auto _ : state) {
        state.PauseTiming();
        session.reset();
        session = std::make_unique<orvex::Session>();
        orvex::useDerivedDefinitions(*session, five.definitions, "bench");
        state.ResumeTiming();
        const orvex::LoadResult result = orvex::openLog(*session, path);
        if (!result.ok || result.report.frames != static_cast<std::size_t>(frames)) {
            state.SkipWithError(("load failed: " + result.error).c_str());
            return;
        }
        benchmark::DoNotOptimize(orvex::derivedSeries(*session, 1005).rows.size());
    }
    session.reset();
    reportFrames(state, frames);
}

// The five derived parameters alone, evaluated from the first row of a loaded session.
void BM_DerivedEvaluate(benchmark::State& state) {
    const std::int64_t frames = state.range(0);
    orvex::Session& session = loadedSession(frames);
    orvex::useDerivedDefinitions(session, fiveDerived().definitions, "bench");
    for (auto _ : state) {
        orvex::updateDerived(session, true);
        benchmark::DoNotOptimize(orvex::derivedSeries(session, 1005).rows.size());
    }
    session.derived = {};
    reportFrames(state, frames);
}

void BM_SelectParameter(benchmark::State& state) {
    const std::int64_t frames = state.range(0);
    const auto index = static_cast<orvex::ParameterIndex>(state.range(1));
    orvex::Session& session = loadedSession(frames);
    for (auto _ : state) {
        orvex::selectParameter(session, index);
        benchmark::DoNotOptimize(session.model.seriesLines.size());
    }
    state.counters["series_lines"] =
        benchmark::Counter(static_cast<double>(session.model.seriesLines.size()));
    reportFrames(state, frames);
}

void BM_CsvExport(benchmark::State& state) {
    const std::int64_t frames = state.range(0);
    const orvex::Session& session = loadedSession(frames);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const orvex::CsvExportSet& set : orvex::csvExportSets()) {
            const std::string content = orvex::csvContent(orvex::csvSource(session), ',', set);
            bytes += content.size();
            benchmark::DoNotOptimize(content.data());
        }
    }
    state.counters["csv_bytes"] = benchmark::Counter(static_cast<double>(bytes));
    reportFrames(state, frames);
}

void BM_CsvWrite(benchmark::State& state) {
    const std::int64_t frames = state.range(0);
    orvex::Session& session = loadedSession(frames);
    // The files go beside the log; point the log path into a scratch folder for the run.
    const std::string folder = orvex::bench::scratchFolder("csv-" + std::to_string(frames));
    const std::string realPath = session.logPath;
    session.logPath = (std::filesystem::path(folder) / "frames.log").string();
    for (auto _ : state) {
        for (const orvex::CsvExportSet& set : orvex::csvExportSets()) {
            const orvex::CsvWriteResult result = orvex::writeCsvFile(session, ',', set);
            if (!result.ok) {
                state.SkipWithError(result.status.c_str());
                break;
            }
        }
    }
    session.logPath = realPath;
    std::filesystem::remove_all(folder);
    reportFrames(state, frames);
}

template <typename Fn>
benchmark::internal::Benchmark* add(const char* name, Fn fn) {
    return benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
}

void registerAll() {
    std::vector<Size> loads(std::begin(kSizes), std::end(kSizes));
    loads.push_back(kArchive);
    for (const Size& s : loads) {
        add("BM_Baseline", BM_Baseline)->ArgName("frames")->Arg(s.frames)->Iterations(s.loads);
    }
    for (const Size& s : loads) {
        add("BM_LoadDecodeAll", BM_LoadDecodeAll)
            ->ArgName("frames")
            ->Arg(s.frames)
            ->Iterations(s.loads);
    }
    for (const Size& s : loads) {
        add("BM_LoadDecodeAllDerived", BM_LoadDecodeAllDerived)
            ->ArgName("frames")
            ->Arg(s.frames)
            ->Iterations(s.loads);
    }
    // Grouped by size so that each size's session is loaded once for all of them.
    for (const Size& s : kSizes) {
        add("BM_DecodePass", BM_DecodePass)
            ->ArgNames({"frames", "threads"})
            ->Args({s.frames, 0})
            ->Iterations(s.loads);
        add("BM_DecodePass1", BM_DecodePass)
            ->ArgNames({"frames", "threads"})
            ->Args({s.frames, 1})
            ->Iterations(s.loads);
        for (const orvex::ParameterIndex index : kSelectedIndices) {
            add("BM_SelectParameter", BM_SelectParameter)
                ->ArgNames({"frames", "index"})
                ->Args({s.frames, index})
                ->Iterations(s.selects);
        }
        add("BM_CsvExport", BM_CsvExport)->ArgName("frames")->Arg(s.frames)->Iterations(s.selects);
        add("BM_DerivedEvaluate", BM_DerivedEvaluate)
            ->ArgName("frames")
            ->Arg(s.frames)
            ->Iterations(s.selects);
        add("BM_CsvWrite", BM_CsvWrite)->ArgName("frames")->Arg(s.frames)->Iterations(s.selects);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        // Generate every input log up front, outside any timed region.
        for (const Size& s : kSizes) simulatedLog(static_cast<std::size_t>(s.frames));
        simulatedLog(static_cast<std::size_t>(kArchive.frames));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvex_bench: %s\n", e.what());
        return 1;
    }
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

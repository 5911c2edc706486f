// The window's views of a followed log: the sample log is written in pieces cut at random places
// (mid-line too), the window following it with the Plots window open on three parameters, the
// Limits panel and the frame inspector open. After every piece each view must show what it shows
// after a fresh load of the same bytes: the plotted samples, the passes and range presets (those
// moving with the log ending a step ahead of it), the excursions, the values list's limit states,
// the inspector's newest frame. At the end the Limits panel lists what orvex-decode limits prints
// for the file.
#include <QComboBox>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "decode/limits_file.h"
#include "ingest/frame_bytes.h"
#include "session/excursions.h"
#include "session/open_log.h"
#include "session/plot_data.h"
#include "session/plot_workspace.h"
#include "session/session.h"
#include "test_support.h"
#include "ui/frame_inspector.h"
#include "ui/limits_panel.h"
#include "ui/log_follower.h"
#include "ui/main_window.h"
#include "ui/plots/plot_canvas.h"
#include "ui/plots/plots_window.h"
#include "window_test_main.h"
#include "window_test_support.h"

using orvex::ParameterIndex;
using orvex::RangeChoice;
using orvex::RangeKind;
using orvex::ui::MainWindow;

namespace {

// Tighter than the shipped limits, so that the battery and bus voltages leave them again and
// again: excursions open, grow and end across the pieces.
const char* const kTightLimits =
    "[33]\nred_low = 3.8\nyellow_low = 3.9\nyellow_high = 4.0\nred_high = 4.1\n\n"
    "[70]\nyellow_low = 3.95\nyellow_high = 4.05\n";

constexpr ParameterIndex kPlotted[] = {33, 70, 342};
constexpr ParameterIndex kAddedLater = 36;

std::string sampleBytes() {
    std::ifstream in(ORVEX_SAMPLES_DIR "/orvex1-sample.log", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Cut points after a first piece of at least a third of the file; mt19937's output is the same
// everywhere, and it is used without a distribution, whose results are the library's own.
std::vector<std::size_t> cuts(std::size_t size, unsigned seed, int pieces) {
    std::mt19937 random(seed);
    std::vector<std::size_t> at{size / 3 + random() % (size / 6)};
    for (int k = 1; k < pieces; ++k) at.push_back(at.front() + random() % (size - at.front()));
    std::sort(at.begin(), at.end());
    at.push_back(size);
    return at;
}

void compareSamples(const orvex::Samples* shown, const orvex::Samples& fresh, ParameterIndex i) {
    QVERIFY2(shown != nullptr, qPrintable(QStringLiteral("%1 is not plotted").arg(i)));
    QCOMPARE(shown->times, fresh.times);
    QCOMPARE(shown->values, fresh.values);
    QCOMPARE(shown->frameSlots, fresh.frameSlots);
}

}  // namespace

class FollowViewsTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void viewsOfAFollowedLogEqualAFreshLoad_data();
    void viewsOfAFollowedLogEqualAFreshLoad();
    void aLogWrittenAnewIsShownAnew();

  private:
    void append(const std::string& bytes) {
        std::ofstream(path_.toStdString(), std::ios::binary | std::ios::app) << bytes;
        // What the system does when the file changes.
        QMetaObject::invokeMethod(&window_->follower()->watcher(), "fileChanged",
                                  Qt::DirectConnection, Q_ARG(QString, path_));
    }
    // The session a fresh load of the bytes up to the last line end gives.
    std::unique_ptr<orvex::Session> freshLoad(const std::string& written) const;
    // Opens the log holding bytes with the battery voltage selected, the inspector on its newest
    // frame, the Limits panel and the Plots window on the three parameters.
    void openViews(const std::string& bytes);
    // followed: the log grew since the choice, and the preset ends a step ahead of it.
    void compareViews(const orvex::Session& fresh, const RangeChoice& choice, bool followed);
    void compareWithCommandLine();

    std::unique_ptr<orvex::test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    QString path_;
    std::string limitsPath_;
};

void FollowViewsTest::init() {
    dir_ = std::make_unique<orvex::test::TempDir>();
    path_ = QString::fromStdString((dir_->path() / "live.log").string());
    limitsPath_ = dir_->writeFile("tight.toml", kTightLimits);
    window_ = std::make_unique<MainWindow>();
    window_->setMessageHook(
        [](QMessageBox::Icon, const QString& text) { QFAIL(qPrintable(text)); });
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->useLimitsFile(QString::fromStdString(limitsPath_));
}

void FollowViewsTest::cleanup() {
    window_.reset();
    dir_.reset();
}

std::unique_ptr<orvex::Session> FollowViewsTest::freshLoad(const std::string& written) const {
    const std::string complete = written.substr(0, written.rfind('\n') + 1);
    auto fresh = std::make_unique<orvex::Session>();
    const orvex::LoadResult result = orvex::openLog(*fresh, dir_->writeFile("fresh.log", complete));
    if (!result.ok) qFatal("the fresh load failed: %s", result.error.c_str());
    return fresh;
}

void FollowViewsTest::viewsOfAFollowedLogEqualAFreshLoad_data() {
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("pieces");
    QTest::newRow("few large pieces") << 7u << 4;
    QTest::newRow("many small pieces") << 2012u << 14;
    QTest::newRow("another cut") << 31337u << 9;
}

void FollowViewsTest::viewsOfAFollowedLogEqualAFreshLoad() {
    QFETCH(unsigned, seed);
    QFETCH(int, pieces);
    const std::string bytes = sampleBytes();
    QVERIFY(bytes.size() > 100000);
    const std::vector<std::size_t> at = cuts(bytes.size(), seed, pieces);

    openViews(bytes.substr(0, at.front()));
    if (QTest::currentTestFailed()) return;
    orvex::ui::PlotCanvas* canvas = window_->plotsWindow()->canvas();

    // The presets in turn, each kept as chosen while the log grows.
    const RangeChoice choices[] = {{RangeKind::lastHour, 0, {}},
                                   {RangeKind::wholeLog, 0, {}},
                                   {RangeKind::lastDay, 0, {}},
                                   {RangeKind::pass, 1, {}}};
    for (std::size_t piece = 1; piece < at.size(); ++piece) {
        const RangeChoice& choice = choices[piece % std::size(choices)];
        canvas->setRangeChoice(choice);
        append(bytes.substr(at[piece - 1], at[piece] - at[piece - 1]));
        if (piece == 2) QVERIFY(window_->plotsWindow()->addParameter(kAddedLater));
        const std::unique_ptr<orvex::Session> fresh = freshLoad(bytes.substr(0, at[piece]));
        QCOMPARE(window_->session().frames.count(), fresh->frames.count());
        compareViews(*fresh, choice, true);
        if (QTest::currentTestFailed()) {
            qWarning("after piece %zu of %zu (bytes %zu)", piece, at.size() - 1, at[piece]);
            return;
        }
    }
    compareWithCommandLine();
}

void FollowViewsTest::openViews(const std::string& bytes) {
    std::ofstream(path_.toStdString(), std::ios::binary) << bytes;
    QVERIFY(window_->openLog(path_));
    QVERIFY(window_->following());
    auto* battery = orvex::test::namedChild<QRadioButton>(*window_, QStringLiteral("Option1_33"));
    orvex::test::namedChild<QTabWidget>(*window_, QStringLiteral("Beacon"))
        ->setCurrentWidget(battery->parentWidget());
    orvex::test::clickOption(battery);
    window_->inspectSeriesLine(-1);
    QVERIFY(window_->frameInspector() != nullptr);
    window_->showLimitsPanel();
    for (const ParameterIndex index : kPlotted) window_->addToPlot(index);
    QCOMPARE(window_->plotsWindow()->canvas()->layout().panels.size(), std::size(kPlotted));
}

// A log shortened and written again from its start (a receiver started anew) is read from its
// first byte: every view shows what a fresh load of the new content shows, not what it had.
void FollowViewsTest::aLogWrittenAnewIsShownAnew() {
    const std::string bytes = sampleBytes();
    openViews(bytes);
    if (QTest::currentTestFailed()) return;
    const std::size_t before = window_->session().frames.count();
    const RangeChoice choice{RangeKind::lastDay, 0, {}};
    window_->plotsWindow()->canvas()->setRangeChoice(choice);
    const std::string shorter = bytes.substr(0, bytes.size() / 2);
    std::ofstream(path_.toStdString(), std::ios::binary | std::ios::trunc) << shorter;
    QMetaObject::invokeMethod(&window_->follower()->watcher(), "fileChanged", Qt::DirectConnection,
                              Q_ARG(QString, path_));
    const std::unique_ptr<orvex::Session> fresh = freshLoad(shorter);
    QCOMPARE(window_->session().frames.count(), fresh->frames.count());
    QVERIFY(fresh->frames.count() < before);
    compareViews(*fresh, choice, false);
}

void FollowViewsTest::compareViews(const orvex::Session& fresh, const RangeChoice& choice,
                                   bool followed) {
    const MainWindow& w = *window_;
    // The plot workspace: every trace, the passes, the whole log and the preset's range.
    orvex::ui::PlotCanvas* canvas = w.plotsWindow()->canvas();
    for (const orvex::PlotPanelLayout& panel : canvas->layout().panels) {
        for (const orvex::PlotTrace& trace : panel.traces) {
            compareSamples(canvas->plottedSamples(trace.index),
                           orvex::parameterSamples(fresh, trace.index), trace.index);
            if (QTest::currentTestFailed()) return;
        }
    }
    const std::vector<orvex::TimeRange> passes = orvex::logPasses(fresh);
    const orvex::TimeRange whole = orvex::logTimeRange(fresh);
    QCOMPARE(canvas->passes(), passes);
    QCOMPARE(canvas->wholeLog(), whole);
    QCOMPARE(canvas->timeRange(), followed ? *orvex::followedRange(choice, whole, passes)
                                           : *orvex::resolveRange(choice, whole, passes));
    if (choice.kind != RangeKind::pass && followed) QVERIFY(canvas->timeRange().to > whole.to);
    if (choice.kind != RangeKind::pass && !followed) QCOMPARE(canvas->timeRange().to, whole.to);
    auto* passList =
        orvex::test::namedChild<QComboBox>(*w.plotsWindow(), QStringLiteral("RangePass"));
    QCOMPARE(std::size_t(passList->count()), passes.size());

    // The Limits panel and the limit marks.
    const orvex::LimitSet& limits = w.limits();
    const std::vector<orvex::Excursion> expected =
        orvex::findAllExcursions(fresh.frames, fresh.table, limits);
    const std::vector<orvex::Excursion>& listed = w.limitsPanel()->excursions();
    QCOMPARE(listed.size(), expected.size());
    auto* table =
        orvex::test::namedChild<QTableWidget>(*w.limitsPanel(), QStringLiteral("LimitsTable"));
    QCOMPARE(std::size_t(table->rowCount()), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const orvex::Excursion& a = listed[k];
        const orvex::Excursion& b = expected[k];
        QCOMPARE(a.index, b.index);
        QCOMPARE(a.state, b.state);
        QCOMPARE(a.firstRow, b.firstRow);
        QCOMPARE(a.lastRow, b.lastRow);
        QCOMPARE(a.frames, b.frames);
        QCOMPARE(a.worstRow, b.worstRow);
        const std::vector<std::size_t> rows = orvex::seriesRows(fresh.table, b.index);
        const bool going = rows.back() == b.lastRow;
        QCOMPARE(table->item(int(k), 3)->text().endsWith(QStringLiteral("still out at the end")),
                 going);
    }
    for (const ParameterIndex index : {ParameterIndex(33), ParameterIndex(70)}) {
        QCOMPARE(w.limitState(index),
                 orvex::currentLimitState(fresh.table, index, *limits.find(index)));
    }
    // The values list's marks, one per line of the battery voltage.
    QCOMPARE(w.seriesView().index(), ParameterIndex(33));
    QCOMPARE(w.seriesView().states(), orvex::seriesStates(fresh.table, 33, *limits.find(33)));

    // The inspector opened on the newest frame shows the newest one.
    const orvex::ui::FrameInspector* inspector = w.frameInspector();
    QVERIFY(inspector != nullptr && inspector->isVisible());
    QVERIFY(inspector->followsNewest());
    QCOMPARE(inspector->inspection().slot, orvex::seriesRows(fresh.table, 33).back());
    QCOMPARE(inspector->inspection().frameCount, fresh.frames.count());
}

// Index, state, first and last frame time and frames of each line orvex-decode limits prints.
void FollowViewsTest::compareWithCommandLine() {
    QProcess decode;
    decode.start(QStringLiteral(ORVEX_DECODE_PATH),
                 {QStringLiteral("limits"), path_, QStringLiteral("--limits"),
                  QString::fromStdString(limitsPath_)});
    QVERIFY(decode.waitForFinished(60000));
    QStringList lines = QString::fromUtf8(decode.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(lines.takeFirst(), QStringLiteral("index\tcaption\tstate\tfrom\tto\tworst\tframes"));
    lines.removeAll(QString());
    const orvex::Session& s = window_->session();
    const std::vector<orvex::Excursion>& listed = window_->limitsPanel()->excursions();
    QCOMPARE(std::size_t(lines.size()), listed.size());
    QVERIFY(listed.size() > 20);
    for (std::size_t k = 0; k < listed.size(); ++k) {
        const QStringList fields = lines[int(k)].split(QLatin1Char('\t'));
        const orvex::Excursion& e = listed[k];
        QCOMPARE(fields.value(0).toInt(), e.index);
        QCOMPARE(fields.value(2).toStdString(), std::string(orvex::limitStateName(e.state)));
        QCOMPARE(fields.value(3).toStdString(),
                 orvex::frameTimeText(s.frames.frameTime(e.firstRow)));
        QCOMPARE(fields.value(4).toStdString(),
                 orvex::frameTimeText(s.frames.frameTime(e.lastRow)));
        QCOMPARE(fields.value(6).toULongLong(), qulonglong(e.frames));
    }
}

ORVEX_WINDOW_TEST(FollowViewsTest)
#include "follow_views_test.moc"

// The values list, its count and the chart of the series lines' parameter.
#include "ui/series_panel.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <array>

#include "decode/catalogue.h"
#include "ingest/display_text.h"
#include "session/session.h"
#include "ui/chart_view.h"
#include "ui/form_controls.h"
#include "ui/limit_marks.h"
#include "ui/safe_save.h"
#include "ui/string_list_model.h"
#include "ui/widget_helpers.h"

namespace orvex::ui {
namespace {

QString shown(const std::string& singleByte) {
    return QString::fromStdString(displayText(singleByte));
}

// "Battery Voltage" -> "battery-voltage": safe in a file name on any system.
QString slug(const QString& caption) {
    QString out;
    for (const QChar ch : caption.toLower()) {
        if (ch.isLetterOrNumber() && ch.unicode() < 128) {
            out += ch;
        } else if (!out.isEmpty() && !out.endsWith(QLatin1Char('-'))) {
            out += QLatin1Char('-');
        }
    }
    while (out.endsWith(QLatin1Char('-'))) out.chop(1);
    return out;
}

}  // namespace

SeriesPanel::SeriesPanel(const Session& session, const SeriesView& view, QObject* parent)
    : QObject(parent), session_(session), view_(view) {}

void SeriesPanel::placeChart(QWidget* form, const QRect& frame) {
    chartFrame_ = new QGroupBox(form);
    chartFrame_->setObjectName(QStringLiteral("Frame1"));
    chartFrame_->setGeometry(frame);
    chartFrame_->setFont(sansFont(9.75, true));
    chart_ = new ChartView(chartFrame_);
    chart_->setObjectName(QStringLiteral("MSChart1"));
    chart_->setFont(sansFont());
    chart_->setGeometry(8, 16, frame.width() - 16, frame.height() - 24);
    chart_->setToolTip(QStringLiteral("graphical value"));
    chart_->setInputs([this] { return inputsOf(session_); });
}

void SeriesPanel::placeList(QWidget* form) {
    linesModel_ = new StringListModel(&session_, &session_.model.seriesLines, this);
    valuesList_ = makeList(form, "List1", QRect(8, 656, 393, 109), fixedFont(9), linesModel_);
    makeLabel(form, "Label6", QRect(8, 768, 81, 17), QStringLiteral("values"), false);
    lineCount_ = makeLabel(form, "Label3", QRect(344, 768, 49, 17), {}, true);
    // The marks of the value boxes, as high as a line so that the lines keep their height.
    const int line = valuesList_->fontMetrics().height();
    valuesList_->setIconSize(QSize(line - 2, line - 2));
    linesModel_->setDecoration(
        [this, icons = std::array<QIcon, 6>{}](int row, int role) mutable -> QVariant {
            const std::vector<LimitState>& states = view_.states();
            if (std::size_t(row) >= states.size()) return {};
            const LimitState state = states[std::size_t(row)];
            if (state == LimitState::Normal) return {};
            if (role == Qt::BackgroundRole) return limitBackground(state);
            if (role == Qt::ForegroundRole) return limitForeground(state);
            // Lines keep their height, so the mark beside the colour is the font: bold, underlined
            // for red, italic for a change.
            if (role == Qt::FontRole) return limitFont(valuesList_->font(), state);
            if (role == Qt::DecorationRole) {
                QIcon& icon = icons[std::size_t(state)];  // drawn once, not at each repaint
                if (icon.isNull()) icon = limitIcon(state);
                return icon;
            }
            if (role == Qt::ToolTipRole) return limitDescription(state, *view_.limits());
            return {};
        });
}

void SeriesPanel::showAnew() {
    resetList(valuesList_, linesModel_);
    showCounts();
    chart_->showChart(session_.model.chart);
    describeChart();
    showLimits(bands_);
}

void SeriesPanel::showGrown() {
    growList(valuesList_, linesModel_);
    showCounts();
    chart_->extendChart(session_.model.chart);
    describeChart();
    showLimits(bands_);
}

void SeriesPanel::showLimits(bool bands) {
    bands_ = bands;
    const bool on = bands && view_.index() != 0 && view_.chartIndex() == view_.index();
    chart_->setLimitBands(on ? view_.limits() : nullptr, view_.states());
    valuesList_->viewport()->update();
}

void SeriesPanel::showCounts() {
    const WindowModel& m = session_.model;
    lineCount_->setText(m.seriesCount ? QString::number(*m.seriesCount) : QString());
    const QString title = shown(m.chartTitle);
    if (chartFrame_->title() != title) chartFrame_->setTitle(title);
}

QString SeriesPanel::lineTime(int line) const {
    const LineList& lines = session_.model.seriesLines;
    if (line < 0 || static_cast<std::size_t>(line) >= lines.size()) return {};
    const std::string text = lineText(session_, lines, static_cast<std::size_t>(line));
    const std::size_t end = text.find(" UTC:");
    return shown(text.substr(0, end == std::string::npos ? text.size() : end));
}

// What the chart needs beyond its points: the rows' full times and the unit for the hover
// readout, and the title and a file name for exports.
void SeriesPanel::describeChart() {
    const std::string& title = session_.model.chartTitle;
    const std::size_t rows = session_.model.chart.values.size();
    // The series lines belong to the chart only while they are the charted parameter's.
    const bool linesMatch =
        view_.chartIndex() == view_.index() && session_.model.seriesLines.size() == rows;
    chart_->setRowTimes(linesMatch
                            ? ChartView::RowTimes([this](int row) { return lineTime(row - 1); })
                            : ChartView::RowTimes());
    const ParameterEntry* entry = findParameter(view_.chartIndex());
    if (entry == nullptr) {
        chart_->setDescription(shown(title), QString(), QString());
        return;
    }
    const QString caption = shown(std::string(entry->caption));
    QString name = QStringLiteral("%1_%2").arg(entry->index).arg(slug(caption));
    if (!session_.logPath.empty()) {
        const QString log = QFile::decodeName(QByteArray::fromStdString(session_.logPath));
        name = QFileInfo(log).completeBaseName() + QLatin1Char('_') + name;
    }
    chart_->setDescription(shown(title), shown(std::string(entry->unit)), name);
}

}  // namespace orvex::ui

// The range bar: presets, the searchable pass list and the typed times.
#include "ui/plots/range_bar.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <utility>

#include "ui/plots/plot_canvas.h"
#include "ui/plots/plot_text.h"
#include "ui/widget_helpers.h"

namespace orvex::ui {
namespace {

// The presets in the order of the drop-down.
constexpr RangeKind kPresets[] = {RangeKind::wholeLog, RangeKind::pass, RangeKind::lastHour,
                                  RangeKind::lastDay, RangeKind::fixed};

// Picks the unit by size. Under 120 s gives whole seconds, under 7200 s whole minutes, and
// anything longer hours with one decimal. For example, 90 gives "90 s", 1800 gives "30 min" and
// 9000 gives "2.5 h".
QString spanText(double seconds) {
    if (seconds < 120) return QStringLiteral("%1 s").arg(seconds, 0, 'f', 0);
    if (seconds < 7200) return QStringLiteral("%1 min").arg(seconds / 60, 0, 'f', 0);
    return QStringLiteral("%1 h").arg(seconds / 3600, 0, 'f', 1);
}

}  // namespace

// The text is trimmed and matched case-insensitively, so "z" and "utc" also pass. Missing seconds
// count as 0. "2012-03-17T06:00Z" yields 2012, 03, 17, 06, 00 and seconds 0.
std::optional<double> parseUtcTime(const QString& typed) {
    static const QRegularExpression pattern(
        QStringLiteral(
            "^(\\d{4})-(\\d{2})-(\\d{2})[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?\\s*(?:UTC|Z)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = pattern.match(typed.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    // The pattern only checks digit counts, so "2012-02-30 10:00" or "25:00" match it and are
    // refused here instead.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // Qt::UTC keeps the machine's local zone out of the result, which is whole seconds since the
    // epoch.
    return double(QDateTime(date, time, Qt::UTC).toSecsSinceEpoch());
}

RangeBar::RangeBar(PlotCanvas* canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    presets_ = new QComboBox;
    presets_->setObjectName(QStringLiteral("RangePresets"));
    // These texts must stay in the order of kPresets, because presetChosen maps the item number
    // straight into that array.
    presets_->addItems(
        {tr("Whole log"), tr("One pass"), tr("Last hour"), tr("Last 24 h"), tr("Fixed (from/to)")});
    presets_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    passes_ = new QComboBox;
    passes_->setObjectName(QStringLiteral("RangePass"));
    // Thousands of passes: typing part of a date, time or number narrows the list.
    passes_->setEditable(true);
    // With NoInsert, typed search text never becomes an item. Row i therefore stays pass i+1,
    // which passChosen and showRange rely on.
    passes_->setInsertPolicy(QComboBox::NoInsert);
    // A fragment anywhere in an item matches, such as a time in the middle of the text.
    passes_->completer()->setFilterMode(Qt::MatchContains);
    passes_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    passes_->setMinimumContentsLength(32);
    passes_->setToolTip(tr("Type part of a date, time or pass number to find a pass"));
    from_ = new QLineEdit;
    to_ = new QLineEdit;
    for (QLineEdit* edit : {from_, to_}) {
        edit->setPlaceholderText(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // About twenty digit widths, enough for the nineteen characters of the placeholder.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 20);
        connect(edit, &QLineEdit::returnPressed, this, &RangeBar::applyTyped);
    }
    from_->setObjectName(QStringLiteral("RangeFrom"));
    to_->setObjectName(QStringLiteral("RangeTo"));
    auto* apply = new QPushButton(tr("Apply"));
    apply->setObjectName(QStringLiteral("RangeApply"));
    // activated fires only on a user's choice. The setCurrentIndex calls in showRange therefore do
    // not send the choice back to the canvas.
    connect(presets_, qOverload<int>(&QComboBox::activated), this, &RangeBar::presetChosen);
    connect(passes_, qOverload<int>(&QComboBox::activated), this, &RangeBar::passChosen);
    connect(apply, &QPushButton::clicked, this, &RangeBar::applyTyped);
    pressOnEnter(apply);
    row->addWidget(new QLabel(tr("Time range:")));
    row->addWidget(presets_);
    row->addWidget(passes_, 1);
    row->addSpacing(12);
    row->addWidget(new QLabel(tr("from")));
    row->addWidget(from_);
    row->addWidget(new QLabel(tr("to")));
    row->addWidget(to_);
    row->addWidget(new QLabel(tr("UTC")));
    row->addWidget(apply);
}

void RangeBar::fillPasses() {
    passes_->clear();
    const auto& passes = canvas_->passes();
    // The digit count of the number of passes pads every number to the same width. With 250 passes
    // the width is 3, so pass 7 reads "Pass 007".
    const int width = int(QString::number(passes.size()).size());
    for (std::size_t i = 0; i < passes.size(); ++i) {
        passes_->addItem(
            tr("Pass %1 · %2 · %3")
                .arg(i + 1, width, 10, QLatin1Char('0'))
                .arg(utcText(passes[i].from), spanText(passes[i].to - passes[i].from)));
    }
    passes_->setEnabled(!passes.empty());
    // clear() dropped the selection, so showRange selects the current pass and refreshes the
    // fields again.
    showRange();
}

void RangeBar::passesGrown() {
    const auto& passes = canvas_->passes();
    const auto had = static_cast<std::size_t>(passes_->count());
    const int width = int(QString::number(passes.size()).size());
    // A full refill is needed when the list shrank, or when the digit width changed. Going from 99
    // to 100 passes turns "Pass 07" into "Pass 007" on every row.
    if (passes.size() < had || width != int(QString::number(had).size())) {
        fillPasses();
        return;
    }
    // The last pass listed may have grown; those after it are new.
    for (std::size_t i = had > 0 ? had - 1 : 0; i < passes.size(); ++i) {
        const QString text =
            tr("Pass %1 · %2 · %3")
                .arg(i + 1, width, 10, QLatin1Char('0'))
                .arg(utcText(passes[i].from), spanText(passes[i].to - passes[i].from));
        if (i < had) {
            // Most appends leave the listed span as it reads: nothing to draw again.
            if (passes_->itemText(int(i)) != text) passes_->setItemText(int(i), text);
        } else {
            passes_->addItem(text);
        }
    }
    passes_->setEnabled(!passes.empty());
    showRange();
}

void RangeBar::showRange() {
    const TimeRange r = canvas_->timeRange();
    for (const auto& [field, t] : {std::pair{from_, r.from}, std::pair{to_, r.to}}) {
        // Each field is written only when its text differs, so an unchanged range leaves a field's
        // text as it stands.
        const QString text = utcText(t).chopped(4);
        if (field->text() != text) field->setText(text);
    }
    // Clears the red marks of an earlier failed apply, since the fields now hold the canvas's own
    // range.
    markField(from_, false);
    markField(to_, false);
    const RangeChoice& choice = canvas_->layout().range;
    for (int i = 0; i < int(std::size(kPresets)); ++i)
        if (kPresets[i] == choice.kind) presets_->setCurrentIndex(i);
    // Pass numbers count from 1, so pass 3 selects row 2.
    if (choice.kind == RangeKind::pass) passes_->setCurrentIndex(int(choice.pass) - 1);
}

void RangeBar::presetChosen(int item) {
    if (item < 0 || item >= int(std::size(kPresets))) return;
    const RangeKind kind = kPresets[item];
    // Choosing "Fixed" changes nothing yet. The range only changes once applyTyped accepts the
    // typed times.
    if (kind == RangeKind::fixed) {
        from_->setFocus();
        from_->selectAll();
        return;
    }
    if (kind == RangeKind::pass) {
        // Uses the shown pass, or row 0 when none is selected. passChosen ignores the choice when
        // the log has no passes.
        passChosen(std::max(0, passes_->currentIndex()));
        return;
    }
    canvas_->setRangeChoice({kind, 0, {}});
}

void RangeBar::passChosen(int item) {
    if (item < 0 || item >= int(canvas_->passes().size())) return;
    // Row 0 becomes pass 1. The fixed times stay empty, because the canvas reads only the pass
    // number for this kind.
    canvas_->setRangeChoice({RangeKind::pass, std::size_t(item) + 1, {}});
}

bool RangeBar::applyTyped() {
    const std::optional<double> from = parseUtcTime(from_->text());
    const std::optional<double> to = parseUtcTime(to_->text());
    // Both fields are parsed and marked before any report, so both can show red at once. "to" is
    // also marked when it is not after "from". For example, from 06:00 and to 05:00 marks only
    // "to".
    markField(from_, !from);
    markField(to_, !to || (from && *to <= *from));
    if (!from || !to) {
        // Names the "from" text when that one failed, otherwise the "to" text.
        emit report(tr("\"%1\" is no time: type yyyy-MM-dd hh:mm:ss (UTC)")
                        .arg(!from ? from_->text() : to_->text()));
        return false;
    }
    if (*to <= *from) {
        emit report(tr("\"to\" must be after \"from\""));
        return false;
    }
    canvas_->setTimeRange({*from, *to});
    return true;
}

void RangeBar::markField(QLineEdit* field, bool wrong) {
    // The "wrong" property holds the state, and an empty style sheet brings back the default look.
    field->setProperty("wrong", wrong);
    field->setStyleSheet(wrong ? QStringLiteral("QLineEdit { border: 2px solid #c00000; }")
                               : QString());
}

}  // namespace orvex::ui

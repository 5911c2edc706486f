// The main window's geometry against its placement tables: every control where the tables put
// it, the tab strip's height, captions that fit their selectors and indicators that fit their
// rows, and nothing on a page overlapping anything else. CTest runs it at 100 %, 125 % and
// 200 % scale (QT_SCALE_FACTOR), where the fonts are rasterised differently. Guards issue 12,
// items 4 to 6.
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <memory>

#include "ui/main_window.h"
#include "ui/page_layout.h"
#include "window_test_main.h"
#include "window_test_support.h"

using orvex::ui::MainWindow;

namespace {

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase() { window_.reset(); }
    void windowControlsStandInTheirPlaces_data();
    void windowControlsStandInTheirPlaces();
    void tabStripIs35High();
    void pageControlsStandInTheirPlaces();
    void captionsAndIndicatorsFitTheirSelectors();
    void nothingOnAPageOverlaps();

  private:
    template <typename T = QWidget>
    T* child(const QString& name) const {
        return orvex::test::namedChild<T>(*window_, name);
    }
    QTabWidget* tabs() const { return child<QTabWidget>(QStringLiteral("Beacon")); }
    QRect inTabControl(const QWidget* w) const { return {w->mapTo(tabs(), QPoint()), w->size()}; }

    std::unique_ptr<MainWindow> window_;
};

void WindowLayoutTest::initTestCase() {
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void WindowLayoutTest::windowControlsStandInTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");  // in its parent; width 0: only the position is given
    const std::pair<const char*, QRect> places[] = {
        {"Beacon", {8, 8, 809, 241}},        {"Frame1", {8, 256, 809, 369}},
        {"MSChart1", {8, 16, 793, 345}},     {"Text4", {8, 632, 617, 19}},
        {"Label1", {728, 632, 89, 17}},      {"List1", {8, 656, 393, 109}},
        {"List5", {408, 656, 409, 109}},     {"Label6", {8, 768, 0, 0}},
        {"Label3", {344, 768, 49, 17}},      {"Label5", {408, 768, 0, 0}},
        {"Label4", {760, 768, 49, 17}},      {"Line2", {0, 792, 0, 0}},
        {"Label8", {648, 800, 49, 17}},      {"HScroll1", {704, 800, 113, 17}},
        {"ProgressBar1", {8, 824, 809, 17}},
    };
    for (const auto& [name, place] : places) QTest::newRow(name) << QString(name) << place;
}

void WindowLayoutTest::windowControlsStandInTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    const QWidget* control = child(name);
    QCOMPARE(control->pos(), place.topLeft());
    if (place.width() > 0) QCOMPARE(control->size(), place.size());
}

void WindowLayoutTest::tabStripIs35High() {
    const QTabBar* strip = tabs()->tabBar();
    QCOMPARE(strip->y(), 0);
    QCOMPARE(strip->height(), 35);
    for (int i = 0; i < strip->count(); ++i) QCOMPARE(strip->tabRect(i).height(), 35);
}

// Measured from the tab control's top-left corner, on every page, shown or not.
void WindowLayoutTest::pageControlsStandInTheirPlaces() {
    QStringList wrong;
    const auto check = [&](const QString& name, const QRect& expected) {
        const QRect actual = inTabControl(child(name));
        if (actual != expected)
            wrong << name + ": " + describe(actual) + " not " + describe(expected);
    };
    int checked = 0;
    for (const orvex::ui::ControlPlace& p : orvex::ui::controlPlaces()) {
        const QString i = QString::number(p.index);
        check("Option1_" + i, QRect(p.selectorX, p.y, p.selectorWidth, orvex::ui::kSelectorHeight));
        check("Text1_" + i, QRect(p.valueX, p.y, p.valueWidth, orvex::ui::kValueBoxHeight));
        check("Label2_" + i, QRect(p.unitX, p.y, p.unitWidth, orvex::ui::kUnitLabelHeight));
        checked += 3;
    }
    check(QStringLiteral("List4"), QRect(16, 48, 769, 184));
    check(QStringLiteral("Picture1"), QRect(568, 24, 217, 209));
    QCOMPARE(checked, 408);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void WindowLayoutTest::captionsAndIndicatorsFitTheirSelectors() {
    QStringList wrong;
    int walked = 0;
    for (const orvex::ui::ControlPlace& p : orvex::ui::controlPlaces()) {
        const auto* selector = child<QRadioButton>(QStringLiteral("Option1_%1").arg(p.index));
        QStyleOptionButton option;
        option.initFrom(selector);
        option.text = selector->text();
        const QStyle* style = selector->style();
        const QRect indicator =
            style->subElementRect(QStyle::SE_RadioButtonIndicator, &option, selector);
        const QRect room = style->subElementRect(QStyle::SE_RadioButtonContents, &option, selector);
        const double textWidth =
            QFontMetricsF(selector->font()).horizontalAdvance(selector->text());
        if (std::ceil(textWidth) > room.width() || room.right() >= selector->width()) {
            wrong << QStringLiteral("%1 needs %2 px of %3")
                         .arg(selector->text())
                         .arg(textWidth)
                         .arg(room.width());
        }
        if (!selector->rect().contains(indicator)) {
            wrong << QStringLiteral("%1: indicator %2 in %3")
                         .arg(selector->text(), describe(indicator), describe(selector->rect()));
        }
        if (selector->font().pointSizeF() < 6.0) wrong << selector->text() + ": font too small";
        ++walked;
    }
    QCOMPARE(walked, 136);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Every control lies inside its page, apart from the cube picture, whose empty top rows reach
// under the tab strip where the tables place it; no selector, list or picture shares a pixel
// with another control. (Value boxes 19 high in rows 16 apart, each touching its unit label,
// overlap as the tables draw them.)
void WindowLayoutTest::nothingOnAPageOverlaps() {
    QStringList wrong;
    for (int page = 0; page < tabs()->count(); ++page) {
        tabs()->setCurrentIndex(page);  // a page gets its size when it is shown
        const QWidget* area = tabs()->widget(page);
        const QList<QWidget*> controls =
            area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (qsizetype a = 0; a < controls.size(); ++a) {
            const QRect ra = controls[a]->geometry();
            const bool picture = controls[a]->objectName() == QStringLiteral("Picture1");
            if (!picture && !area->rect().contains(ra)) {
                wrong << controls[a]->objectName() + " leaves its page: " + describe(ra);
            }
            const bool apart = qobject_cast<QLineEdit*>(controls[a]) == nullptr &&
                               qobject_cast<QLabel*>(controls[a]) == nullptr;
            for (qsizetype b = 0; apart && b < controls.size(); ++b) {
                if (b != a && ra.intersects(controls[b]->geometry())) {
                    wrong << controls[a]->objectName() + " overlaps " + controls[b]->objectName();
                }
            }
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

ORVEX_WINDOW_TEST(WindowLayoutTest)
#include "window_layout_test.moc"

// The about box: its texts, the two links and how the main window opens it.
#include "ui/about_box.h"

#include <QLabel>
#include <QTest>

#include "ui/main_window.h"
#include "window_test_main.h"

using orvex::ui::AboutBox;

// Each private slot runs as one test case under QtTest.
class AboutBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void showsTitleAndVersionWhenOpened();
    void linksHandTheirAddressToTheDesktop();
    void infoCommandReusesTheOpenBox();
};

void AboutBoxTest::showsTitleAndVersionWhenOpened() {
    AboutBox box;
    auto* version = box.findChild<QLabel*>(QStringLiteral("Label2"));
    QVERIFY(version != nullptr);
    // The version label stays empty until the box is shown; showing it fills the label in.
    QVERIFY(version->text().isEmpty());
    box.show();
    QCOMPARE(version->text(), QStringLiteral("Version 0.9 BETA    (Mar 17, 2012)"));
    QCOMPARE(box.windowTitle(), QStringLiteral("Info"));
    // The box has a fixed size, and its title bar offers no maximize or minimize button.
    QCOMPARE(box.size(), QSize(591, 364));
    QVERIFY(!(box.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(box.windowFlags() & Qt::WindowMinimizeButtonHint));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
             QStringLiteral("ORVEX-1 Telemetry Decoder"));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("QQ9XX"));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("Label9"))->text(), QStringLiteral("BETA"));
}

void AboutBoxTest::linksHandTheirAddressToTheDesktop() {
    AboutBox box;
    QList<QUrl> opened;
    // The opener records each address instead of handing it on, so the clicks can be checked
    // without opening anything.
    box.setLinkOpener([&opened](const QUrl& url) { opened << url; });
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* home = box.findChild<QLabel*>(QStringLiteral("Label4"));
    auto* mail = box.findChild<QLabel*>(QStringLiteral("Label5"));
    QTest::mouseClick(home, Qt::LeftButton);
    QTest::mouseClick(mail, Qt::LeftButton);
    QCOMPARE(opened.size(), 2);
    // The home link's address has the label's trimmed text as its host, and the mail link is the
    // label text after the mailto scheme. The box stays open after both clicks.
    QCOMPARE(opened[0].host(), home->text().trimmed());
    QCOMPARE(opened[1], QUrl(QStringLiteral("mailto:") + mail->text()));
    QVERIFY(box.isVisible());
}

void AboutBoxTest::infoCommandReusesTheOpenBox() {
    orvex::ui::MainWindow window;
    window.show();
    // No box exists until the first request.
    QVERIFY(window.aboutBox() == nullptr);
    window.showAboutBox();
    AboutBox* box = window.aboutBox();
    QVERIFY(box != nullptr);
    QVERIFY(box->isVisible());
    // A window of its own, so it keeps the program running after the main window closes.
    QVERIFY(box->isWindow());
    QVERIFY(box->parentWidget() == nullptr);
    // A second request while the box is open returns the same box rather than a new one.
    window.showAboutBox();
    QCOMPARE(window.aboutBox(), box);
    // Closing the main window leaves the parentless box showing.
    QVERIFY(window.close());
    QVERIFY(box->isVisible());
}

ORVEX_WINDOW_TEST(AboutBoxTest)
#include "about_box_test.moc"

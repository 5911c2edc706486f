// The about box Info: the program's name, version and two contact links over a drawn picture
// of the satellite. A modeless window of its own.
#pragma once

#include <QIcon>
#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;
class QPainter;
class QRectF;

namespace orvex::ui {

class AboutBox : public QWidget {
    Q_OBJECT

  public:
    explicit AboutBox(QWidget* parent = nullptr);

    // "Version <number>    (<date>)", shown in Label2 when the box opens.
    static QString versionText();

    // What a click on a link does; the desktop's URL handler unless a test replaces it.
    using LinkOpener = std::function<void(const QUrl&)>;
    void setLinkOpener(LinkOpener opener) { openLink_ = std::move(opener); }

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* version_ = nullptr;   // Label2
    QLabel* homePage_ = nullptr;  // Label4
    QLabel* email_ = nullptr;     // Label5
    LinkOpener openLink_;
};

// A line drawing of the satellite (cube body, two solar wings, antennas) fitted into area.
void paintSatellite(QPainter& painter, const QRectF& area);
// The program's icon, drawn from the same picture.
QIcon programIcon();

}  // namespace orvex::ui

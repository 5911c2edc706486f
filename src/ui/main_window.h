// The main window Form1: the tab pages of parameters, the chart, the lists and counters, the
// cube's frame selector and the progress bar. It owns the decoder session and only wires the
// controls to it: every value it shows comes from the session's controls' model.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "decode/limits.h"
#include "session/excursions.h"
#include "session/session.h"
#include "ui/parameter_page.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;

namespace orvex::ui {

class AboutBox;
class ChartView;
class CsvDialog;
class CubeView;
class FrameSelector;
class PageTabs;
class PlotsWindow;
class DerivedDialog;
class FrameInspector;
class LimitMarks;
class LimitsPanel;
class LogFollower;
class LogsDialog;
class StringListModel;

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Session& session() { return session_; }
    const Session& session() const { return session_; }

    // Loads the log at path and shows the result; on failure reports why and changes nothing.
    bool openLog(const QString& path);
    // Several logs as one timeline (one path alone: openLog); folder names them when they are
    // a folder's logs. Folders among the paths stand for their *.log files. Every way of
    // opening logs (Open, Open Folder, a drop, the command line, Follow log turned on, Keep
    // Duplicate Frames) comes here: the shown log changes only when the new one loaded, and a
    // refused one leaves everything as it was.
    bool openLogs(const QStringList& paths, const QString& folder = {});
    // The *.log files of a folder, as one timeline.
    bool openFolder(const QString& folder);
    // Copies every item of the controls' model to its control.
    void syncFromModel();
    // File → Follow log is on: logs opened are followed as they grow.
    bool following() const;
    LogFollower* follower() const { return follower_; }

    // How the window shows a message; tests replace it to see the text without a modal box.
    using MessageHook = std::function<void(QMessageBox::Icon, const QString&)>;
    void setMessageHook(MessageHook hook) { messageHook_ = std::move(hook); }
    // How "Open" asks for a log; tests replace it to answer without a modal dialog.
    using FileChooser = std::function<QString()>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // How "Open Folder" asks for a folder, likewise.
    void setFolderChooser(FileChooser chooser) { chooseFolder_ = std::move(chooser); }

    // The secondary windows while they are open, else nullptr.
    CsvDialog* csvDialog() const;
    AboutBox* aboutBox() const;
    PlotsWindow* plotsWindow() const;
    LimitsPanel* limitsPanel() const;
    FrameInspector* frameInspector() const;
    LogsDialog* logsDialog() const;
    DerivedDialog* derivedDialog() const;
    // The user's derived-parameters file in the configuration folder (it may not exist yet).
    static QString userDerivedPath();

    // Limits: the shipped ones overridden by the user's file (an empty path: none); a file with
    // problems is reported and left unused.
    void useLimitsFile(const QString& path);
    const LimitSet& limits() const { return limits_; }
    LimitState limitState(ParameterIndex index) const;

  public slots:
    void openCommand();
    void setFollowing(bool on);
    // Reads what the followed log gained and shows it.
    void readFollowedLog();
    void openFolderCommand();
    // File → Logs: each file of the loaded logs with its frames, span, warnings and copies.
    void showLogsDialog();
    // File → Derived Parameters…: edits, checks and reloads the user's derived-parameters file.
    void showDerivedDialog();
    void showCsvDialog();
    void showAboutBox();
    // View → Plots; Ctrl+click or "Add to plot" on a selector adds its parameter there.
    void showPlotsWindow();
    void addToPlot(int index);
    void showLimitsPanel();
    // Opens the frame inspector on the frame of the values list's line (0-based; below 0: the
    // newest frame of the selected parameter).
    void inspectSeriesLine(int line);
    // The plot workspace, when open, moved to an excursion of the Limits panel.
    void showExcursionInPlots(const Excursion& excursion);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Exit ends the program: the Plots window, Limits panel, frame inspector and logs window
    // close with this one (after the plot workspace's unsaved changes were offered for saving;
    // cancelling keeps everything open).
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildMenus();
    void buildFollowing(QMenu* file);
    void startWatching(const QString& path);
    void keepListEndsWhenShown();
    void forgetListEnds();  // lists made anew start where a new list starts
    void showFollowStatus(const QString& note);
    // syncFromModel without the lists; the chart anew or extended by its new points.
    void syncControls(bool chartAnew);
    void buildTabs(QWidget* central);
    void buildChartFrame(QWidget* central);
    void buildListsAndCounters(QWidget* central);
    void buildStatusRow(QWidget* central);
    void placeTabContents();
    void pageChanged(int index);
    void updateChartDetails();
    QString seriesTime(int line) const;
    void buildLimits();
    // grown: the followed log only gained frames since the last refresh.
    void refreshLimits(bool grown = false);
    void followExcursion();
    // The chart's limit bands, when View → Limit Bands on Chart is on.
    void showChartBands();
    void showSeriesFrame(int line, bool bringForward);

    void selectOption(int index);
    void scrollMoved(int position);
    void syncScrollBar();
    void showCube();
    void showMessage(QMessageBox::Icon icon, const QString& text);
    void showLoadReport(const std::vector<std::string>& lines);
    // Runs a load with the window kept painted and shows its result or why it failed.
    bool runLoad(const std::function<LoadResult(const LoadHooks&)>& load);
    void buildArchiveMenu(QMenu* file);

    Session session_;
    std::array<ParameterControls, kIndexSlots> parameters_{};
    std::vector<ParameterPage*> pages_;
    QButtonGroup* options_ = nullptr;

    PageTabs* beacon_ = nullptr;
    QListView* list4_ = nullptr;
    CubeView* picture1_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    ChartView* chart_ = nullptr;
    QLineEdit* text4_ = nullptr;
    QLabel* label1_ = nullptr;
    QListView* list1_ = nullptr;
    QListView* list5_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* label8_ = nullptr;
    FrameSelector* hscroll1_ = nullptr;
    QProgressBar* progress1_ = nullptr;
    QLabel* followStatus_ = nullptr;
    static constexpr int kNoticeMilliseconds = 6000;
    static constexpr int kNoticesKept = 20;
    QString heldNote_;  // the status row's last notice
    QElapsedTimer heldSince_;
    QStringList notices_;  // the latest notices with their times, newest last
    QAction* followAction_ = nullptr;
    LogFollower* follower_ = nullptr;
    // A load is running: the event loop turns while it paints, and the follower's looks wait.
    bool loading_ = false;

    StringListModel* list1Model_ = nullptr;
    StringListModel* list4Model_ = nullptr;
    StringListModel* list5Model_ = nullptr;

    QPointer<CsvDialog> csvDialog_;
    QPointer<AboutBox> aboutBox_;
    QPointer<PlotsWindow> plotsWindow_;
    QPointer<QMessageBox> loadReport_;
    MessageHook messageHook_;
    FileChooser chooseFile_;
    FileChooser chooseFolder_;
    QAction* keepDuplicates_ = nullptr;
    QPointer<LogsDialog> logsDialog_;
    QPointer<DerivedDialog> derivedDialog_;

    LimitSet limits_;
    std::string limitsMessage_;  // problems of the user's limits file
    std::string panelListed_;    // the log the Limits panel lists, empty when it must list anew
    LimitMarks* limitMarks_ = nullptr;
    ParameterIndex seriesIndex_ = 0;  // the parameter the values list shows
    std::vector<LimitState> seriesStates_;
    std::size_t statedRows_ = 0;  // table rows when seriesStates_ was made
    QPointer<LimitsPanel> limitsPanel_;
    QAction* limitBands_ = nullptr;
    QPointer<FrameInspector> inspector_;
};

}  // namespace orvex::ui

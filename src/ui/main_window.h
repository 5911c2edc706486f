// The main window: the tab pages of parameters, the chart, the lists and counters, the cube's
// frame selector and the progress bar. It owns the decoder session and wires its views to it:
// each view reads the session (through the window's model, limit view and series view) and
// follows one notice of the session's changes.
#pragma once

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
#include "session/limit_view.h"
#include "session/series_view.h"
#include "session/session.h"
#include "ui/parameter_page.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;

namespace orvex::ui {

class AboutBox;
class CsvDialog;
class CubePanel;
class PageTabs;
class SeriesPanel;
class StateNotice;
class StatusRow;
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
    const LimitSet& limits() const { return limitView_.limits(); }
    const LimitView& limitView() const { return limitView_; }
    const SeriesView& seriesView() const { return seriesView_; }
    LimitState limitState(ParameterIndex index) const;
    // Emits one change whenever something the window did changed the session's state.
    StateNotice* stateNotice() const { return notice_; }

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
    void buildTabs(QWidget* central);
    void buildListsAndCounters(QWidget* central);
    void buildStatusRow(QWidget* central);
    void placeTabContents();
    void pageChanged(int index);
    // The window's own views after a change of the session's state: extended by an append (unless
    // the look that appended made the lists anew), shown anew otherwise.
    void showState(const StateChange& change);
    // The value boxes, the log's title, the counters, the cube and the progress bar.
    void showControls();
    void buildLimits();
    // The marks of the value boxes and tab captions, from the limit view.
    void showLimitMarks();
    void followExcursion();
    void showSeriesFrame(int line, bool bringForward);

    void selectOption(int index);
    void showMessage(QMessageBox::Icon icon, const QString& text) {
        if (messageHook_) messageHook_(icon, text);
    }
    void showLoadReport(const std::vector<std::string>& lines);
    // Runs a load with the window kept painted and shows its result or why it failed.
    bool runLoad(const std::function<LoadResult(const LoadHooks&)>& load);
    void buildArchiveMenu(QMenu* file);

    Session session_;
    // The views below follow the session through this notice; the limit and series views are
    // what the window shows of the limits, kept up to date with the session before any view
    // hears of a change.
    StateNotice* notice_ = nullptr;
    LimitView limitView_;
    SeriesView seriesView_;

    std::array<ParameterControls, kIndexSlots> parameters_{};
    std::vector<ParameterPage*> pages_;
    QButtonGroup* options_ = nullptr;
    PageTabs* pageTabs_ = nullptr;
    QListView* beaconList_ = nullptr;
    StringListModel* beaconLinesModel_ = nullptr;
    QLineEdit* logTitle_ = nullptr;
    QLabel* frameCount_ = nullptr;
    QListView* timeFrameList_ = nullptr;
    StringListModel* timeFrameLinesModel_ = nullptr;
    QLabel* timeFrameCount_ = nullptr;
    SeriesPanel* series_ = nullptr;
    CubePanel* cube_ = nullptr;
    StatusRow* status_ = nullptr;
    LimitMarks* limitMarks_ = nullptr;

    QAction* followAction_ = nullptr;
    LogFollower* follower_ = nullptr;
    // A load is running: the event loop turns while it paints, and the follower's looks wait.
    bool loading_ = false;
    // The followed log's last look made the lists anew although the decoded state only grew.
    bool listsAnew_ = false;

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
    QPointer<LimitsPanel> limitsPanel_;
    QAction* limitBands_ = nullptr;
    QPointer<FrameInspector> inspector_;
};

}  // namespace orvex::ui

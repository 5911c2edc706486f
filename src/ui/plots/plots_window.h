// The "Plots" window: a searchable parameter list, the list of plotted parameters per panel, the
// time-range presets, the plot canvas with its cursor readout, workspace files and exports.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

#include "session/plot_workspace.h"

class QPlainTextEdit;
class QLineEdit;
class QMenu;
class QSortFilterProxyModel;
class QTreeView;

namespace orvex {
struct Session;
struct StateChange;
}  // namespace orvex

namespace orvex::ui {

class FrameInspector;
class PlotCanvas;
class PlottedList;
class RangeBar;

class PlotsWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit PlotsWindow(const Session& session, QWidget* parent = nullptr);
    ~PlotsWindow() override;

    PlotCanvas* canvas() const { return canvas_; }
    // After a log was loaded into the session: samples and presets are taken anew.
    void sessionChanged();
    // After any change of the session's state: an append grows the traces, the passes and the
    // ranges; anything else is sessionChanged.
    void stateChanged(const orvex::StateChange& change);
    // Adds a parameter in a new panel and brings the window forward.
    bool addParameter(int index);

    // A workspace that cannot be used (one of its traces names no parameter, say) is refused
    // with the reason and the shown one stays.
    bool openWorkspace(const QString& path, QString* error = nullptr);
    bool saveWorkspaceAs(const QString& path);
    // Panels changed since the workspace was last opened or saved (none plotted: nothing to
    // keep).
    bool hasUnsavedChanges() const;
    // Before the program ends: true when the workspace was saved, had nothing to save, or the
    // user chose to let it go; false when they cancelled.
    bool confirmExit();
    // "<folder of the log>/<log>_<indices>.<suffix>", what the save dialogs propose.
    QString proposedPath(const QString& suffix) const;
    // How a save dialog asks for a path (title, proposed path, filter); tests answer without a
    // modal dialog. The chosen filter's extension is added when the name has none of it.
    using SaveChooser = std::function<QString(const QString&, const QString&, const QString&)>;
    void setSaveChooser(SaveChooser chooser) { chooseSave_ = std::move(chooser); }
    // How confirmExit asks; tests answer with Save, Discard or Cancel.
    using ExitQuestion = std::function<int()>;
    void setExitQuestion(ExitQuestion question) { askExit_ = std::move(question); }
    // The workspaces opened or saved lately, newest first.
    static QStringList recentWorkspaces();
    // Shows the rows whose index, caption, unit, page or packet contain the text.
    void setFilter(const QString& text);
    int visibleParameterRows() const;
    // Opens the frame inspector (one per window) on a frame as seen through a parameter: a
    // double-click on a plotted sample does this. nullptr until then, or once it is closed.
    void inspectFrame(ParameterIndex index, std::size_t slot);
    FrameInspector* frameInspector() const;

  signals:
    // File → Exit: the program ends (the main window decides).
    void exitRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QWidget* buildSidePanel();
    void buildMenus();
    void refreshPlottedList();
    // Asks for a path to save to, with the filter's extension; empty when cancelled.
    QString askSavePath(const QString& title, const QString& suffix, const QString& filter);
    bool saveWorkspaceCommand();
    void fillRecentMenu();
    void rememberWorkspace(const QString& path);
    void exportImage(bool svg);
    void exportCsv(bool wide);
    void report(const QString& text);

    const Session& session_;
    PlotCanvas* canvas_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QTreeView* parameters_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    PlottedList* plotted_ = nullptr;
    RangeBar* rangeBar_ = nullptr;
    QPlainTextEdit* readout_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QPointer<FrameInspector> inspector_;
    std::vector<PlotPanelLayout> savedPanels_;  // as last opened or saved
    SaveChooser chooseSave_;
    ExitQuestion askExit_;
};

}  // namespace orvex::ui

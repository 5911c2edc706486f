// The "Plots" window: a searchable parameter list, the list of plotted parameters per panel, the
// time-range presets, the plot canvas with its cursor readout, workspace files and exports.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "session/plot_data.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QSortFilterProxyModel;
class QTreeView;

namespace orvex {
struct Session;
}

namespace orvex::ui {

class FrameInspector;
class PlotCanvas;
class PlottedList;

class PlotsWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit PlotsWindow(const Session& session, QWidget* parent = nullptr);
    ~PlotsWindow() override;

    PlotCanvas* canvas() const { return canvas_; }
    // After a log was loaded into the session: samples and presets are taken anew.
    void sessionChanged();
    // Adds a parameter in a new panel and brings the window forward.
    bool addParameter(int index);

    bool openWorkspace(const QString& path);
    bool saveWorkspaceAs(const QString& path);
    // The workspaces opened or saved lately, newest first.
    static QStringList recentWorkspaces();
    // Shows the rows whose index, caption, unit, page or packet contain the text.
    void setFilter(const QString& text);
    int visibleParameterRows() const;
    // Opens the frame inspector (one per window) on a frame as seen through a parameter: a
    // double-click on a plotted sample does this. nullptr until then, or once it is closed.
    void inspectFrame(ParameterIndex index, std::size_t slot);
    FrameInspector* frameInspector() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* buildSidePanel();
    QWidget* buildRangeBar();
    void buildMenus();
    void fillPresets();
    void applyPreset(int item);
    void applyCustomRange();
    void showRange(double from, double to);
    void refreshPlottedList();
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
    QComboBox* presets_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QLabel* readout_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QPointer<FrameInspector> inspector_;
    bool applyingPreset_ = false;
};

}  // namespace orvex::ui

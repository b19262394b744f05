// The table window "Table Analysis", 1200 by 800: the top panel, the table grid (or "Open a
// table file to begin."), the Results side panel on the right, the bottom panel, and the
// floating Flow norms window. It owns the state and shows it again after every action.
#pragma once

#include <QWidget>

#include "morvane/config.hpp"
#include "morvane/gui/file_dialog.hpp"
#include "morvane/morvane.hpp"

class QLabel;
class QSplitter;
class QStackedWidget;

namespace morvane {

class BottomPanel;
class FlowNormsWindow;
class ResultsPanel;
class ScrollingPanel;
class TableGrid;
class TableModel;
class TopPanel;

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    // `open_dialog` is shown by "📂 Open…".
    MainWindow(const FontConfig& fonts, FileDialogOpener open_dialog, QWidget* parent = nullptr);
    ~MainWindow() override;

    const Morvane& state() const { return state_; }
    // Loads a table as a path chosen in the dialog would.
    void load(const std::filesystem::path& path);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void open_file();
    void reload();
    void run();
    void show_flow_norms();
    // The Flow norms fields bound to the new table's texts, then the table.
    void after_load();
    // After a load or a run: the grid's order and widths, then every panel.
    void show_table();
    void refresh_panels();

    Morvane state_;
    FileDialogOpener open_dialog_;
    TableModel* model_ = nullptr;
    TopPanel* top_ = nullptr;
    BottomPanel* bottom_ = nullptr;
    ResultsPanel* results_ = nullptr;
    // The Results panel's scroll area, shown and hidden with "Show results".
    ScrollingPanel* results_box_ = nullptr;
    ScrollingPanel* bottom_box_ = nullptr;
    QStackedWidget* central_ = nullptr;
    QLabel* placeholder_ = nullptr;
    TableGrid* grid_ = nullptr;
    QSplitter* splitter_ = nullptr;
    FlowNormsWindow* flow_norms_ = nullptr;
    // Whether the Results panel has been given its default width.
    bool results_placed_ = false;
};

}  // namespace morvane

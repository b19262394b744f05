// The window "Triangle Picker": it owns the App, lays out the top bar, the options, the
// triangle state or the done state, the status line, the saved entries and the results,
// and refreshes them after every change. A timer polls the solver only while it runs.
#pragma once

#include <QTimer>
#include <QWidget>

#include "pellora/app.hpp"

class QLabel;
class QPushButton;

namespace pellora {

class EntriesPanel;
class OptionsPanel;
class ResultsPanel;
class TrianglePanel;

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MainWindow(App app, QWidget* parent = nullptr);

    App& app() { return app_; }
    // Shows the App's current state in every part of the window.
    void refresh();

  private:
    void act(void (App::*action)());
    void pollSolver();

    App app_;
    QLabel* progress_;
    QPushButton* restart_;
    OptionsPanel* options_;
    TrianglePanel* triangle_;
    QWidget* done_row_;
    QPushButton* run_;
    QLabel* status_;
    EntriesPanel* entries_;
    ResultsPanel* results_;
    QTimer solver_poll_;
};

}  // namespace pellora

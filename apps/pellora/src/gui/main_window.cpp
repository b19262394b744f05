/*
 * The main window owns the App and hands it to the options and triangle panels. It lays out the
 * heading, restart and progress row, the options, the triangle, and after judging the run row, the
 * status, the entries and the results. Each button acts through act, which runs an App method,
 * starts polling while the solver runs, and refreshes every view. A 50 ms timer keeps refreshing
 * until the solver stops.
 */
#include "pellora/gui/main_window.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "pellora/gui/entries_panel.hpp"
#include "pellora/gui/options_panel.hpp"
#include "pellora/gui/results_panel.hpp"
#include "pellora/gui/separator.hpp"
#include "pellora/gui/style.hpp"
#include "pellora/gui/triangle_panel.hpp"
#include "pellora/gui/triangle_view.hpp"
#include "pellora/messages.hpp"
#include "window_kit/widgets.hpp"

namespace pellora {

MainWindow::MainWindow(App app, QWidget* parent)
    : QWidget(parent),
      app_(std::move(app)),
      progress_(new QLabel(this)),
      restart_(new QPushButton("↺  Restart", this)),
      options_(new OptionsPanel(app_, this)),
      triangle_(new TrianglePanel(app_, this)),
      done_row_(new QWidget(this)),
      run_(new QPushButton("▶  Run", done_row_)),
      status_(new QLabel(this)),
      entries_(new EntriesPanel(this)),
      results_(new ResultsPanel(this)) {
    const QString title = window_kit::text_of(kWindowTitle);
    setWindowTitle(title);
    resize(static_cast<int>(app_.window_w), static_cast<int>(app_.window_h));

    auto* heading = new QLabel(title, this);
    heading->setFont(text_style(TextStyle::heading));
    restart_->setObjectName("restart");
    run_->setObjectName("run");
    progress_->setAccessibleName("Progress");
    // With a wide font the progress goes on in a second line rather than widening the window.
    progress_->setWordWrap(true);
    status_->setAccessibleName("Status");
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    for (auto* button : {restart_, run_}) button->setFont(text_style(TextStyle::button));

    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch();
    top->addWidget(restart_, 0, Qt::AlignVCenter);
    top->addSpacing(12);
    top->addWidget(progress_, 0, Qt::AlignVCenter);

    auto* done_row = new QHBoxLayout(done_row_);
    done_row->setContentsMargins(0, 0, 0, 0);
    done_row->addWidget(run_);
    done_row->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(separator(this));
    layout->addWidget(options_);
    layout->addWidget(separator(this));
    layout->addWidget(triangle_, 1);
    layout->addWidget(done_row_);
    layout->addWidget(status_);
    layout->addWidget(entries_);
    layout->addWidget(results_);
    layout->addStretch(0);

    connect(restart_, &QPushButton::clicked, this, [this] { act(&App::restart); });
    connect(run_, &QPushButton::clicked, this, [this] { act(&App::run); });
    // With no method to run, act only starts polling if the solver is running and then refreshes.
    connect(triangle_, &TrianglePanel::stateChanged, this, [this] { act(nullptr); });
    connect(options_, &OptionsPanel::windowSizeChanged, this,
            [this] { resize(static_cast<int>(app_.window_w), static_cast<int>(app_.window_h)); });
    connect(options_, &OptionsPanel::layoutChanged, this, &MainWindow::refresh);
    solver_poll_.setInterval(50);
    connect(&solver_poll_, &QTimer::timeout, this, &MainWindow::pollSolver);
    refresh();
}

void MainWindow::act(void (App::*action)()) {
    if (action) (app_.*action)();
    // Polling starts whenever an action leaves the solver running, for example after run.
    if (app_.solver_running()) solver_poll_.start();
    refresh();
}

void MainWindow::pollSolver() {
    // The timer stops once the solver is no longer running, but one more refresh still runs so the
    // final result and status are shown.
    if (!app_.solver_running()) solver_poll_.stop();
    refresh();
}

void MainWindow::refresh() {
    // update comes first so the status set just below already reflects a solver that has finished.
    app_.update();
    const bool judging = app_.judging();
    progress_->setText(QString::fromStdString(app_.progress_text()));
    // The triangle is shown only while judging; the run row and the results take its place
    // afterwards.
    triangle_->setVisible(judging);
    triangle_->refresh();
    triangle_->view()->refresh();
    done_row_->setVisible(!judging);
    run_->setEnabled(!app_.solver_running());
    status_->setText(QString::fromStdString(app_.status));
    status_->setVisible(!app_.status.empty());
    entries_->refresh(app_);
    results_->setVisible(!judging);
    results_->refresh(app_.results_view(), app_.results_height);
}

}  // namespace pellora

#include "morvane/gui/main_window.hpp"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "morvane/gui/bottom_panel.hpp"
#include "morvane/gui/flow_norms_window.hpp"
#include "morvane/gui/results_panel.hpp"
#include "morvane/gui/scrolling_panel.hpp"
#include "morvane/gui/table_grid.hpp"
#include "morvane/gui/table_model.hpp"
#include "morvane/gui/top_panel.hpp"
#include "morvane/messages.hpp"
#include "window_kit/widgets.hpp"

namespace morvane {

namespace {

constexpr int kResultsWidth = 360;
constexpr int kResultsMinimum = 320;
constexpr int kBottomMinimum = 170;

}  // namespace

MainWindow::MainWindow(const FontConfig& fonts, FileDialogOpener open_dialog, QWidget* parent)
    : QWidget(parent), open_dialog_(std::move(open_dialog)) {
    setWindowTitle(window_kit::text_of(kWindowTitle));
    resize(1200, 800);
    auto* column = new QVBoxLayout(this);

    top_ = new TopPanel(fonts);
    connect(top_, &TopPanel::open_clicked, this, &MainWindow::open_file);
    connect(top_, &TopPanel::reload_clicked, this, &MainWindow::reload);
    // The buttons, the file name and the load error in a row that wraps when too narrow:
    // always as high as its lines need, so that a message shows whole.
    auto* top_box = new ScrollingPanel(top_, ScrollingPanel::Height::content);
    column->addWidget(top_box);

    model_ = new TableModel(state_, this);
    grid_ = new TableGrid(*model_);
    placeholder_ = new QLabel("Open a table file to begin.");
    placeholder_->setObjectName("placeholder");
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setWordWrap(true);
    central_ = new QStackedWidget;
    central_->addWidget(placeholder_);
    central_->addWidget(grid_);

    results_ = new ResultsPanel(fonts);
    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->addWidget(central_);
    results_box_ = new ScrollingPanel(results_);
    results_box_->setMinimumWidth(kResultsMinimum);
    splitter_->addWidget(results_box_);
    splitter_->setChildrenCollapsible(false);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    column->addWidget(splitter_, 1);

    bottom_ = new BottomPanel(state_);
    connect(bottom_, &BottomPanel::run_clicked, this, &MainWindow::run);
    connect(bottom_, &BottomPanel::flow_norms_clicked, this, &MainWindow::show_flow_norms);
    connect(bottom_, &BottomPanel::mode_changed, this, [this] {
        model_->restyle();
        refresh_panels();
    });
    connect(bottom_, &BottomPanel::sort_changed, this, &MainWindow::show_table);
    connect(bottom_, &BottomPanel::show_results_changed, this, &MainWindow::refresh_panels);
    bottom_box_ = new ScrollingPanel(bottom_);
    bottom_box_->setMinimumHeight(kBottomMinimum);
    column->addWidget(bottom_box_);

    flow_norms_ = new FlowNormsWindow(state_, this);
    connect(flow_norms_, &FlowNormsWindow::uniform_edited, this, &MainWindow::refresh_panels);
    show_table();
}

MainWindow::~MainWindow() = default;

void MainWindow::resizeEvent(QResizeEvent* event) {
    // The options take at most half the window's height and scroll beyond, so that large
    // text sizes leave the table room.
    bottom_box_->setMaximumHeight(std::max(kBottomMinimum, event->size().height() / 2));
    QWidget::resizeEvent(event);
}

void MainWindow::load(const std::filesystem::path& path) {
    state_.load_file(path);
    after_load();
}

void MainWindow::after_load() {
    if (state_.flow_norms_open) flow_norms_->rebuild();
    show_table();
}

void MainWindow::open_file() {
    const auto ticket = state_.start_file_dialog();
    // The dialog may answer after the window is gone; then the answer has nowhere to go.
    QPointer<MainWindow> window(this);
    open_dialog_(this, dialog_start(),
                 [window, ticket](const std::optional<std::filesystem::path>& path) {
                     if (!window) return;
                     window->state_.receive_file(ticket, path);
                     window->after_load();
                 });
}

void MainWindow::reload() {
    if (state_.current_file) load(*state_.current_file);
}

void MainWindow::run() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    state_.run_analysis();
    QApplication::restoreOverrideCursor();
    show_table();
}

void MainWindow::show_flow_norms() {
    // A second click while the window is open only brings it to the front.
    if (state_.flow_norms_open) {
        flow_norms_->raise();
        return;
    }
    state_.flow_norms_open = true;
    flow_norms_->open();
}

void MainWindow::show_table() {
    model_->reload();
    if (state_.table_loaded()) grid_->fit_columns();
    central_->setCurrentWidget(state_.table_loaded() ? static_cast<QWidget*>(grid_) : placeholder_);
    refresh_panels();
}

void MainWindow::refresh_panels() {
    top_->refresh(state_);
    bottom_->refresh();
    const bool was_hidden = results_box_->isHidden();
    results_box_->setVisible(state_.show_results);
    results_->refresh(state_);
    // The splitter keeps the width the user gave the panel; the first time it is shown it
    // gets its default.
    if (was_hidden && !results_box_->isHidden() && !results_placed_) {
        results_placed_ = true;
        splitter_->setSizes({splitter_->width() - kResultsWidth, kResultsWidth});
    }
}

}  // namespace morvane

#include "pellora/gui/results_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <utility>

#include "pellora/app.hpp"
#include "pellora/gui/output_view.hpp"
#include "pellora/gui/separator.hpp"

namespace pellora {

ResultsPanel::ResultsPanel(QWidget* parent)
    : QWidget(parent),
      running_(new QWidget(this)),
      finished_(new QWidget(this)),
      output_(new OutputView(finished_)) {
    auto* spinner = new QProgressBar(running_);
    spinner->setRange(0, 0);  // busy: the bar animates on its own
    spinner->setTextVisible(false);
    spinner->setFixedSize(40, 12);
    spinner->setAccessibleName("Solver running");
    auto* running = new QHBoxLayout(running_);
    running->setContentsMargins(0, 0, 0, 0);
    running->addWidget(spinner);
    running->addWidget(new QLabel("Solver running…", running_));
    running->addStretch();

    auto* heading = new QLabel("Results", finished_);
    QFont strong = heading->font();
    strong.setBold(true);
    heading->setFont(strong);

    auto* finished = new QVBoxLayout(finished_);
    finished->setContentsMargins(0, 0, 0, 0);
    finished->addWidget(separator(finished_));
    finished->addWidget(heading);
    finished->addWidget(output_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(running_);
    layout->addWidget(finished_);
}

void ResultsPanel::refresh(ResultsView view, float results_height) {
    running_->setVisible(view.kind == ResultsView::Kind::running);
    finished_->setVisible(view.kind == ResultsView::Kind::finished);
    output_->show(std::move(view.result), static_cast<int>(results_height));
}

}  // namespace pellora

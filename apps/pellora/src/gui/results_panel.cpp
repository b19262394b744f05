#include "pellora/gui/results_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <utility>

#include "pellora/app.hpp"
#include "pellora/gui/output_view.hpp"
#include "pellora/gui/separator.hpp"
#include "pellora/gui/style.hpp"
#include "window_kit/widgets.hpp"

namespace pellora {

ResultsPanel::ResultsPanel(QWidget* parent)
    : QWidget(parent),
      running_(new QWidget(this)),
      finished_(new QWidget(this)),
      output_(new OutputView(finished_)),
      error_(window_kit::text_label({})) {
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

    error_->setAccessibleName("Solver error");
    error_->setWordWrap(true);
    // A path longer than the panel is broken where it must be rather than widening the window.
    error_->setMinimumWidth(1);
    window_kit::set_text_colour(*error_, error_colour);

    auto* heading = new QLabel("Results", finished_);
    QFont strong = heading->font();
    strong.setBold(true);
    heading->setFont(strong);

    auto* finished = new QVBoxLayout(finished_);
    finished->setContentsMargins(0, 0, 0, 0);
    finished->addWidget(separator(finished_));
    finished->addWidget(heading);
    finished->addWidget(output_);
    finished->addWidget(error_);
    // Height the panel is given beyond what it shows goes under it, not between its parts.
    finished->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(running_);
    layout->addWidget(finished_);
}

void ResultsPanel::refresh(ResultsView view, float results_height) {
    running_->setVisible(view.kind == ResultsView::Kind::running);
    finished_->setVisible(view.kind == ResultsView::Kind::finished);
    const bool failed = view.result && view.result->error;
    error_->setVisible(failed);
    output_->setVisible(!failed);
    error_->setText(failed ? QString::fromStdString(*view.result->error) : QString());
    // Outputs no longer shown are let go; a failed run has none.
    output_->show(failed ? nullptr : std::move(view.result), static_cast<int>(results_height));
}

}  // namespace pellora

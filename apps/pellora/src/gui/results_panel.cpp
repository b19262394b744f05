#include "pellora/gui/results_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "pellora/app.hpp"
#include "pellora/gui/separator.hpp"
#include "pellora/gui/style.hpp"
#include "pellora/gui/text_view.hpp"

namespace pellora {
namespace {

QLabel* error_label(const QString& accessible_name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, error_colour);
    label->setPalette(palette);
    label->setAccessibleName(accessible_name);
    return label;
}

}  // namespace

ResultsPanel::ResultsPanel(QWidget* parent)
    : QWidget(parent),
      running_(new QWidget(this)),
      finished_(new QWidget(this)),
      stdout_(new TextView("Solver output", finished_)),
      stderr_separator_(separator(finished_)),
      stderr_(error_label("Solver errors", finished_)),
      error_(error_label("Solver start error", finished_)) {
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
    finished->addWidget(stdout_);
    finished->addWidget(stderr_separator_);
    finished->addWidget(stderr_);
    finished->addWidget(error_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(running_);
    layout->addWidget(finished_);
}

void ResultsPanel::refresh(const ResultsView& view, float results_height) {
    running_->setVisible(view.kind == ResultsView::Kind::running);
    finished_->setVisible(view.kind == ResultsView::Kind::finished);
    const SolverResult& result = view.result;
    const bool started = !result.error.has_value();
    stdout_->setVisible(started);
    stdout_->showText(QString::fromStdString(result.stdout_text));
    stdout_->setMaximumHeight(static_cast<int>(results_height));
    stderr_separator_->setVisible(started && !result.stderr_text.empty());
    stderr_->setVisible(started && !result.stderr_text.empty());
    stderr_->setText(QString::fromStdString(result.stderr_text));
    error_->setVisible(!started);
    error_->setText(QString::fromStdString(result.error.value_or("")));
}

}  // namespace pellora

#include "pellora/gui/results_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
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

// A scroll area that asks for the height of its whole content; the layout holds it to its
// greatest height, and beyond that it scrolls.
class FittingScrollArea : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        const QSize content = widget()->sizeHint();
        const int frame = 2 * frameWidth();
        int height = content.height() + frame;
        if (widget()->minimumSizeHint().width() > viewport()->width()) {
            height += horizontalScrollBar()->sizeHint().height();
        }
        return {content.width() + frame, height};
    }
};

}  // namespace

ResultsPanel::ResultsPanel(QWidget* parent)
    : QWidget(parent),
      running_(new QWidget(this)),
      finished_(new QWidget(this)),
      area_(new FittingScrollArea(finished_)),
      stdout_(new TextView("Solver output")),
      stderr_separator_(separator(nullptr)),
      stderr_(error_label("Solver errors", nullptr)),
      error_(error_label("Solver start error", nullptr)) {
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
    // Standard output and standard error scroll together in the one area.
    auto* texts = new QWidget;
    auto* texts_layout = new QVBoxLayout(texts);
    texts_layout->setContentsMargins(0, 0, 0, 0);
    texts_layout->addWidget(stdout_);
    texts_layout->addWidget(stderr_separator_);
    texts_layout->addWidget(stderr_);
    texts_layout->addWidget(error_);
    texts_layout->addStretch();
    stdout_->growWithText();
    area_->setWidget(texts);
    area_->setWidgetResizable(true);
    area_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto* finished = new QVBoxLayout(finished_);
    finished->setContentsMargins(0, 0, 0, 0);
    finished->addWidget(separator(finished_));
    finished->addWidget(heading);
    finished->addWidget(area_);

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
    stderr_separator_->setVisible(started && !result.stderr_text.empty());
    stderr_->setVisible(started && !result.stderr_text.empty());
    stderr_->setText(QString::fromStdString(result.stderr_text));
    error_->setVisible(!started);
    error_->setText(QString::fromStdString(result.error.value_or("")));
    area_->setMaximumHeight(static_cast<int>(results_height));
    area_->updateGeometry();
}

}  // namespace pellora

/*
 * A scroll area whose inner widget holds a vertical column of labels ending in one stretch.
 * show_run removes everything but that stretch, then inserts the error label and the line labels
 * in order ahead of it.
 */
#include "varnel_gui/gui/output_panel.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "varnel_gui/gui/look.hpp"
#include "window_kit/widgets.hpp"

namespace varnel_gui {

OutputPanel::OutputPanel(QWidget* parent) : QScrollArea(parent) {
    setObjectName("output_area");
    setFrameShape(QFrame::NoFrame);
    // A resizable inner widget takes the area's width, so the wrapped error text follows the
    // window's width.
    setWidgetResizable(true);
    auto* list = new QWidget;
    list->setObjectName("output");
    lines_ = new QVBoxLayout(list);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(2);
    // The stretch keeps the labels at the top; it stays the layout's last item.
    lines_->addStretch();
    setWidget(list);
}

void OutputPanel::show_run(const std::optional<std::string>& error,
                           const std::vector<std::string>& lines) {
    // Takes items from the front until only the stretch is left. Each label is deleted, then its
    // layout item.
    while (lines_->count() > 1) {
        QLayoutItem* item = lines_->takeAt(0);
        delete item->widget();
        delete item;
    }
    // `position` counts up, so each new label goes after the previous one but before the stretch.
    int position = 0;
    if (error) {
        QLabel* label = window_kit::text_label(QString::fromStdString(*error));
        label->setObjectName("error");
        label->setWordWrap(true);
        // Wrapping is set up only for the error; result lines keep their own breaks.
        window_kit::keep_words_whole(*label);
        window_kit::set_text_colour(*label, warning_red);
        lines_->insertWidget(position++, label);
    }
    for (const std::string& line : lines) {
        QLabel* label = window_kit::text_label(QString::fromStdString(line));
        // Monospace keeps the padded columns of the report lines aligned.
        label->setFont(text_style(TextStyle::monospace));
        lines_->insertWidget(position++, label);
    }
}

}  // namespace varnel_gui

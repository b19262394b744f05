/*
 * Builds the side panel for the last analysis: a summary with a heading, the flow norm, marks for
 * whether criteria and subjects weights were normalized and where the output was saved, above a
 * read-only monospace report. refresh copies all of these from Morvane each time it is called. The
 * report follows results_text, while the summary is hidden as long as there is no last_output.
 */
#include "morvane/gui/results_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "morvane/gui/look.hpp"
#include "window_kit/widgets.hpp"

namespace morvane {

namespace {

// A row of a caption and its value label.
QLabel* value_row(QVBoxLayout& column, const char* caption, const char* name) {
    // The trailing stretch keeps caption and value together at the left; the value label is
    // returned for refresh to fill.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption));
    QLabel* value = text_label(name);
    row->addWidget(value);
    row->addStretch();
    column.addLayout(row);
    return value;
}

// "✔" in green when `yes`, else "x" in red.
void show_mark(QLabel& label, bool yes) {
    label.setText(yes ? "✔" : "x");
    window_kit::set_text_colour(label, yes ? green : red);
}

}  // namespace

ResultsPanel::ResultsPanel(const FontConfig& fonts, QWidget* parent) : QWidget(parent) {
    setObjectName("results_panel");
    auto* column = new QVBoxLayout(this);

    summary_ = new QWidget;
    auto* summary = new QVBoxLayout(summary_);
    summary->setContentsMargins(0, 0, 0, 0);
    heading_ = text_label("results_heading");
    heading_->setFont(text_style(TextStyle::heading, fonts));
    summary->addWidget(heading_);
    summary->addWidget(window_kit::separator(Qt::Horizontal));
    flow_norm_ = value_row(*summary, "Flow norm:", "flow_norm_shown");
    criteria_normalized_ =
        value_row(*summary, "Criteria weights normalized:", "criteria_normalized");
    subjects_normalized_ =
        value_row(*summary, "Subjects weights normalized:", "subjects_normalized");
    saved_to_ = text_label("saved_to");
    saved_to_->setWordWrap(true);
    window_kit::set_text_colour(*saved_to_, light_green);
    summary->addWidget(saved_to_);
    summary->addWidget(window_kit::separator(Qt::Horizontal));
    column->addWidget(summary_);

    report_ = new QPlainTextEdit;
    report_->setObjectName("report");
    report_->setAccessibleName("Report");
    report_->setReadOnly(true);
    report_->setLineWrapMode(QPlainTextEdit::NoWrap);
    report_->setFont(text_style(TextStyle::monospace, fonts));
    column->addWidget(report_, 1);
}

void ResultsPanel::refresh(const Morvane& state) {
    const QString report = QString::fromStdString(state.results_text);
    // Replacing the document only when its text differs keeps the reader's place in the report
    // across refreshes that change nothing.
    if (report_->toPlainText() != report) report_->setPlainText(report);
    summary_->setVisible(state.last_output.has_value());
    if (!state.last_output) return;
    heading_->setText(QString::fromStdString(state.results_heading()));
    const auto flow_norm = state.flow_norm_shown();
    // With no flow norm to show, the value reads x in red; otherwise the norm shows in light blue.
    flow_norm_->setText(QString::fromStdString(flow_norm.value_or("x")));
    window_kit::set_text_colour(*flow_norm_, flow_norm ? light_blue : red);
    show_mark(*criteria_normalized_, state.last_output->criteria_normalized);
    show_mark(*subjects_normalized_, state.last_output->subjects_normalized);
    const auto saved_to = state.saved_to_text();
    // An absent path hides the line rather than leaving an empty one that still takes room.
    saved_to_->setText(QString::fromStdString(saved_to.value_or("")));
    saved_to_->setVisible(saved_to.has_value());
}

}  // namespace morvane

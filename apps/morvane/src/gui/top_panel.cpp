/*
 * Builds the top bar: an Open button, the current file's name and a Reload button in a row that
 * wraps, with any load error in red on whole lines beneath. Button clicks go out as open_clicked
 * and reload_clicked. refresh, given the state, shows the name and Reload only while a file is
 * current and the error only while there is one.
 */
#include "morvane/gui/top_panel.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "morvane/gui/flow_layout.hpp"
#include "morvane/gui/look.hpp"
#include "morvane/gui/wrapping_text.hpp"
#include "window_kit/widgets.hpp"

namespace morvane {

TopPanel::TopPanel(const FontConfig& fonts, QWidget* parent) : QWidget(parent) {
    setObjectName("top_panel");
    auto* column = new QVBoxLayout(this);
    auto* row = new FlowLayout;
    row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    auto* open = new QPushButton("📂 Open…");
    open->setObjectName("open");
    connect(open, &QPushButton::clicked, this, &TopPanel::open_clicked);

    file_name_ = text_label("file_name");
    file_name_->setFont(text_style(TextStyle::monospace, fonts));

    reload_ = new QPushButton("🔄 Reload");
    reload_->setObjectName("reload");
    connect(reload_, &QPushButton::clicked, this, &TopPanel::reload_clicked);

    // Under the buttons and as wide as the panel: a long message takes whole lines, and a name
    // longer than a line breaks rather than widening the window.
    load_error_ = new WrappingText("load_error", "Load error");
    window_kit::set_text_colour(*load_error_, red);

    row->addWidget(open);
    row->addWidget(file_name_);
    row->addWidget(reload_);
    column->addWidget(load_error_);
}

void TopPanel::refresh(const Morvane& state) {
    const bool has_file = state.current_file.has_value();
    file_name_->setText(QString::fromStdString(state.file_label()));
    file_name_->setVisible(has_file);
    reload_->setVisible(has_file);
    // With no error the text is emptied, and the visibility below hides the line.
    load_error_->set_text(QString::fromStdString(state.load_error.value_or("")));
    load_error_->setVisible(state.load_error.has_value());
}

}  // namespace morvane

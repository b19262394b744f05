#include "morvane/gui/top_panel.hpp"

#include <QLabel>
#include <QPushButton>

#include "morvane/gui/flow_layout.hpp"
#include "morvane/gui/look.hpp"
#include "window_kit/widgets.hpp"

namespace morvane {

TopPanel::TopPanel(const FontConfig& fonts, QWidget* parent) : QWidget(parent) {
    setObjectName("top_panel");
    auto* row = new FlowLayout(this);
    auto* open = new QPushButton("📂 Open…");
    open->setObjectName("open");
    connect(open, &QPushButton::clicked, this, &TopPanel::open_clicked);

    file_name_ = text_label("file_name");
    file_name_->setFont(text_style(TextStyle::monospace, fonts));

    reload_ = new QPushButton("🔄 Reload");
    reload_->setObjectName("reload");
    connect(reload_, &QPushButton::clicked, this, &TopPanel::reload_clicked);

    load_error_ = text_label("load_error");
    // A long message wraps rather than widening the window.
    load_error_->setWordWrap(true);
    window_kit::set_text_colour(*load_error_, red);

    row->addWidget(open);
    row->addWidget(file_name_);
    row->addWidget(reload_);
    row->addWidget(load_error_);
}

void TopPanel::refresh(const Morvane& state) {
    const bool has_file = state.current_file.has_value();
    file_name_->setText(QString::fromStdString(state.file_label()));
    file_name_->setVisible(has_file);
    reload_->setVisible(has_file);
    load_error_->setText(QString::fromStdString(state.load_error.value_or("")));
    load_error_->setVisible(state.load_error.has_value());
}

}  // namespace morvane

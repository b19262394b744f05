#include "morvane/gui/flow_norms_window.hpp"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "morvane/gui/bound_field.hpp"
#include "morvane/gui/look.hpp"
#include "window_kit/widgets.hpp"

namespace morvane {

FlowNormsWindow::FlowNormsWindow(Morvane& state, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state) {
    setObjectName("flow_norms_window");
    setWindowTitle("Flow norms");
    auto* outer = new QVBoxLayout(this);
    // A table of a thousand subjects gives a thousand fields: they scroll.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    body_ = new QWidget;
    scroll->setWidget(body_);
    outer->addWidget(scroll);
    resize(200, 400);
    rebuild();
}

template <typename Entity>
void FlowNormsWindow::add_names(QVBoxLayout& body, const char* title,
                                const std::vector<Entity>& entities,
                                std::map<std::string, std::string>& texts, const char* prefix) {
    body.addWidget(strong_label(title));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    int row = 0;
    for (const Entity& entity : entities) {
        auto* name = new QLabel(QString::fromStdString(entity.name));
        name->setTextFormat(Qt::PlainText);
        grid->addWidget(name, row, 0);
        grid->addWidget(bound_field(texts[entity.name], prefix + name->text(),
                                    name->text() + " flow norm", "none", 80),
                        row, 1);
        ++row;
    }
    body.addLayout(grid);
}

void FlowNormsWindow::rebuild() {
    // Fields bound to the previous table's texts go with their layout.
    qDeleteAll(body_->children());
    auto* body = new QVBoxLayout(body_);

    auto* uniform = new QHBoxLayout;
    uniform->addWidget(new QLabel("Uniform override:"));
    QLineEdit* overall = bound_field(state_.flow_norm_text, "flow_norm_text", "Uniform override",
                                     "overrides all", 30);
    connect(overall, &QLineEdit::textEdited, this, &FlowNormsWindow::uniform_edited);
    uniform->addWidget(overall);
    body->addLayout(uniform);
    body->addSpacing(6);
    body->addWidget(window_kit::separator(Qt::Horizontal));
    add_names(*body, "Criteria flow norms:", state_.criteria, state_.criteria_flow_norm_texts,
              "criterion:");
    body->addSpacing(6);
    body->addWidget(window_kit::separator(Qt::Horizontal));
    add_names(*body, "Subjects flow norms:", state_.subjects, state_.subjects_flow_norm_texts,
              "subject:");
    body->addSpacing(6);
    body->addWidget(window_kit::separator(Qt::Horizontal));
    auto* close = new QPushButton("Close");
    close->setObjectName("close_flow_norms");
    connect(close, &QPushButton::clicked, this, [this] {
        state_.flow_norms_open = false;
        hide();
        Q_EMIT closed();
    });
    body->addWidget(close, 0, Qt::AlignLeft);
    body->addStretch();
}

}  // namespace morvane

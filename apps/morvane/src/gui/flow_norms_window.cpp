#include "morvane/gui/flow_norms_window.hpp"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace morvane {

namespace {

QFrame* separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QLineEdit* bound_field(std::string& text, const QString& name, const QString& accessible,
                       const char* hint, int width) {
    auto* field = new QLineEdit(QString::fromStdString(text));
    field->setObjectName(name);
    field->setAccessibleName(accessible);
    field->setPlaceholderText(hint);
    field->setMinimumWidth(width);
    QObject::connect(field, &QLineEdit::textEdited,
                     [&text](const QString& typed) { text = typed.toStdString(); });
    return field;
}

}  // namespace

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
    auto* heading = new QLabel(title);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    body.addWidget(heading);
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
    body->addWidget(separator());
    add_names(*body, "Criteria flow norms:", state_.criteria, state_.criteria_flow_norm_texts,
              "criterion:");
    body->addSpacing(6);
    body->addWidget(separator());
    add_names(*body, "Subjects flow norms:", state_.subjects, state_.subjects_flow_norm_texts,
              "subject:");
    body->addSpacing(6);
    body->addWidget(separator());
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

/*
 * Shows a checkable header button above a content widget that it hides or shows. Callers add their
 * widgets to body_, the content's layout. The button's checked state is the open state, and its
 * arrow points down when open and right when closed.
 */
#include "pellora/gui/collapsible_section.hpp"

#include <QToolButton>
#include <QVBoxLayout>

namespace pellora {

CollapsibleSection::CollapsibleSection(const QString& title, bool open, QWidget* parent)
    : QWidget(parent),
      header_(new QToolButton(this)),
      content_(new QWidget(this)),
      body_(new QVBoxLayout(content_)) {
    header_->setCheckable(true);
    header_->setChecked(open);
    header_->setAutoRaise(true);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The starting arrow and visibility are set here, because the toggled handler only runs on
    // later changes.
    header_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    header_->setText(title);
    header_->setAccessibleName(title);
    // The content is indented 16 pixels under the header.
    body_->setContentsMargins(16, 2, 0, 2);
    content_->setVisible(open);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_, 0, Qt::AlignLeft);
    layout->addWidget(content_);
    connect(header_, &QToolButton::toggled, this, [this](bool now_open) {
        header_->setArrowType(now_open ? Qt::DownArrow : Qt::RightArrow);
        content_->setVisible(now_open);
    });
}

void CollapsibleSection::setTitle(const QString& title) {
    header_->setText(title);
    header_->setAccessibleName(title);
}

bool CollapsibleSection::isOpen() const { return header_->isChecked(); }

}  // namespace pellora

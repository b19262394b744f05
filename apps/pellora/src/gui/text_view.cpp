#include "pellora/gui/text_view.hpp"

#include <algorithm>
#include <cmath>

#include <QTextBlock>
#include <QTextLayout>

#include "pellora/gui/style.hpp"

namespace pellora {

TextView::TextView(const QString& accessible_name, QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setFont(text_style(TextStyle::monospace));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setAccessibleName(accessible_name);
}

void TextView::showText(const QString& text) {
    if (toPlainText() == text) return;
    setPlainText(text);
    if (grows_with_text_) fitToText();
}

void TextView::growWithText() {
    grows_with_text_ = true;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitToText();
}

void TextView::fitToText() {
    qreal width = 0;
    qreal height = 0;
    // Asking for a block's rectangle lays the block out, so every line is measured.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        height += blockBoundingRect(block).height();
        width = std::max(width, block.layout()->maximumWidth());
    }
    const qreal margins = 2 * document()->documentMargin();
    // With both scroll bars off, the view's frame and margins are all it adds to its viewport.
    const QSize chrome = size() - viewport()->size();
    setMinimumWidth(static_cast<int>(std::ceil(width + margins)) + cursorWidth() + chrome.width());
    setFixedHeight(static_cast<int>(std::ceil(height + margins)) + chrome.height());
}

}  // namespace pellora

/*
 * A drop-down that keeps a second list of names and paints its closed face with the name at the
 * current index. The open list still shows the entries it was given.
 */
#include "varnel_gui/gui/choice_box.hpp"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace varnel_gui {

ChoiceBox::ChoiceBox(const QStringList& entries, const QStringList& closed_names, QWidget* parent)
    : QComboBox(parent), closed_names_(closed_names) {
    addItems(entries);
}

QString ChoiceBox::closed_text() const {
    const int index = currentIndex();
    // Index -1 (an empty box) or an index past closed_names_ falls back to the entry's own text.
    return index >= 0 && index < closed_names_.size() ? closed_names_[index] : currentText();
}

// Repeats the standard combo-box painting with only currentText replaced.
void ChoiceBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = closed_text();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace varnel_gui

// A header of the table grid: the criterion names across the top, or the subject names down
// the side, each a button that a click flips. It takes the keyboard focus as the buttons do:
// the arrow keys along it (Left and Right across the top, Up and Down down the side), Home and
// End move the focused name, drawn with a focus frame and scrolled into view, and Space
// flips it. Sections that are no names (the "weight" label) are passed over.
#pragma once

#include <QHeaderView>

namespace morvane {

class NameHeader : public QHeaderView {
    Q_OBJECT

  public:
    explicit NameHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

  Q_SIGNALS:
    // A name was clicked, or pressed with Space while focused.
    void name_pressed(int section);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int section) const override;

  private:
    bool is_name(int section) const;
    // The name nearest `section` in the direction `step` (+1 or -1), `section` itself
    // included; -1 when there is none.
    int name_from(int section, int step) const;
    void focus_name(int section);

    // The focused name's section; -1 before the header has names.
    int focused_ = -1;
};

}  // namespace morvane

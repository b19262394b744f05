// A number field that can also be dragged: pressing on it and moving the pointer sideways
// changes the value by `speed` per pixel. Typed and dragged values are held in the range.
#pragma once

#include <QDoubleSpinBox>
#include <QPointF>

namespace pellora {

class DragField : public QDoubleSpinBox {
    Q_OBJECT
  public:
    DragField(double speed, double minimum, double maximum, const QString& accessible_name,
              QWidget* parent = nullptr);

  protected:
    // A number beyond the range is taken while typing and held at the nearest end when the
    // edit is finished, rather than refused key by key.
    QValidator::State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    double speed_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF press_position_;
    double press_value_ = 0;
};

}  // namespace pellora

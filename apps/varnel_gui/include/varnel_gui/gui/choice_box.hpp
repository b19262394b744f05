// A drop-down list whose closed face may name the chosen entry differently from the open
// list (the open list reads "Max first", the closed face "Max").
#pragma once

#include <QComboBox>
#include <QStringList>

namespace varnel_gui {

class ChoiceBox : public QComboBox {
    Q_OBJECT

  public:
    // `entries` as the open list shows them; `closed_names` (one per entry) as the closed face
    // shows the current one.
    ChoiceBox(const QStringList& entries, const QStringList& closed_names,
              QWidget* parent = nullptr);

    // The text the closed face shows.
    QString closed_text() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QStringList closed_names_;
};

}  // namespace varnel_gui

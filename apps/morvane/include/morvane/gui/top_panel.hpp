// The top panel: a row of "📂 Open…" and the loaded file's name with "🔄 Reload", and under it
// the load error in red.
#pragma once

#include <QWidget>

#include "morvane/config.hpp"
#include "morvane/morvane.hpp"

class QLabel;
class QPushButton;

namespace morvane {

class WrappingText;

class TopPanel : public QWidget {
    Q_OBJECT

  public:
    TopPanel(const FontConfig& fonts, QWidget* parent = nullptr);

    // Shows the file name and Reload when a file is current, and the load error when there
    // is one.
    void refresh(const Morvane& state);

  Q_SIGNALS:
    void open_clicked();
    void reload_clicked();

  private:
    QLabel* file_name_ = nullptr;
    QPushButton* reload_ = nullptr;
    WrappingText* load_error_ = nullptr;
};

}  // namespace morvane

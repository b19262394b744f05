// The output area: a vertical scroll area listing the error of a failed run in red, then the
// lines of the last successful run in monospace, each text one label (its line breaks kept).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QScrollArea>

class QVBoxLayout;

namespace varnel_gui {

class OutputPanel : public QScrollArea {
    Q_OBJECT

  public:
    explicit OutputPanel(QWidget* parent = nullptr);

    // Replaces what the area lists.
    void show_run(const std::optional<std::string>& error, const std::vector<std::string>& lines);

  private:
    QVBoxLayout* lines_ = nullptr;
};

}  // namespace varnel_gui

// The floating "Flow norms" window: the "Uniform override:" field, then one field per
// criterion and per subject in table order. It has no close button in its title bar; its
// "Close" button hides it.
#pragma once

#include <QWidget>

#include "morvane/morvane.hpp"

class QGridLayout;
class QVBoxLayout;

namespace morvane {

class FlowNormsWindow : public QWidget {
    Q_OBJECT

  public:
    FlowNormsWindow(Morvane& state, QWidget* parent);

    // Builds the fields again from the state's names and texts (after a load).
    void rebuild();

  Q_SIGNALS:
    // The uniform field was edited (the Results panel shows its text).
    void uniform_edited();
    void closed();

  private:
    template <typename Entity>
    void add_names(QVBoxLayout& body, const char* title, const std::vector<Entity>& entities,
                   std::map<std::string, std::string>& texts, const char* prefix);

    Morvane& state_;
    QWidget* body_ = nullptr;
};

}  // namespace morvane

// "Saved entries ({})": the saved picks in the entries file's line format, closed at start.
#pragma once

#include "pellora/gui/collapsible_section.hpp"

namespace pellora {

class App;
class TextView;

class EntriesPanel : public CollapsibleSection {
    Q_OBJECT
  public:
    explicit EntriesPanel(QWidget* parent = nullptr);

    void refresh(const App& app);

  private:
    TextView* text_;
};

}  // namespace pellora

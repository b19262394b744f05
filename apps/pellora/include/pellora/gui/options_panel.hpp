// "Solver options": the three flags and the six size fields, bound to the App's fields.
#pragma once

#include "pellora/gui/collapsible_section.hpp"

namespace pellora {

class App;

class OptionsPanel : public CollapsibleSection {
    Q_OBJECT
  public:
    explicit OptionsPanel(App& app, QWidget* parent = nullptr);

  Q_SIGNALS:
    // "Window W:" or "Window H:" changed: the window takes the two values as its size.
    void windowSizeChanged();
    // A field that shapes the triangle or a view's height changed.
    void layoutChanged();
};

}  // namespace pellora

/*
 * A section of check boxes and drag fields that write straight into App members through member
 * pointers, so the App always holds the current option values. Its lambdas keep a reference to the
 * App, which therefore has to outlive the panel. Window-size fields signal windowSizeChanged and
 * the rest signal layoutChanged.
 */
#include "pellora/gui/options_panel.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "pellora/app.hpp"
#include "pellora/gui/drag_field.hpp"

namespace pellora {
namespace {

struct FieldSpec {
    const char* label;
    // field is the App member that the field edits; speed is the change per pixel dragged, and
    // minimum and maximum are its range.
    float App::*field;
    double speed;
    double minimum;
    double maximum;
};

// Two fields per row: label, field, label, field.
const FieldSpec field_specs[] = {
    {"Window W:", &App::window_w, 4, 320, 1920},
    {"Window H:", &App::window_h, 4, 320, 1200},
    {"Tri margin:", &App::tri_margin, 1, 10, 120},
    {"Tri shift↓:", &App::tri_shift, 1, -200, 200},
    {"Entries H:", &App::entries_height, 4, 40, 600},
    {"Results H:", &App::results_height, 4, 40, 600},
};

}  // namespace

OptionsPanel::OptionsPanel(App& app, QWidget* parent)
    : CollapsibleSection("Solver options", true, parent) {
    auto* flags = new QHBoxLayout;
    // Each check box is labelled with the name of the App flag it sets.
    const std::pair<const char*, bool App::*> flag_specs[] = {
        {"sort_output", &App::sort_output},
        {"show_graph", &App::show_graph},
        {"draw_graph", &App::draw_graph},
    };
    for (const auto& [label, flag] : flag_specs) {
        if (flags->count() > 0) flags->addSpacing(12);
        auto* box = new QCheckBox(label, this);
        box->setAccessibleName(label);
        box->setChecked(app.*flag);
        connect(box, &QCheckBox::toggled, this,
                [&app, member = flag](bool on) { app.*member = on; });
        flags->addWidget(box);
    }
    flags->addStretch();
    body()->addLayout(flags);
    body()->addSpacing(4);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    for (int at = 0; at < static_cast<int>(std::size(field_specs)); ++at) {
        const FieldSpec& spec = field_specs[at];
        auto* field = new DragField(spec.speed, spec.minimum, spec.maximum, spec.label, this);
        field->setValue(app.*spec.field);
        auto* label = new QLabel(spec.label, this);
        label->setBuddy(field);
        // Spec number `at` goes in row at/2 and column pair (at%2)*2: the fifth spec, Entries H,
        // lands in row 2, columns 0 and 1.
        grid->addWidget(label, at / 2, (at % 2) * 2);
        grid->addWidget(field, at / 2, (at % 2) * 2 + 1);
        // Only the first two specs size the window; the others change the triangle or the panel
        // heights, so they ask for a relayout instead.
        const bool sizes_window = at < 2;
        connect(field, &DragField::valueChanged, this,
                [this, &app, member = spec.field, sizes_window](double value) {
                    app.*member = static_cast<float>(value);
                    if (sizes_window) {
                        Q_EMIT windowSizeChanged();
                    } else {
                        Q_EMIT layoutChanged();
                    }
                });
    }
    // The grid uses columns 0 to 3, so stretching column 4 keeps the fields packed to the left.
    grid->setColumnStretch(4, 1);
    body()->addLayout(grid);
}

}  // namespace pellora

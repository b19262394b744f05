/*
 * Lays out the panel below the grid: a Flow norms button, then groups for solver mode, graph
 * cosmetics, weights and running in a flow layout that wraps. Each field and check box writes into
 * the Morvane state as the user edits it. Each is also remembered in fields_ or boxes_, so that
 * refresh can copy the state back into the widgets after the state changes elsewhere. Mode and
 * sort choices are announced through signals. refresh enables Run only while a table is loaded and
 * shows the run error and the save option as the state allows.
 */
#include "morvane/gui/bottom_panel.hpp"

#include <initializer_list>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "morvane/gui/bound_field.hpp"
#include "morvane/gui/flow_layout.hpp"
#include "morvane/gui/look.hpp"
#include "window_kit/widgets.hpp"

namespace morvane {

namespace {

// Indexed by the combo box's item position, so its order must match "none", "sum", "average".
// refresh uses the aggregation's enum value as that position too.
constexpr my::Aggregation kAggregations[] = {my::Aggregation::None, my::Aggregation::Sum,
                                             my::Aggregation::Average};

// Adds a new centred horizontal line to the group's column and returns it for filling.
QHBoxLayout* line_of(QVBoxLayout& group) {
    auto* line = new QHBoxLayout;
    group.addLayout(line);
    group.setAlignment(line, Qt::AlignHCenter);
    return line;
}

// Radio buttons of `names`, numbered from 0 in their order, centred in `column`, one of them
// checked at a time.
QButtonGroup* radio_group(QObject& owner, QVBoxLayout& column,
                          std::initializer_list<const char*> names) {
    // Owned by `owner`, so it is deleted with it. The ids are later cast straight to enum values.
    auto* buttons = new QButtonGroup(&owner);
    int id = 0;
    for (const char* name : names) {
        auto* radio = new QRadioButton(name);
        buttons->addButton(radio, id++);
        column.addWidget(radio, 0, Qt::AlignHCenter);
    }
    return buttons;
}

}  // namespace

BottomPanel::BottomPanel(Morvane& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("bottom_panel");
    auto* panel = new QVBoxLayout(this);
    auto* flow_norms = new QPushButton("📊 Flow norms…");
    flow_norms->setObjectName("flow_norms");
    connect(flow_norms, &QPushButton::clicked, this, &BottomPanel::flow_norms_clicked);
    panel->addWidget(flow_norms, 0, Qt::AlignLeft);
    panel->addSpacing(4);

    auto* groups = new QWidget;
    // The groups take their line's full height and wrap onto new lines when the panel is narrow.
    auto* row = new FlowLayout(groups, FlowLayout::LineFit::fill);
    row->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(groups);
    build_solver_mode(*row);
    build_cosmetics(*row);
    build_weights(*row);
    build_run(*row);
    panel->addStretch();
    // Puts the state's current values into the widgets just built.
    refresh();
}

// Each group is a box with an optional vertical separator on its left and a column for its
// contents. The returned column starts with the title when one is given.
QVBoxLayout* BottomPanel::group(FlowLayout& row, const char* title, bool separated) {
    auto* box = new QWidget;
    auto* frame = new QHBoxLayout(box);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(6);
    if (separated) frame->addWidget(window_kit::separator(Qt::Vertical));
    auto* column = new QVBoxLayout;
    frame->addLayout(column);
    row.addWidget(box);
    if (title != nullptr) column->addWidget(strong_label(title), 0, Qt::AlignHCenter);
    return column;
}

QLineEdit* BottomPanel::text_field(std::string& text, const char* name, const char* accessible,
                                   const char* hint, int width) {
    QLineEdit* field = bound_field(text, name, accessible, hint, width);
    // The pair in fields_ points into the state, so the string must live as long as the panel.
    fields_.emplace_back(field, &text);
    return field;
}

QCheckBox* BottomPanel::check_box(const char* text, bool& flag, const char* name) {
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    // clicked fires only on user action, so refresh's setChecked does not write back. The lambda
    // holds the flag by reference.
    connect(box, &QCheckBox::clicked, this, [&flag](bool on) { flag = on; });
    boxes_.emplace_back(box, &flag);
    return box;
}

void BottomPanel::build_solver_mode(FlowLayout& row) {
    QVBoxLayout* column = group(row, "Solver mode", false);
    modes_ = radio_group(*this, *column, {"By Criteria", "By Subjects", "Duality", "Self-Duality"});
    column->addStretch();
    // The id becomes a solver mode directly, so the radio order must follow the enum's values.
    // refresh then brings every widget in line with the state before the change is announced.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) {
        state_.set_solver_mode(static_cast<table::SolverMode>(id));
        refresh();
        Q_EMIT mode_changed();
    });
}

void BottomPanel::build_cosmetics(FlowLayout& row) {
    QVBoxLayout* column = group(row, "Graph cosmetics", true);
    QHBoxLayout* numbers = line_of(*column);
    numbers->addWidget(new QLabel("Base:"));
    numbers->addWidget(text_field(state_.base_text, "base_text", "Base", "default", 50));
    numbers->addWidget(new QLabel("Arcs norm:"));
    numbers->addWidget(
        text_field(state_.arcs_norm_text, "arcs_norm_text", "Arcs norm", "none", 50));

    QHBoxLayout* xrange = line_of(*column);
    xrange->addWidget(new QLabel("X range:"));
    xrange->addWidget(
        text_field(state_.xrange_min_text, "xrange_min_text", "X range lo", "lo", 44));
    xrange->addWidget(new QLabel(","));
    xrange->addWidget(
        text_field(state_.xrange_max_text, "xrange_max_text", "X range hi", "hi", 44));

    QHBoxLayout* aggregation = line_of(*column);
    aggregation->addWidget(new QLabel("Aggregation:"));
    aggregation_ = new QComboBox;
    aggregation_->setObjectName("aggregation");
    aggregation_->setAccessibleName("aggregation");
    aggregation_->addItems({"none", "sum", "average"});
    connect(aggregation_, &QComboBox::activated, this,
            [this](int index) { state_.aggregation_rovude = kAggregations[index]; });
    aggregation->addWidget(aggregation_);

    column->addWidget(check_box("Log input", state_.log_input, "log_input"), 0, Qt::AlignHCenter);
    sorts_ = radio_group(*this, *column, {"No sort", "Sort output", "Reverse sort"});
    column->addStretch();
    // Unlike a mode change, a sort change does not refresh the panel; only sort_changed is
    // emitted.
    connect(sorts_, &QButtonGroup::idClicked, this, [this](int id) {
        state_.sort_rovude = static_cast<SortOrder>(id);
        Q_EMIT sort_changed();
    });
}

void BottomPanel::build_weights(FlowLayout& row) {
    QVBoxLayout* column = group(row, "Weights", true);
    column->addWidget(check_box("Initialization to ones", state_.init_to_ones, "init_to_ones"), 0,
                      Qt::AlignHCenter);
    column->addWidget(check_box("Normalization", state_.normalization, "normalization"), 0,
                      Qt::AlignHCenter);
    column->addStretch();
}

void BottomPanel::build_run(FlowLayout& row) {
    QVBoxLayout* column = group(row, nullptr, false);
    column->addSpacing(6);
    run_ = new QPushButton("▶  Run");
    run_->setObjectName("run");
    run_->setFixedSize(110, 44);
    connect(run_, &QPushButton::clicked, this, &BottomPanel::run_clicked);
    column->addWidget(run_, 0, Qt::AlignHCenter);
    run_hint_ = new QLabel("open a file first");
    run_hint_->setObjectName("run_hint");
    window_kit::set_text_colour(*run_hint_, gray);
    column->addWidget(run_hint_, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    QCheckBox* show = check_box("Show results", state_.show_results, "show_results");
    // Connected after check_box's own connection, so the flag is already written when
    // show_results_changed is emitted.
    connect(show, &QCheckBox::clicked, this, &BottomPanel::show_results_changed);
    column->addWidget(show, 0, Qt::AlignHCenter);
    run_error_ = text_label("run_error");
    // A long message wraps; a word longer than the panel is wide (a path) widens the panel,
    // which then scrolls. The label takes the column's whole width with its text centred: the
    // column works out the label's height for that width, so a label narrower than the
    // column (centred in it) would need more lines than it gets.
    run_error_->setWordWrap(true);
    run_error_->setAlignment(Qt::AlignHCenter);
    window_kit::set_text_colour(*run_error_, red);
    column->addWidget(run_error_);
    save_ = check_box("💾 Save results (.md)", state_.save_markdown, "save_markdown");
    column->addWidget(save_, 0, Qt::AlignHCenter);
    column->addStretch();
}

void BottomPanel::refresh() {
    // Text is set only when it differs, since setText resets the cursor and undo history of a
    // field being typed in.
    for (auto& [field, text] : fields_) {
        const QString shown = QString::fromStdString(*text);
        if (field->text() != shown) field->setText(shown);
    }
    for (auto& [box, flag] : boxes_) box->setChecked(*flag);
    // The button ids equal the enum values, so the state's mode and sort pick their buttons
    // directly.
    modes_->button(static_cast<int>(state_.solver_mode))->setChecked(true);
    sorts_->button(static_cast<int>(state_.sort_rovude))->setChecked(true);
    aggregation_->setCurrentIndex(static_cast<int>(state_.aggregation_rovude));
    run_->setEnabled(state_.table_loaded());
    run_hint_->setVisible(!state_.table_loaded());
    // With no error the label gets empty text and is hidden below.
    run_error_->setText(QString::fromStdString(state_.run_error.value_or("")));
    window_kit::keep_words_whole(*run_error_);
    run_error_->setVisible(state_.run_error.has_value());
    save_->setVisible(state_.saving_offered());
}

}  // namespace morvane

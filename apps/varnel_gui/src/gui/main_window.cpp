/*
 * Builds the window from top to bottom: heading, file row, switches, number rows, choices, Run,
 * output. Each widget is bound to a field of the MyApp copy the window owns. Text edits write into
 * app_ and call refresh, which shows warnings from invalid_keys and enables Run from run_enabled.
 * Switches and choices only write their field, since they do not affect validity. The output area
 * is redrawn only after Run, and Browse is the only path that changes file_path other than typing.
 */
#include "varnel_gui/gui/main_window.hpp"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "varnel_gui/gui/choice_box.hpp"
#include "varnel_gui/gui/look.hpp"
#include "varnel_gui/gui/output_panel.hpp"
#include "varnel_gui/messages.hpp"
#include "window_kit/widgets.hpp"

namespace varnel_gui {

using window_kit::text_of;

namespace {

// One row of the panel; each row ends in a stretch, so its widgets sit at the left.
QHBoxLayout* row(QVBoxLayout& panel) {
    // The panel takes the new layout; each caller adds its widgets and the closing stretch.
    auto* layout = new QHBoxLayout;
    panel.addLayout(layout);
    return layout;
}

// Warnings start hidden; only refresh shows them.
QLabel* warning(std::string_view text) {
    auto* label = new QLabel(text_of(text));
    window_kit::set_text_colour(*label, warning_red);
    label->hide();
    return label;
}

// A linear search suffices, since invalid_keys returns at most three keys.
bool contains(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

MainWindow::MainWindow(MyApp app, FileChooser choose, QWidget* parent)
    : QWidget(parent), app_(std::move(app)), choose_(std::move(choose)) {
    setWindowTitle(text_of(kWindowTitle));
    resize(700, 600);

    auto* panel = new QVBoxLayout(this);
    auto* heading = new QLabel(text_of(kWindowTitle));
    heading->setFont(text_style(TextStyle::heading));
    panel->addWidget(heading);
    panel->addWidget(window_kit::separator(Qt::Horizontal));

    build_input_row(*panel);
    build_switch_row(*panel);
    build_number_rows(*panel);
    build_options_row(*panel);

    run_button_ = new QPushButton("▶  Run");
    run_button_->setObjectName("run");
    connect(run_button_, &QPushButton::clicked, this, &MainWindow::run);
    QHBoxLayout* run_row = row(*panel);
    run_row->addWidget(run_button_);
    run_row->addStretch();

    build_output(*panel);
    // refresh comes last because it touches the three warnings and run_button_, which are null
    // until the rows above are built.
    refresh();
}

void MainWindow::build_input_row(QVBoxLayout& panel) {
    QHBoxLayout* input = row(panel);
    auto* label = new QLabel("Input file:");
    file_field_ = new QLineEdit;
    file_field_->setObjectName("file_path");
    file_field_->setAccessibleName("Input file");
    file_field_->setFixedWidth(280);
    label->setBuddy(file_field_);
    // Each keystroke copies the text into app_.file_path and refreshes, so Run becomes available
    // once the field is non-empty.
    connect(file_field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        app_.file_path = text.toStdString();
        refresh();
    });
    auto* browse_button = new QPushButton("📂 Browse");
    browse_button->setObjectName("browse");
    connect(browse_button, &QPushButton::clicked, this, &MainWindow::browse);
    // The two folder labels stay empty and hidden until browse fills and shows them.
    base_dir_label_ = window_kit::text_label({});
    base_dir_label_->setObjectName("base_dir");
    data_input_dir_label_ = window_kit::text_label({});
    data_input_dir_label_->setObjectName("data_input_dir");
    base_dir_label_->hide();
    data_input_dir_label_->hide();
    for (QWidget* widget : std::initializer_list<QWidget*>{
             label, file_field_, browse_button, base_dir_label_, data_input_dir_label_}) {
        input->addWidget(widget);
    }
    input->addStretch();
}

void MainWindow::build_switch_row(QVBoxLayout& panel) {
    QHBoxLayout* switches = row(panel);
    // A pointer to member per box lets one loop build all five. Each box starts from app_'s flag
    // and writes it back when toggled.
    const struct {
        const char* text;
        const char* name;
        bool MyApp::*flag;
    } boxes[] = {
        {"Flow analysis", "flow_analysis", &MyApp::flow_analysis},
        {"Show graph", "show_graph", &MyApp::show_graph},
        {"Draw graph", "draw_graph", &MyApp::draw_graph},
        {"Log input", "log_input", &MyApp::log_input},
        {"Save results", "save_results", &MyApp::save_results},
    };
    for (const auto& [text, name, flag] : boxes) {
        auto* box = new QCheckBox(text);
        box->setObjectName(name);
        box->setChecked(app_.*flag);
        // `flag = flag` copies the structured binding, because C++17 lambdas cannot capture a
        // structured binding directly.
        connect(box, &QCheckBox::toggled, this, [this, flag = flag](bool on) { app_.*flag = on; });
        switches->addWidget(box);
    }
    switches->addStretch();
}

QLineEdit* MainWindow::number_field(std::string& text, const char* name, const char* hint,
                                    const char* accessible) {
    auto* field = new QLineEdit(text_of(text));
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setAccessibleName(accessible);
    field->setFixedWidth(60);
    // `text` is captured by reference. It must be a member of app_, which lives exactly as long as
    // the window and its fields.
    connect(field, &QLineEdit::textChanged, this, [this, &text](const QString& typed) {
        text = typed.toStdString();
        refresh();
    });
    return field;
}

QLabel* MainWindow::warned_number_row(QVBoxLayout& panel, const char* label, std::string& text,
                                      const char* name, const char* hint,
                                      std::string_view warning_text) {
    QHBoxLayout* line = row(panel);
    QLabel* shown_warning = warning(warning_text);
    // The warning's object name is derived from the field's: "base_text" becomes "base_warning".
    shown_warning->setObjectName(QString(name).replace("_text", "_warning"));
    auto* label_widget = new QLabel(QString(label) + ":");
    // The label text doubles as the field's accessible name.
    QLineEdit* field = number_field(text, name, hint, label);
    label_widget->setBuddy(field);
    // Adding label, warning, then field puts the warning between them.
    line->addWidget(label_widget);
    line->addWidget(shown_warning);
    line->addWidget(field);
    line->addStretch();
    return shown_warning;
}

void MainWindow::build_number_rows(QVBoxLayout& panel) {
    base_warning_ =
        warned_number_row(panel, "Base", app_.base_text, "base_text", "1.5", kBaseWarning);
    norm_warning_ =
        warned_number_row(panel, "Norm", app_.norm_text, "norm_text", "4.0", kNormWarning);

    QHBoxLayout* xrange = row(panel);
    auto* xrange_label = new QLabel("Xrange:");
    QLineEdit* min_field =
        number_field(app_.xrange_min_text, "xrange_min_text", "min", "Xrange min");
    QLineEdit* max_field =
        number_field(app_.xrange_max_text, "xrange_max_text", "max", "Xrange max");
    xrange_label->setBuddy(min_field);
    // Unlike base and norm, the range warning comes after both fields.
    xrange_warning_ = warning(kXrangeWarning);
    xrange_warning_->setObjectName("xrange_warning");
    xrange->addWidget(xrange_label);
    xrange->addWidget(min_field);
    xrange->addWidget(max_field);
    xrange->addWidget(xrange_warning_);
    xrange->addStretch();
}

void MainWindow::build_options_row(QVBoxLayout& panel) {
    QHBoxLayout* options = row(panel);
    QStringList aggregations;
    for (AggregationUi value : kAggregations) aggregations << text_of(aggregation_ui_name(value));
    // The same list serves as entries and closed names, so the closed face matches the open list.
    auto* aggregation = new ChoiceBox(aggregations, aggregations);
    aggregation->setObjectName("aggregation");
    aggregation->setAccessibleName("Aggregation");
    // The enum's order matches kAggregations (None 0, Sum 1, Average 2), so the cast and
    // kAggregations[index] map both ways.
    aggregation->setCurrentIndex(static_cast<int>(app_.aggregation));
    connect(aggregation, &QComboBox::currentIndexChanged, this,
            [this](int index) { app_.aggregation = kAggregations[index]; });
    auto* aggregation_label = new QLabel("Aggregation:");
    aggregation_label->setBuddy(aggregation);

    QStringList entries;
    QStringList names;
    for (GuiSort value : kGuiSorts) {
        entries << text_of(sort_entry(value));
        names << text_of(sort_name(value));
    }
    auto* sort = new ChoiceBox(entries, names);
    sort->setObjectName("sort");
    sort->setAccessibleName("Sorting");
    // The same holds for kGuiSorts (Max 0, Min 1, Nosort 2); the default Nosort selects index 2.
    sort->setCurrentIndex(static_cast<int>(app_.sort));
    connect(sort, &QComboBox::currentIndexChanged, this,
            [this](int index) { app_.set_sort(kGuiSorts[index]); });
    auto* sort_label = new QLabel("Sorting");
    sort_label->setBuddy(sort);

    options->addWidget(aggregation_label);
    options->addWidget(aggregation);
    options->addWidget(sort);
    // This label is placed after its box, unlike the aggregation label.
    options->addWidget(sort_label);
    options->addStretch();
}

void MainWindow::build_output(QVBoxLayout& panel) {
    panel.addWidget(window_kit::separator(Qt::Horizontal));
    panel.addWidget(new QLabel("Output:"));
    output_ = new OutputPanel;
    // Stretch factor 1 gives the output area the window's spare height.
    panel.addWidget(output_, 1);
}

void MainWindow::browse() {
    // The folder texts are rebuilt from app_ on every Browse.
    base_dir_label_->setText(text_of(app_.base_dir_label()));
    data_input_dir_label_->setText(text_of(app_.data_input_dir_label()));
    // The size is taken before the labels show, so it can be restored afterwards.
    const QSize shown_size = size();
    base_dir_label_->show();
    data_input_dir_label_->show();
    // The dialog blocks the window, so the row is laid out now; a window too narrow for the
    // two whole folder names widens while they show and takes its own size back after.
    layout()->activate();
    // Blocks until the dialog closes; a cancel leaves file_path as it was.
    app_.choose_file(choose_(this, app_.browse_start()));
    base_dir_label_->hide();
    data_input_dir_label_->hide();
    layout()->activate();
    resize(shown_size);
    // Puts the chosen path into the field; the field's textChanged handler copies it back and
    // refreshes.
    file_field_->setText(text_of(app_.file_path));
}

void MainWindow::run() {
    // The run blocks the GUI thread, so the wait cursor is the only sign of progress until it
    // returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    app_.run();
    QApplication::restoreOverrideCursor();
    // After a failure, the error and the previous lines are shown together.
    output_->show_run(app_.last_error, app_.output_lines);
}

void MainWindow::refresh() {
    const std::vector<std::string> invalid = app_.invalid_keys();
    base_warning_->setVisible(contains(invalid, "base"));
    norm_warning_->setVisible(contains(invalid, "norm"));
    xrange_warning_->setVisible(contains(invalid, "xrange"));
    run_button_->setEnabled(app_.run_enabled());
}

}  // namespace varnel_gui

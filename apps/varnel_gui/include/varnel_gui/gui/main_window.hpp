// The potentials window: draws MyApp row by row and forwards every edit and click to it.
// Warnings and the Run button follow every keystroke; the output area changes only on Run.
#pragma once

#include <QWidget>

#include <string>
#include <string_view>

#include "varnel_gui/app.hpp"
#include "varnel_gui/gui/file_dialog.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace varnel_gui {

class OutputPanel;

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    // The window "Varnel", 700 by 600, over `app`; Browse opens `choose`.
    MainWindow(MyApp app, FileChooser choose, QWidget* parent = nullptr);

    const MyApp& app() const { return app_; }

  private:
    void build_input_row(QVBoxLayout& panel);
    void build_switch_row(QVBoxLayout& panel);
    void build_number_rows(QVBoxLayout& panel);
    // A labelled number field with its warning between label and field; returns the warning.
    QLabel* warned_number_row(QVBoxLayout& panel, const char* label, std::string& text,
                              const char* name, const char* hint, std::string_view warning_text);
    void build_options_row(QVBoxLayout& panel);
    void build_output(QVBoxLayout& panel);

    // A single-line field bound to `text`, 60 wide, with its hint and accessible name.
    QLineEdit* number_field(std::string& text, const char* name, const char* hint,
                            const char* accessible);

    void browse();
    void run();
    // The warnings and Run's state from the fields.
    void refresh();

    MyApp app_;
    FileChooser choose_;
    QLineEdit* file_field_ = nullptr;
    QLabel* base_dir_label_ = nullptr;
    QLabel* data_input_dir_label_ = nullptr;
    QLabel* base_warning_ = nullptr;
    QLabel* norm_warning_ = nullptr;
    QLabel* xrange_warning_ = nullptr;
    QPushButton* run_button_ = nullptr;
    OutputPanel* output_ = nullptr;
};

}  // namespace varnel_gui

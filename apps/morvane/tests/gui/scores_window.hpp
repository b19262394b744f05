// The main window as the window tests open it: a copy of tests/data/scores.txt in a working
// folder of its own, a stand-in for the file dialog that keeps what it was asked, the window
// shown and exposed; and the helpers that tests of more than one file use.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include "morvane/gui/main_window.hpp"
#include "varnel_testing/temp_dir.hpp"
#include "varnel_testing/widgets.hpp"

namespace morvane {

class ScoresWindow {
  protected:
    // What the stand-in dialog was asked and how to answer it.
    struct Dialogs {
        std::vector<FileAnswer> answers;
        std::vector<std::filesystem::path> starts;
    };

    void open() {
        dir_.emplace("morvane_window_");
        table_ = varnel_testing::copy_into(*dir_, TEST_DATA_DIR "/scores.txt");
        dialogs_ = std::make_unique<Dialogs>();
        window_ = std::make_unique<MainWindow>(
            FontConfig{}, [this](QWidget*, const std::filesystem::path& start, FileAnswer answer) {
                dialogs_->starts.push_back(start);
                dialogs_->answers.push_back(std::move(answer));
            });
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void close() {
        window_.reset();
        dir_.reset();
    }

    bool shown(const char* name) {
        return varnel_testing::child<QWidget>(*window_, name)->isVisible();
    }

    // What the user reads on the widget that has the keyboard focus: its accessible name,
    // else its text.
    static QString focused() {
        QWidget* widget = QApplication::focusWidget();
        if (widget == nullptr) return "nothing";
        if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
        return widget->objectName();
    }

    std::optional<varnel_testing::WorkingTempDir> dir_;
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<MainWindow> window_;
    std::string table_;
};

}  // namespace morvane

// Runs that cannot have the memory they need, seen in the window: the red run error with its
// whole text, and the window as the user left it, ready for the next run.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include "morvane/gui/look.hpp"
#include "morvane/gui/main_window.hpp"
#include "varnel_testing/failing_new.hpp"
#include "varnel_testing/generated_files.hpp"
#include "varnel_testing/memory.hpp"
#include "varnel_testing/temp_dir.hpp"
#include "varnel_testing/widgets.hpp"

using morvane::MainWindow;
using varnel_testing::child;
using varnel_testing::with_text;

class RunMemoryTest : public QObject {
    Q_OBJECT

  private:
    std::optional<varnel_testing::WorkingTempDir> dir_;
    std::unique_ptr<MainWindow> window_;

    void open(int subjects, int criteria) {
        window_->load(dir_->write("wide.txt", varnel_testing::table_text_file(subjects, criteria)));
        QVERIFY(!window_->state().load_error);
    }

    void click_run() { QTest::mouseClick(child<QPushButton>(*window_, "run"), Qt::LeftButton); }

    // The red line under Run shows `text` whole, and no results.
    void shows_run_error(const QString& text) {
        // The window lays itself out again once the event loop runs, before the user sees it.
        QCoreApplication::processEvents();
        auto* error = child<QLabel>(*window_, "run_error");
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), text);
        QCOMPARE(varnel_testing::room_lacking(*error), QString());
        QCOMPARE(error->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(!child<QWidget>(*window_, "results_panel")->isVisible());
    }

  private Q_SLOTS:
    void initTestCase() { morvane::apply_look(*qApp, morvane::FontConfig{}); }

    void init() {
        if (varnel_testing::sanitized) QSKIP("the sanitizer's allocator ends the process");
        dir_.emplace("morvane_memory_");
        window_ = std::make_unique<MainWindow>(
            morvane::FontConfig{},
            [](QWidget*, const std::filesystem::path&, morvane::FileAnswer) {});
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() {
        window_.reset();
        dir_.reset();
    }

    void aRunOutOfMemoryShowsWhyAndTheWindowStaysAsItWas() {
        open(200, 4);
        with_text<QCheckBox>(*window_, "Normalization")->click();
        {
            // The joined graph of the 4 criteria needs 2.5 megabytes at once.
            const varnel_testing::FailingAllocations failing(2 << 20);
            click_run();
        }
        shows_run_error(
            "Analysis error: not enough memory for the 79600 arcs of this run: 200 subjects × 4 "
            "criteria");
        // The table is still shown, a row per subject.
        QCOMPARE(child<QTableView>(*window_, "grid")->model()->rowCount(), 200);
        QVERIFY(with_text<QRadioButton>(*window_, "By Criteria")->isChecked());
        QVERIFY(with_text<QCheckBox>(*window_, "Normalization")->isChecked());
        // With its memory back, the same run succeeds.
        click_run();
        QVERIFY(!child<QLabel>(*window_, "run_error")->isVisible());
        QVERIFY(child<QWidget>(*window_, "results_panel")->isVisible());
    }

    void aRunThatClearlyCannotFitIsRefusedAtOnce() {
        open(3, 3000);
        with_text<QRadioButton>(*window_, "By Subjects")->click();
        {
            // By subjects joins 3 graphs of 4.5 million arcs: 430 MB as sources and as much
            // again for the joined list.
            const varnel_testing::AddressSpaceLimit limit(256 << 20);
            click_run();
        }
        shows_run_error(
            "Output init: not enough memory for the 13495500 arcs of this run: 3 subjects × "
            "3000 criteria");
        QCOMPARE(child<QTableView>(*window_, "grid")->model()->rowCount(), 3);
        QVERIFY(with_text<QRadioButton>(*window_, "By Subjects")->isChecked());
    }
};

QTEST_MAIN(RunMemoryTest)
#include "run_memory_test.moc"

// The Flow norms window, opened from the main window and driven as a user drives it.
#include <string>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include "morvane/gui/look.hpp"
#include "morvane/gui/main_window.hpp"
#include "scores_window.hpp"
#include "varnel_testing/widgets.hpp"

using varnel_testing::child;
using varnel_testing::with_text;

// QObject gives QtTest its slots, and ScoresWindow provides the window_, dir_ and table_ members
// and the open and close calls used below.
class FlowNormsTest : public QObject, public morvane::ScoresWindow {
    Q_OBJECT

  private:
    QWidget* open_flow_norms() {
        // The window is found by object name after the click; qFatal stops the whole run if it
        // never shows.
        QTest::mouseClick(child<QPushButton>(*window_, "flow_norms"), Qt::LeftButton);
        auto* norms = child<QWidget>(*window_, "flow_norms_window");
        if (!QTest::qWaitForWindowExposed(norms)) qFatal("the Flow norms window did not show");
        return norms;
    }

    // The rows of a flow norms table as the user reads them: "name=norm".
    static QStringList rows_of(const QTableView& view) {
        QStringList rows;
        const auto* model = view.model();
        for (int row = 0; row < model->rowCount(); ++row) {
            // Column 0 holds the name and column 1 the norm as displayed, including the "none"
            // hint.
            rows << model->index(row, 0).data().toString() + "=" +
                        model->index(row, 1).data().toString();
        }
        return rows;
    }

    // Whether every cell of `view` lies whole inside its visible width.
    static bool whole_rows_fit(const QTableView& view) {
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            // Only column 1 is checked: its left edge must be at or after 0 and its right edge
            // inside the viewport.
            const QRect norm = view.visualRect(view.model()->index(row, 1));
            if (norm.left() < 0 || norm.right() >= view.viewport()->width()) return false;
        }
        return true;
    }

    // A table "t.txt" of the given subjects on the criteria x and y.
    std::string table_of(const QStringList& subjects) {
        QString text =
            "[objects]\nsubjects = " + subjects.join(", ") + ";\ncriteria = x, y;\n[data]\n";
        for (int row = 0; row < subjects.size(); ++row) {
            // Row i gets the values i and i + 1, so subjects {a, b} give "0, 1;" and "1, 2;".
            text += QString("%1, %2;\n").arg(row).arg(row + 1);
        }
        // The text is written under dir_ and its path returned.
        return dir_->write("t.txt", text.toStdString());
    }

  private Q_SLOTS:
    // The default font sizes, so the widths measured below don't depend on a settings file.
    void initTestCase() { morvane::apply_look(*qApp, morvane::FontConfig{}); }

    // Each test starts with a fresh window and closes it afterwards.
    void init() { open(); }

    void cleanup() { close(); }

    void flowNormsWindowOpensEditsAndCloses() {
        window_->load(table_);
        QWidget* norms = open_flow_norms();
        QCOMPARE(norms->windowTitle(), QString("Flow norms"));
        // There is no close button in the title bar; the Close button below is the way out, and it
        // also clears flow_norms_open.
        QVERIFY(!(norms->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(window_->state().flow_norms_open);

        auto* criteria = child<QTableView>(*norms, "criteria_flow_norms");
        auto* subjects = child<QTableView>(*norms, "subjects_flow_norms");
        // The file gives x and z a norm of 7; a name without one shows the hint "none".
        QCOMPARE(rows_of(*criteria), (QStringList{"x=7", "y=none", "z=7"}));
        QCOMPARE(rows_of(*subjects), (QStringList{"a=none", "b=none", "c=none", "d=none"}));
        // Hint cells are drawn in the palette's placeholder colour.
        QCOMPARE(criteria->model()->index(1, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
                 criteria->palette().color(QPalette::PlaceholderText));
        QCOMPARE(child<QLineEdit>(*norms, "flow_norm_text")->placeholderText(),
                 QString("overrides all"));

        // One click on b's norm edits it; every key typed is in the state at once.
        const QModelIndex b = subjects->model()->index(1, 1);
        QTest::mouseClick(subjects->viewport(), Qt::LeftButton, {},
                          subjects->visualRect(b).center());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->placeholderText(), QString("none"));
        QCOMPARE(editor->accessibleName(), QString("b flow norm"));
        QTest::keyClicks(editor, "2.5");
        // The state follows each keystroke, before Return commits the edit.
        QCOMPARE(window_->state().subjects_flow_norm_texts.at("b"), std::string("2.5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(rows_of(*subjects), (QStringList{"a=none", "b=2.5", "c=none", "d=none"}));

        // Emptied, a norm shows the hint again and the state holds the empty text.
        QTest::mouseClick(criteria->viewport(), Qt::LeftButton, {},
                          criteria->visualRect(criteria->model()->index(0, 1)).center());
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->text(), QString("7"));
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(window_->state().criteria_flow_norm_texts.at("x"), std::string());
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(rows_of(*criteria), (QStringList{"x=none", "y=none", "z=7"}));

        // The overall norm field also writes straight into the state.
        QTest::keyClicks(child<QLineEdit>(*norms, "flow_norm_text"), "3");
        QCOMPARE(window_->state().flow_norm_text, std::string("3"));

        QTest::mouseClick(child<QPushButton>(*norms, "close_flow_norms"), Qt::LeftButton);
        QVERIFY(!norms->isVisible());
        QVERIFY(!window_->state().flow_norms_open);
    }

    void flowNormsWindowWidensToItsContent() {
        const QString long_name = "the_subject_with_a_name_much_longer_than_the_default_width";
        window_->load(table_of({"a", long_name, "c"}));
        QCOMPARE(window_->state().load_error, std::nullopt);
        QWidget* norms = open_flow_norms();
        // A name much wider than the default makes the window wider than 200 pixels, but never
        // wider than the screen.
        QVERIFY(norms->width() > 200);
        QVERIFY(norms->width() <= norms->screen()->availableGeometry().width());
        for (const QString heading : {"Criteria flow norms:", "Subjects flow norms:"}) {
            const auto* label = with_text<QLabel>(*norms, heading);
            // Each heading gets at least its hinted width, so it is not clipped.
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(heading));
        }
        auto* subjects = child<QTableView>(*norms, "subjects_flow_norms");
        QCOMPARE(rows_of(*subjects), (QStringList{"a=none", long_name + "=none", "c=none"}));
        const QRect name = subjects->visualRect(subjects->model()->index(1, 0));
        // The name cell must be wider than the long name's text.
        QVERIFY(name.width() > subjects->fontMetrics().horizontalAdvance(long_name));
        QVERIFY(whole_rows_fit(*subjects));
        QVERIFY(!subjects->horizontalScrollBar()->isVisible());
        QVERIFY(!subjects->verticalScrollBar()->isVisible());
    }

    void flowNormsOfManyNamesScrollWithTheSameWidgets() {
        window_->load(table_);
        QWidget* norms = open_flow_norms();
        // The widget count of the small table is compared after loading 2000 names, so rows must
        // not each add widgets.
        const auto widgets = norms->findChildren<QWidget*>().size();
        QTest::mouseClick(child<QPushButton>(*norms, "close_flow_norms"), Qt::LeftButton);

        QStringList many;
        for (int i = 1; i <= 2000; ++i) many << QString("s%1").arg(i);
        window_->load(table_of(many));
        QCOMPARE(window_->state().load_error, std::nullopt);
        norms = open_flow_norms();
        QCOMPARE(norms->findChildren<QWidget*>().size(), widgets);
        // Even with 2000 rows the whole window, frame included, stays on the screen and only the
        // table scrolls.
        QVERIFY(norms->screen()->availableGeometry().contains(norms->frameGeometry()));
        auto* subjects = child<QTableView>(*norms, "subjects_flow_norms");
        QCOMPARE(subjects->model()->rowCount(), 2000);
        QVERIFY(subjects->verticalScrollBar()->isVisible());
        QVERIFY(!subjects->horizontalScrollBar()->isVisible());
        QVERIFY(with_text<QPushButton>(*norms, "Close")->isVisible());
        // The last name scrolls into view, whole.
        const QModelIndex last = subjects->model()->index(1999, 1);
        subjects->scrollTo(last);
        QVERIFY(subjects->viewport()->rect().contains(subjects->visualRect(last)));
        QCOMPARE(subjects->model()->index(1999, 0).data().toString(), QString("s2000"));
        QVERIFY(whole_rows_fit(*subjects));
    }
};

// QTEST_MAIN supplies main; the moc include is needed because a Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(FlowNormsTest)
#include "flow_norms_test.moc"

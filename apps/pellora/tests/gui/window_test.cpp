/*
 * Exercises the picker window through the PickerWindow helpers. init opens a fresh window over
 * four names before every test and cleanup destroys it after, so no state carries between tests.
 * Each test drives the window with simulated clicks, keys and drags, then checks texts, enabled
 * and visible states, the app's fields and on-screen geometry. Widgets are found by object name
 * through child, or by accessible name through the lookups here, and a missing one ends the whole
 * run through qFatal.
 */
#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include "my/executable.hpp"
#include "pellora/app.hpp"
#include "pellora/config.hpp"
#include "pellora/gui/drag_field.hpp"
#include "pellora/gui/main_window.hpp"
#include "pellora/gui/output_view.hpp"
#include "pellora/gui/style.hpp"
#include "pellora/gui/text_view.hpp"
#include "pellora/gui/triangle_view.hpp"
#include "picker_window.hpp"
#include "varnel_testing/contrast.hpp"

namespace pellora {

class WindowTest : public QObject, public PickerWindow {
    Q_OBJECT

  private:
    // Searches every QLabel under the window. qFatal does not return, so nothing follows the loop,
    // and a null pointer never reaches a check; field and textView below work the same way.
    QLabel* labelNamed(const QString& accessible_name) {
        for (auto* label : window_->findChildren<QLabel*>()) {
            if (label->accessibleName() == accessible_name) return label;
        }
        qFatal("no label %s", qPrintable(accessible_name));
    }
    DragField* field(const QString& accessible_name) {
        for (auto* field : window_->findChildren<DragField*>()) {
            if (field->accessibleName() == accessible_name) return field;
        }
        qFatal("no field %s", qPrintable(accessible_name));
    }
    TextView* textView(const QString& accessible_name) {
        for (auto* view : window_->findChildren<TextView*>()) {
            if (view->accessibleName() == accessible_name) return view;
        }
        qFatal("no text view %s", qPrintable(accessible_name));
    }
    TextView* savedEntries() { return textView("Saved entries"); }
    // The start error alone under "Results", in the error colour, wrapped to the window's
    // width with every line of it inside the window.
    void verifyErrorShownWhole(const QString& error) {
        // While a start error is shown, the output view is hidden, leaving the label alone under
        // Results.
        QVERIFY(!child<OutputView>()->isVisible());
        QLabel* shown = labelNamed("Solver error");
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), error);
        QCOMPARE(shown->palette().color(QPalette::WindowText), error_colour);
        // Polled, because the layout may settle after refresh. A height of at least heightForWidth
        // means the word-wrapped text has room for all its lines.
        QTRY_VERIFY(shown->height() >= shown->heightForWidth(shown->width()));
        // The window keeps the width held in the app, so a long error must wrap instead of
        // widening the window.
        QCOMPARE(window_->width(), int(app().window_w));
        const QRect in_window(shown->mapTo(window_.get(), QPoint(0, 0)), shown->size());
        QVERIFY(window_->rect().contains(in_window));
    }
    // Returns an empty string when no header matches, so the comparison fails and prints both
    // values instead of aborting.
    QString entriesTitle() {
        for (auto* header : window_->findChildren<QToolButton*>()) {
            if (header->text().startsWith("Saved entries")) return header->text();
        }
        return {};
    }
    // The view's point at the given barycentric mix of the current triangle, in pixels.
    QPoint pointAt(float la, float lb, float lc) {
        const Triangle t = app().triangle();
        return QPoint(qRound(la * t.a.x + lb * t.b.x + lc * t.c.x),
                      qRound(la * t.a.y + lb * t.b.y + lc * t.c.y));
    }

  private Q_SLOTS:
    // The style is applied once, before any window is opened, so every test sees the same look.
    void initTestCase() { apply_style(*qApp); }
    void init() { open(); }

    void cleanup() { close(); }

    void opensWithItsTitleHeadingAndSize() {
        QCOMPARE(window_->windowTitle(), QString("Triangle Picker"));
        // Compares the exact initial size of 500 by 1100 pixels.
        QCOMPARE(window_->size(), QSize(500, 1100));
        QLabel* heading = nullptr;
        for (auto* label : window_->findChildren<QLabel*>()) {
            if (label->text() == "Triangle Picker") heading = label;
        }
        QVERIFY(heading && heading->isVisible());
        QCOMPARE(heading->font().pixelSize(), 22);
    }

    void clickLocksAPickAndNextSavesIt() {
        auto* view = child<TriangleView>();
        auto* next = child<QPushButton>("next");
        QCOMPARE(next->text(), QString("Next  (skip) "));
        // Progress starts at the first of four triplets with nothing saved.
        QCOMPARE(labelNamed("Progress")->text(), QString("Triplet 1/4  |  Saved: 0"));

        const QPoint pick = pointAt(0.5f, 0.25f, 0.25f);
        QTest::mouseClick(view, Qt::LeftButton, {}, pick);
        // The locked point is the click's pixel position as floats, with nothing snapped or moved.
        QCOMPARE(app().locked, (Point{float(pick.x()), float(pick.y())}));
        // The weights come from the app's own barycentric and reduced_weights, so the expected
        // texts follow whatever that reduction yields instead of fixed numbers.
        const auto weights = reduced_weights(barycentric(app().triangle(), *app().locked));
        // The first triplet holds three indices into names, which the corner text joins with
        // colons.
        const Triplet shown = app().triplets.at(0);
        const QString corners = QString::fromStdString(
            app().names[shown[0]] + ":" + app().names[shown[1]] + ":" + app().names[shown[2]]);
        QCOMPARE(view->accessibleDescription(), QString("🔒 %1 = %2:%3:%4")
                                                    .arg(corners)
                                                    .arg(weights[0])
                                                    .arg(weights[1])
                                                    .arg(weights[2]));
        // Once a pick is locked, the button text changes from skip to save. Both strings are
        // compared exactly, including the spaces in the skip text.
        QCOMPARE(next->text(), QString("Next (save)"));

        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(app().entries.size(), std::size_t(1));
        // Saving stores the triplet's three indices together with the three weights, in that
        // order.
        QCOMPARE(app().entries[0],
                 (SavedEntry{shown[0], shown[1], shown[2], weights[0], weights[1], weights[2]}));
        QCOMPARE(labelNamed("Progress")->text(), QString("Triplet 2/4  |  Saved: 1"));
        QCOMPARE(entriesTitle(), QString("Saved entries (1)"));
        // Each saved entry is listed as one line ending in " ;".
        QCOMPARE(savedEntries()->toPlainText(), QString("%1 = %2:%3:%4 ;\n")
                                                    .arg(corners)
                                                    .arg(weights[0])
                                                    .arg(weights[1])
                                                    .arg(weights[2]));
        // After saving, the lock is cleared: the button says skip again and the view's description
        // is empty.
        QCOMPARE(next->text(), QString("Next  (skip) "));
        QCOMPARE(view->accessibleDescription(), QString());
    }

    void doubleClickUnlocks() {
        auto* view = child<TriangleView>();
        // A double-click leaves nothing locked, even though its clicks land inside the triangle.
        QTest::mouseDClick(view, Qt::LeftButton, {}, pointAt(0.2f, 0.4f, 0.4f));
        QVERIFY(!app().locked);
        QVERIFY(!view->accessibleDescription().startsWith("🔒"));
        // A click at (2,2) lies outside the triangle, so nothing is locked and Next then saves no
        // entry.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(view->accessibleDescription(),
                 QString("outside triangle — double-click to unlock, Next will skip"));
        QTest::mouseClick(child<QPushButton>("next"), Qt::LeftButton);
        QVERIFY(app().entries.empty());
    }

    void skipAllReachesTheDoneStateAndRestartClearsIt() {
        // One pick is saved first, so the "Saved: 1" after skip_all shows that skipping the rest
        // keeps earlier entries.
        QTest::mouseClick(child<TriangleView>(), Qt::LeftButton, {}, pointAt(0.3f, 0.3f, 0.4f));
        QTest::mouseClick(child<QPushButton>("next"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>("skip_all"), Qt::LeftButton);
        // The done state shows the run button in place of the triangle, and progress stays at 4/4.
        QVERIFY(child<QPushButton>("run")->isVisible());
        QVERIFY(!child<TriangleView>()->isVisible());
        QCOMPARE(labelNamed("Progress")->text(), QString("Triplet 4/4  |  Saved: 1"));

        // Restart returns to the first triplet and drops all saved entries.
        QTest::mouseClick(child<QPushButton>("restart"), Qt::LeftButton);
        QVERIFY(!child<QPushButton>("run")->isVisible());
        QVERIFY(child<TriangleView>()->isVisible());
        QCOMPARE(labelNamed("Progress")->text(), QString("Triplet 1/4  |  Saved: 0"));
        QCOMPARE(entriesTitle(), QString("Saved entries (0)"));
        QVERIFY(app().entries.empty());
    }

    void runWithoutSolverShowsTheSpawnError() {
        QTest::mouseClick(child<QPushButton>("skip_all"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>("run"), Qt::LeftButton);
        // Built from solver_program over the test's own executable path, so the expected text
        // follows the path the app derives. The test expects no solver to exist there.
        const QString error = "Failed to spawn '" +
                              QString::fromStdString(solver_program(my::executable_path())) +
                              "': No such file or directory (os error 2)";
        // Polled, because the spawn failure is reported after the click returns.
        QTRY_COMPARE(labelNamed("Status")->text(), "Solver error: " + error);
        verifyErrorShownWhole(error);
        // The run button stays enabled after a failure, so the run can be started again.
        QVERIFY(child<QPushButton>("run")->isEnabled());

        // A folder path longer than the window is broken, not cut.
        const QString long_error = "Failed to spawn '/" + QString(40, 'f') + "/" +
                                   QString(80, 'g') + "/rovude': No such file or directory";
        // A failed run is stored directly, without spawning, to show a path far wider than the
        // window.
        store_result(*app().solver_result, failed_run(long_error.toStdString()));
        window_->refresh();
        verifyErrorShownWhole(long_error);
    }

    // With a short output the part under the last separator is packed at its top: the
    // "Results" label at its own height right under the line, the output right under it.
    void resultsHeadingSitsUnderItsSeparator() {
        QTest::mouseClick(child<QPushButton>("skip_all"), Qt::LeftButton);
        setResult("one\ntwo", "");
        QLabel* heading = nullptr;
        for (auto* label : window_->findChildren<QLabel*>()) {
            if (label->text() == "Results") heading = label;
        }
        QVERIFY(heading && heading->isVisible());
        QCOMPARE(heading->font().bold(), true);
        // Maps a widget's rectangle into window coordinates, so widgets with different parents can
        // be compared.
        const auto in_window = [this](QWidget* widget) {
            return QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size());
        };
        const QRect label = in_window(heading);
        QRect line;
        // Keeps the lowest visible horizontal line whose bottom is above the label's top. line
        // starts as an empty QRect with bottom -1, so the first qualifying frame always replaces
        // it.
        for (auto* frame : window_->findChildren<QFrame*>()) {
            const QRect shown = in_window(frame);
            if (frame->frameShape() == QFrame::HLine && frame->isVisible() &&
                shown.bottom() < label.top() && shown.bottom() > line.bottom()) {
                line = shown;
            }
        }
        // line stays invalid when no separator lies above the label.
        QVERIFY(line.isValid());
        const QRect output = in_window(child<OutputView>());
        const int spacing = window_->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
        QCOMPARE(label.height(), heading->sizeHint().height());
        // The separator keeps 6 pixels of space under its line.
        QVERIFY2(
            label.top() - line.bottom() - 1 <= 6 + spacing,
            qPrintable(QString("label %1 px under the line").arg(label.top() - line.bottom() - 1)));
        // QRect::bottom is the last row inside the rectangle, hence the minus one: a bottom of 199
        // and a top of 200 touch, a gap of 0.
        QVERIFY2(
            output.top() - label.bottom() - 1 <= spacing,
            qPrintable(
                QString("output %1 px under the label").arg(output.top() - label.bottom() - 1)));
        // Two output lines need at least two rows. Fewer than four rows shows the view did not
        // stretch to fill the space below it.
        const int row = child<OutputView>()->fontMetrics().lineSpacing();
        QVERIFY2(output.height() >= 2 * row && output.height() < 4 * row,
                 qPrintable(QString::number(output.height())));
    }
    void untickedBoxesStandOutFromThePanel() {
        // The panel colour is the background the unticked boxes are measured against; exactly
        // three boxes are expected.
        const QColor panel(13, 31, 31);
        const auto boxes = window_->findChildren<QCheckBox*>();
        QCOMPARE(boxes.size(), 3);
        for (QCheckBox* box : boxes) {
            // Each box is unticked first, so the contrast measured is that of the unticked look.
            box->setChecked(false);
            const QString fault = varnel_testing::unticked_contrast_fault(*box, panel);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    void runButtonsWaitForARunningSolver() {
        // Setting running and refreshing makes the window treat a solver as running without
        // starting one.
        app().solver_result->running = true;
        window_->refresh();
        QVERIFY(!child<QPushButton>("run_now")->isEnabled());
        QTest::mouseClick(child<QPushButton>("skip_all"), Qt::LeftButton);
        // The run button in the done state also waits while a solver is running.
        QVERIFY(!child<QPushButton>("run")->isEnabled());
        app().solver_result->running = false;
        window_->refresh();
        QVERIFY(child<QPushButton>("run")->isEnabled());
    }

    void fieldsHoldTheirRangeAndSizeTheWindow() {
        // 5000 is beyond the field's range: the app holds 1920, and the window's width follows
        // that value.
        auto* width = field("Window W:")->findChild<QLineEdit*>();
        width->selectAll();
        QTest::keyClicks(width, "5000");
        QTest::keyClick(width, Qt::Key_Return);
        QCOMPARE(app().window_w, 1920.0f);
        QCOMPARE(window_->width(), 1920);

        auto* margin = field("Tri margin:")->findChild<QLineEdit*>();
        // The margin is changed by a 25-pixel drag to the right instead of by typing, and the app
        // must then hold 75.
        const QPoint start = margin->rect().center();
        QTest::mousePress(margin, Qt::LeftButton, {}, start);
        QTest::mouseMove(margin, start + QPoint(25, 0));
        QTest::mouseRelease(margin, Qt::LeftButton, {}, start + QPoint(25, 0));
        QCOMPARE(app().tri_margin, 75.0f);
    }
};

}  // namespace pellora

// QTEST_MAIN creates the QApplication the widgets need. The moc include is required because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(pellora::WindowTest)
#include "window_test.moc"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBoundaryFinder>

#include "pellora/gui/main_window.hpp"
#include "pellora/gui/output_view.hpp"
#include "pellora/gui/style.hpp"
#include "picker_window.hpp"

namespace pellora {

class OutputViewTest : public QObject, public PickerWindow {
    Q_OBJECT

  private:
    // Makes the window `width` wide; false when the output view did not take a new width.
    bool resizeWindow(int width) {
        OutputView* output = child<OutputView>();
        const int before = output->width();
        window_->resize(width, window_->height());
        return QTest::qWaitFor([&] { return output->width() != before; });
    }
    // The highlighted text of the rows in sight, with a line feed for each highlighted break.
    static QString highlighted(OutputView* view) {
        QString shown;
        for (const OutputView::ShownRow& row : view->shownRows()) {
            shown += row.text.mid(row.selected_from, row.selected_to - row.selected_from);
            if (row.break_selected) shown += '\n';
        }
        return shown;
    }
    // A point just right of where character `at` of `row` is painted: the place before it.
    static QPoint before(const OutputView::ShownRow& row, qsizetype at) {
        return QPoint(row.characters.at(at).second + 1, row.rect.center().y());
    }
    static void drag(OutputView* view, QPoint from, QPoint to) {
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    }
  private Q_SLOTS:
    void initTestCase() { apply_style(*qApp); }

    void init() { open(); }

    void cleanup() { close(); }

    // Every row the view paints lies inside it and is no wider than it.
    static void verifyRowsInside(OutputView* view, const QString& what) {
        const QRect viewport = view->viewport()->rect();
        for (const OutputView::ShownRow& row : view->shownRows()) {
            QVERIFY2(viewport.contains(row.rect), qPrintable(what));
            QVERIFY2(view->fontMetrics().horizontalAdvance(row.text) <= row.rect.width(),
                     qPrintable(what + ": " + row.text));
        }
    }
    static QString shownText(OutputView* view) {
        QString shown;
        for (const OutputView::ShownRow& row : view->shownRows()) shown += row.text;
        return shown;
    }

    // Lines wider than the view wrap at its width; a short output shows whole, with no scroll
    // bar, every character in a row inside the view.
    void shortOutputShowsWholeWrappedAtTheViewsWidth() {
        QTest::mouseClick(child<QPushButton>("skip_all"), Qt::LeftButton);
        const QString wide = QString(150, 'w') + QString(50, 'v');
        struct Case {
            QString out;
            QString err;
        };
        const Case cases[] = {
            {wide, ""},
            {"1\n2\n3\n" + wide + "\n5\n6\n7", ""},
            {"1\n2\n3\n4\n5\n6\n7", ""},
            {"ranks", wide},
        };
        OutputView* output = child<OutputView>();
        for (const Case& c : cases) {
            setResult(c.out, c.err);
            QCOMPARE(app().results_height, 400.0f);
            QTRY_VERIFY(!output->verticalScrollBar()->isVisible());
            QVERIFY(!output->horizontalScrollBar()->isVisible());
            QCOMPARE(window_->width(), 500);
            verifyRowsInside(output, c.out);
            QString all = c.out + c.err;
            all.remove('\n');
            QCOMPARE(shownText(output), all);
        }
    }

    // Lines of megabytes, a progress counter written with carriage returns and no line feed,
    // and two million lines: the keys reach the last characters, which show whole inside the
    // view, and Ctrl+A, Ctrl+C copies the whole text.
    void theLastCharactersOfLongOutputsCanBeReached() {
        QTest::mouseClick(child<QPushButton>("skip_all"), Qt::LeftButton);
        QString progress;
        for (int step = 1; step <= 200'000; ++step) progress += QString("step %1\r").arg(step, 6);
        progress += "done";
        QString short_lines;
        for (int line = 0; line < 2'000'000; ++line) short_lines += "row\n";
        short_lines += "last row";
        struct Case {
            QString name;
            QString out;
            QString last;
        };
        const Case cases[] = {
            {"1 MB line", QString(1'000'000 - 9, 'x') + "[the end]", "[the end]"},
            {"5 MB line", QString(5'000'000 - 9, 'y') + "[the end]", "[the end]"},
            {"progress", progress, "step 200000\rdone"},
            {"2 million lines", short_lines, "rowlast row"},
        };
        OutputView* output = child<OutputView>();
        for (const Case& c : cases) {
            setResult(c.out, "");
            QCOMPARE(output->height(), int(app().results_height));
            output->setFocus();
            QTest::keyClick(output, Qt::Key_End);
            verifyRowsInside(output, c.name);
            const QString shown = shownText(output).right(c.last.size());
            QCOMPARE(shown.size(), c.last.size());
            // A carriage return is shown as a mark of one column, whichever the font has.
            for (qsizetype at = 0; at < shown.size(); ++at) {
                const bool matches = c.last[at] == '\r' ? shown[at].isPrint() && shown[at] != ' '
                                                        : shown[at] == c.last[at];
                QVERIFY2(matches, qPrintable(c.name + ": " + shown));
            }
            const OutputView::ShownRow last = output->shownRows().back();
            QCOMPARE(last.selected_to - last.selected_from, last.text.size());
            QCOMPARE(window_->width(), 500);

            QTest::keyClick(output, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
            QVERIFY2(QApplication::clipboard()->text() == c.out, qPrintable(c.name));
        }
    }

    // Standard output, then standard error in the error colour after an empty row, in the
    // one view at most `results_height` high that scrolls them together.
    void longSolverOutputScrollsInTheResultsView() {
        QTest::mouseClick(child<QPushButton>("skip_all"), Qt::LeftButton);
        QStringList out;
        QStringList err;
        for (int i = 1; i <= 40; ++i) out << QString("out %1").arg(i);
        for (int i = 1; i <= 80; ++i) err << QString("err %1").arg(i);
        setResult(out.join('\n'), err.join('\n'));

        OutputView* output = child<OutputView>();
        QCOMPARE(output->text(), out.join('\n') + "\n\n" + err.join('\n'));
        const auto top = output->shownRows();
        QCOMPARE(top.front().text, QString("out 1"));
        QCOMPARE(top.front().colour, output->palette().color(QPalette::Text));
        QCOMPARE(output->height(), int(app().results_height));
        QVERIFY(window_->minimumSizeHint().height() <= int(app().window_h));
        QCOMPARE(window_->height(), int(app().window_h));
        QScrollBar* bar = output->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        bar->setValue(bar->maximum());
        const auto bottom = output->shownRows();
        QCOMPARE(bottom.back().text, QString("err 80"));
        QCOMPARE(bottom.back().colour, error_colour);
        QVERIFY(output->viewport()->rect().contains(bottom.back().rect));

        // A click at a row's start puts the cursor there, Shift and Down take the rows under
        // it, Ctrl+C copies from the click to the end of the row reached.
        bar->setValue(38);
        const auto rows = output->shownRows();
        QCOMPARE(rows.front().text, QString("out 39"));
        QTest::mouseClick(output->viewport(), Qt::LeftButton, {}, before(rows[1], 0));
        for (int down = 0; down < 2; ++down) {
            QTest::keyClick(output, Qt::Key_Down, Qt::ShiftModifier);
        }
        QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("out 40\n\nerr 1"));

        // A short output takes only the height of its lines.
        setResult("one\ntwo", "");
        QCOMPARE(output->text(), QString("one\ntwo"));
        const int line = output->fontMetrics().lineSpacing();
        QVERIFY2(output->height() >= 2 * line && output->height() < 4 * line,
                 qPrintable(QString::number(output->height())));
        QTRY_VERIFY(!output->verticalScrollBar()->isVisible());
    }

    // A selection outlasts a new width: rows from "out 2" to the last, a line of 3,000
    // characters among them, copy the same text once the window is made wider and narrower,
    // and Ctrl+A then copies the whole output.
    void aSelectionKeepsItsTextWhenTheRowsWrapAgain() {
        QTest::mouseClick(child<QPushButton>("skip_all"), Qt::LeftButton);
        const QString long_line(3'000, 'z');
        setResult("out 1\nout 2\n" + long_line + "\nout 3", "err 1\nerr 2");
        OutputView* output = child<OutputView>();
        const auto rows = output->shownRows();
        QCOMPARE(rows[1].text, QString("out 2"));
        QTest::mouseClick(output->viewport(), Qt::LeftButton, {}, before(rows[1], 0));
        QTest::keyClick(output, Qt::Key_End, Qt::ShiftModifier);
        const QString selected = "out 2\n" + long_line + "\nout 3\n\nerr 1\nerr 2";
        QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), selected);
        for (const int width : {1600, 300}) {
            const int before = output->width();
            window_->resize(width, window_->height());
            QTRY_VERIFY(output->width() != before);
            QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), selected);
        }
        QTest::keyClick(output, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 "out 1\nout 2\n" + long_line + "\nout 3\n\nerr 1\nerr 2");
    }

    // The highlight is what Ctrl+C copies. A drag from a character of a row of a long line to
    // a character of a row further down copies the text between them and highlights exactly
    // that text at every width; a drag inside one row takes the characters dragged over, one
    // on to standard error the line breaks between; a click alone clears the selection.
    void theHighlightIsWhatCtrlCCopies() {
        QTest::mouseClick(child<QPushButton>("skip_all"), Qt::LeftButton);
        QString long_line;
        for (int token = 0; token < 1500; ++token) {
            long_line += QString("<%1>").arg(token, 4, 10, QChar('0'));
        }
        setResult("head\n" + long_line + "\ntail", "");
        OutputView* output = child<OutputView>();
        const int start_width = window_->width();
        struct Case {
            int from_row;
            qsizetype from_at;
            int to_row;
            qsizetype to_at;
        };
        for (const Case& c : {Case{2, 3, 9, 5}, Case{4, 2, 4, 11}}) {
            const auto rows = output->shownRows();
            const qsizetype from = long_line.indexOf(rows[c.from_row].text) + c.from_at;
            const qsizetype to = long_line.indexOf(rows[c.to_row].text) + c.to_at;
            drag(output, before(rows[c.from_row], c.from_at), before(rows[c.to_row], c.to_at));
            const QString chosen = long_line.mid(from, to - from);
            for (const int width : {460, 1200, start_width, 800, start_width}) {
                QVERIFY2(resizeWindow(width), qPrintable(QString::number(window_->width())));
                QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
                QCOMPARE(QApplication::clipboard()->text(), chosen);
                QCOMPARE(highlighted(output), chosen);
            }
        }

        setResult("out 1\ntail", "err 1");
        auto rows = output->shownRows();
        drag(output, before(rows[1], 1), before(rows[3], 3));
        QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("ail\n\nerr"));
        QCOMPARE(highlighted(output), QString("ail\n\nerr"));
        QTest::mouseClick(output->viewport(), Qt::LeftButton, {}, before(rows[0], 2));
        QCOMPARE(highlighted(output), QString());
        QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("ail\n\nerr"));
    }

    // A new width keeps the reading place: the byte at the top of the view stays in the top
    // row, at the start of a line or in the middle of one, and the top row is the same again
    // when the width comes back.
    void theTopRowKeepsItsPlaceWhenTheRowsWrapAgain() {
        QTest::mouseClick(child<QPushButton>("skip_all"), Qt::LeftButton);
        QString text;
        for (int line = 0; line < 60; ++line) {
            for (int token = 0; token < 40; ++token) {
                text +=
                    QString("<%1.%2>").arg(line, 2, 10, QChar('0')).arg(token, 2, 10, QChar('0'));
            }
            text += '\n';
        }
        setResult(text, "");
        OutputView* output = child<OutputView>();
        const int start_width = window_->width();
        for (const int scrolled : {7, 42}) {
            output->verticalScrollBar()->setValue(scrolled);
            const QString top = output->shownRows().front().text;
            const qsizetype byte = text.indexOf(top);
            QVERIFY(byte >= 0 && text.count(top) == 1);
            for (const int width : {460, 1200, start_width}) {
                QVERIFY(resizeWindow(width));
                const QString shown = output->shownRows().front().text;
                const qsizetype at = text.indexOf(shown);
                QVERIFY2(text.count(shown) == 1 && at <= byte && byte < at + shown.size(),
                         qPrintable(QString::number(width) + ": " + shown + " for " + top));
            }
            QCOMPARE(output->shownRows().front().text, top);
        }
    }

    // Whether a pixel of `view` holds ink: it is nearer the text's colour than the
    // background's.
    static bool inked(OutputView* view, QColor pixel) {
        const auto distance = [pixel](QColor colour) {
            return std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                   std::abs(pixel.blue() - colour.blue());
        };
        return distance(view->palette().color(QPalette::Text)) <
               distance(view->viewport()->palette().color(QPalette::Base));
    }

    // Whether the view, as painted, shows text in the row above its lower frame.
    static bool bottomRowPainted(OutputView* view) {
        const QImage painted = view->grab().toImage();
        const int frame = view->frameWidth();
        const int row = view->fontMetrics().lineSpacing();
        for (int y = painted.height() - frame - row; y < painted.height() - frame; ++y) {
            for (int x = frame; x < painted.width() - frame; ++x) {
                if (inked(view, painted.pixelColor(x, y))) return true;
            }
        }
        return false;
    }

    // A short output shows whole at every width: made narrower, the window's view grows with
    // the rows its lines wrap into and shows the last of them at its bottom; made wider, it
    // shrinks to the fewer rows again. Its text area is as high as its rows, with no scroll
    // bar. Lines twice as long as a row at 500 pixels take one row at 1200 pixels, two at 500
    // and more at the narrowest window, whatever the font.
    void aShortOutputShowsWholeWhenTheRowsWrapAgain() {
        QTest::mouseClick(child<QPushButton>("skip_all"), Qt::LeftButton);
        OutputView* output = child<OutputView>();
        setResult(QString(1000, 'x'), "");
        const auto row_length = output->shownRows().front().text.size();
        const auto lines_of = [&](int count) {
            QStringList lines;
            for (int line = 1; line <= count; ++line) {
                const QString head = QString("line %1 ").arg(line);
                lines << head + QString(2 * row_length - head.size(), QChar('a' + line % 26));
            }
            return lines;
        };
        const QStringList lines = lines_of(5);
        setResult(lines.join('\n'), "");
        const QString all = lines.join("");
        QCOMPARE(shownText(output), all);
        for (const int width : {300, 1200, 500, 300, 500}) {
            const auto before = output->shownRows().size();
            const bool narrower = width < window_->width();
            QVERIFY(resizeWindow(width));
            const QString at = QString::number(width);
            QTRY_COMPARE(shownText(output), all);
            const auto shown = output->shownRows();
            QVERIFY2(narrower ? shown.size() > before : shown.size() < before, qPrintable(at));
            verifyRowsInside(output, at);
            QCOMPARE(output->viewport()->height(),
                     int(shown.size()) * output->fontMetrics().lineSpacing());
            QVERIFY2(bottomRowPainted(output), qPrintable(at));
            QVERIFY(!output->verticalScrollBar()->isVisible());
        }

        // As many such lines as fit at 500 pixels scroll at the narrowest window, and End
        // fills the view with the rows that end the text.
        const QStringList many =
            lines_of((int(app().results_height) - 4) / (2 * output->fontMetrics().lineSpacing()));
        setResult(many.join('\n'), "");
        QTRY_VERIFY(!output->verticalScrollBar()->isVisible());
        QVERIFY(resizeWindow(300));
        QTRY_VERIFY(output->verticalScrollBar()->isVisible());
        QCOMPARE(output->height(), int(app().results_height));
        output->setFocus();
        QTest::keyClick(output, Qt::Key_End);
        QVERIFY(many.join("").endsWith(shownText(output)));
        verifyRowsInside(output, "scrolled");
        QCOMPARE(int(output->shownRows().size()),
                 output->viewport()->height() / output->fontMetrics().lineSpacing());
    }

    // Ctrl+C with nothing selected leaves the clipboard as it was, after a new output too; a
    // drag over a row then copies that row.
    void copyingWithNothingSelectedKeepsTheClipboard() {
        QTest::mouseClick(child<QPushButton>("skip_all"), Qt::LeftButton);
        OutputView* output = child<OutputView>();
        QApplication::clipboard()->setText("copied before");
        setResult("out 1\nout 2", "err 1");
        output->setFocus();
        QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("copied before"));
        const OutputView::ShownRow row = output->shownRows()[1];
        drag(output, before(row, 0), before(row, row.text.size()));
        QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("out 2"));
        setResult("new out", "");
        QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("out 2"));
    }

    // The rightmost column of `band` of `image` that holds ink, -1 when none does.
    static int inkRight(OutputView* view, const QImage& image, const QRect& band) {
        for (int x = image.width() - 1; x >= 0; --x) {
            for (int y = band.top(); y <= band.bottom(); ++y) {
                if (inked(view, image.pixelColor(x, y))) return x;
            }
        }
        return -1;
    }

    // Rows break between characters as the user sees them and are as wide as the view: lines
    // of letters with a combining accent (U+0301), of wide characters (U+5B57), of thumbs
    // with a skin tone (U+1F44D U+1F3FD) and of all three with letters, show whole at each
    // width, every row beginning where Qt's own rules put a break and painted inside the
    // view, and each row but the last painted to within a few columns of the view's edge (a
    // wide character may find one column left, and a glyph need not fill its columns),
    // whatever the font.
    void rowsBreakBetweenCharactersAsTheUserSeesThem() {
        QTest::mouseClick(child<QPushButton>("skip_all"), Qt::LeftButton);
        const QString accented = QString::fromUtf8("e\xCC\x81");
        const QString wide = QString::fromUtf8("\xE5\xAD\x97");
        const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
        QString mixed;
        for (int at = 0; at < 150; ++at) {
            mixed += at % 5 == 4 ? thumb : at % 5 == 2 ? wide : at % 5 == 1 ? "a" : accented;
        }
        const QString lines[] = {accented.repeated(300), wide.repeated(150), thumb.repeated(100),
                                 mixed};
        OutputView* output = child<OutputView>();
        for (const QString& line : lines) {
            // Narrowest first: each width shows all the rows in the height the first gave the
            // view.
            window_->resize(460, window_->height());
            setResult(line, "");
            QTRY_VERIFY(!output->verticalScrollBar()->isVisible());
            for (const int width : {460, 500, 1200}) {
                if (width != window_->width()) QVERIFY(resizeWindow(width));
                const QString at_width = QString::number(width) + ": ";
                QTRY_COMPARE(shownText(output), line);
                QTextBoundaryFinder breaks(QTextBoundaryFinder::Grapheme, line);
                qsizetype at = 0;
                const QImage painted = output->viewport()->grab().toImage();
                // A column holds any letter, digit or sign of the font.
                int column = 0;
                for (char16_t code = 0x20; code < 0x7F; ++code) {
                    column = std::max(column, output->fontMetrics().horizontalAdvance(QChar(code)));
                }
                const auto rows = output->shownRows();
                for (const OutputView::ShownRow& row : rows) {
                    breaks.setPosition(at);
                    QVERIFY2(breaks.isAtBoundary(), qPrintable(at_width + row.text));
                    at += row.text.size();
                    const int right = inkRight(output, painted, row.rect);
                    QVERIFY2(right <= row.rect.right() + 2,
                             qPrintable(at_width + QString::number(right) + " " + row.text));
                    if (&row == &rows.back()) continue;
                    QVERIFY2(
                        right >= painted.width() - 4 * column,
                        qPrintable(at_width +
                                   QString("%1 of %2 px: ").arg(right + 1).arg(painted.width()) +
                                   row.text));
                }
            }
        }
    }
};

}  // namespace pellora

QTEST_MAIN(pellora::OutputViewTest)
#include "output_view_test.moc"

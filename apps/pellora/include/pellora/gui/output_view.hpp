// What the solver printed: standard output, then, when there is any, an empty row with a line
// across and standard error in the error colour. Lines wider than the view wrap at its width
// (OutputRows), so every character of a line of megabytes can be scrolled to; the view
// paints only the rows in sight, so millions of lines cost no more to show, scroll or resize
// than a few. The view is as high as its rows, at most the height it is given, and scrolls
// beyond; a new width keeps the byte at the top in the top row. A drag selects from the
// character pressed to the one released, a click alone clears the selection; the keys select
// whole rows (arrows, pages, Home and End, with Shift to extend, Ctrl+A for all). Ctrl+C
// copies the selection as the solver printed it, control characters included, and exactly
// what it copies is highlighted.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractScrollArea>
#include <QColor>
#include <QPainter>
#include <QString>

#include "pellora/output_rows.hpp"
#include "pellora/solver.hpp"

namespace pellora {

class OutputView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    // A row as it is painted, in the viewport's coordinates.
    struct ShownRow {
        QRect rect;
        QString text;
        // The text's colour: the palette's, or the error colour for standard error; its
        // selected part takes the highlighted text's.
        QColor colour;
        bool separator = false;
        // The selected part of `text`, [selected_from, selected_to), and whether the line
        // break after the row is selected too (the row ends its line, or is the separator).
        qsizetype selected_from = 0;
        qsizetype selected_to = 0;
        bool break_selected = false;
        // Where each character of `text` begins in it and the x at which it is painted, a
        // column after the one before or two after a wide one; then the text's end and the x
        // where the row's columns end.
        std::vector<std::pair<qsizetype, int>> characters;
    };

    explicit OutputView(QWidget* parent = nullptr);

    // Shows the outputs of `result` (none for a null one) at most `greatest_height` high. A
    // result shown already is not wrapped again: a finished run is never changed.
    void show(std::shared_ptr<const SolverResult> result, int greatest_height);
    // The lines shown, joined by line feeds (the separator row is an empty line).
    QString text() const;
    // The rows in sight, top to bottom, as paintEvent paints them.
    std::vector<ShownRow> shownRows() const;
    // The text of the rows chosen as printed, however the view was wrapped since (a line cut
    // into rows is one line again), as Ctrl+C copies it.
    QString selectedText() const;

  protected:
    // A new size wraps the rows again once the view has laid out its text area: resizeEvent
    // comes while it does so, when a new height the rows ask for would not reach that area.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    // Wraps the outputs at the view's width when it changed, then fits the view's height and
    // the scroll range to the rows.
    void fitRows();
    std::size_t rowCount() const;
    int rowHeight() const;
    // The width of a column: that of a character of the view's monospace font.
    int column() const;
    ShownRow shownRow(std::size_t row, int top) const;
    // Paints `row`'s characters each at its x.
    void paintText(QPainter& painter, const ShownRow& row, int ascent) const;
    int rowsInSight() const;
    std::optional<std::size_t> rowAt(int y) const;
    // The place between two characters of `row` nearest to `x`.
    Place placeAt(std::size_t row, int x) const;
    // Moves the cursor to `row`, or to the place in it nearest to `x`, extending the
    // selection or starting a new one there (empty at a place), and scrolls it into sight.
    void moveCursor(std::size_t row, std::optional<int> x, bool extend);
    void scrollTo(std::size_t row);

    std::shared_ptr<const SolverResult> shown_;
    std::optional<OutputRows> rows_;
    // The columns the rows were wrapped at.
    std::size_t wrapped_at_ = 0;
    int greatest_height_ = 0;
    int column_ = 1;
    Selection selection_;
    ReadingPlace reading_place_;
};

}  // namespace pellora

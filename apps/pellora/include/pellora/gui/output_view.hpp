// What the solver printed, one line a row of a list that lays out only the rows in sight:
// standard output, then, when there is any, an empty row with a line across and standard
// error in the error colour. Millions of lines cost no more to show, scroll or resize than a
// few: the lines were found on the solver thread, and a line becomes text only when it is
// drawn. The view is as high as its rows and, when a row is wider than the view, the
// horizontal scroll bar under them, at most the height it is given, and scrolls beyond; rows
// can be selected and copied.
#pragma once

#include <memory>

#include <QAbstractListModel>
#include <QListView>

#include "pellora/solver.hpp"

namespace pellora {

class OutputLines : public QAbstractListModel {
    Q_OBJECT
  public:
    // True on the row between the two outputs.
    static constexpr int kSeparatorRole = Qt::UserRole;
    // The length in bytes of the longest line (no fewer than its characters), on every row:
    // the view asks one row for the size of all, and must scroll to the end of any line.
    static constexpr int kLongestRole = Qt::UserRole + 1;

    // Lists the outputs of `result` (none for a null one) unless it is the one listed
    // already: a finished run is never compared, copied or split again.
    void show(std::shared_ptr<const SolverResult> result);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    // The rows of standard output; the separator row follows them when standard error is
    // not empty.
    int stdout_rows() const;
    bool has_stderr() const;

    std::shared_ptr<const SolverResult> shown_;
};

class OutputView : public QListView {
    Q_OBJECT
  public:
    explicit OutputView(QWidget* parent = nullptr);

    // Lists the outputs of `result` (see OutputLines::show) and fits the view's height.
    void show(std::shared_ptr<const SolverResult> result, int greatest_height);
    // The rows as shown, joined by line feeds.
    QString text() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Whether a row is wider than the view, and so the height, follows the view's width.
    void fitHeight();

    OutputLines lines_;
    int greatest_height_ = 0;
};

}  // namespace pellora

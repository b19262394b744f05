// What the solver printed, one line a row of a list that lays out only the rows in sight:
// standard output, then, when there is any, an empty row with a line across and standard
// error in the error colour; or the start error alone in that colour. Millions of lines cost
// no more to show, scroll or resize than a few: a line becomes text only when it is drawn.
// The view is as high as its lines, at most the height it is given, and scrolls beyond; rows
// can be selected and copied.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QListView>

#include "pellora/solver.hpp"

namespace pellora {

class OutputLines : public QAbstractListModel {
    Q_OBJECT
  public:
    // True on the row between the two outputs.
    static constexpr int kSeparatorRole = Qt::UserRole;
    // The length in characters of the longest line, on every row: the view asks one row for
    // the size of all, and must scroll to the end of any line.
    static constexpr int kLongestRole = Qt::UserRole + 1;

    // Takes `result` unless it is the one shown already.
    void show(SolverResult result);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    struct Line {
        std::size_t start;
        std::size_t length;
        bool error;
    };
    void add_lines(const std::string& text, bool error);

    SolverResult shown_;
    std::vector<Line> lines_;
    // Index of the separator row in lines_, or -1.
    int separator_ = -1;
    std::size_t longest_ = 0;
};

class OutputView : public QListView {
    Q_OBJECT
  public:
    explicit OutputView(QWidget* parent = nullptr);

    // Shows `result` unless it is the one shown already, and sets the view's height.
    void show(SolverResult result, int greatest_height);
    // The rows as shown, joined by line feeds.
    QString text() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    OutputLines lines_;
};

}  // namespace pellora

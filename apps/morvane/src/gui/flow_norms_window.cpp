#include "morvane/gui/flow_norms_window.hpp"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "morvane/gui/bound_field.hpp"
#include "morvane/gui/flow_norms_model.hpp"
#include "morvane/gui/look.hpp"
#include "window_kit/widgets.hpp"

namespace morvane {

namespace {

constexpr int kDefaultWidth = 200;
// Space between the cells of a table: 8 across and 4 down.
constexpr int kSpacingAcross = 8;
constexpr int kSpacingDown = 4;
constexpr int kNormWidth = 80;
// A table shows at least this many rows when the window is made small.
constexpr int kFewestRows = 3;

// A norm's field within its cell: the spacing between rows and to the name left out.
QRect field_rect(const QRect& cell) {
    return cell.adjusted(0, kSpacingDown / 2, 0, -kSpacingDown / 2);
}

template <typename Entity>
std::vector<std::string> names_of(const std::vector<Entity>& entities) {
    std::vector<std::string> names;
    names.reserve(entities.size());
    for (const Entity& entity : entities) names.push_back(entity.name);
    return names;
}

// A norm drawn as a field (its frame around the text), edited in a field with the hint "none"
// that writes every keystroke to the state, as a bound field does.
class NormDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionFrame frame;
        frame.QStyleOption::operator=(option);
        frame.rect = field_rect(option.rect);
        frame.lineWidth = 1;
        frame.state |= QStyle::State_Sunken;
        const QWidget* view = option.widget;
        QStyle* style = view != nullptr ? view->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, painter, view);
        QStyleOptionViewItem text = option;
        text.rect = frame.rect.adjusted(2, 0, -2, 0);
        text.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, text, index);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(field_rect(option.rect));
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setPlaceholderText("none");
        editor->setAccessibleName(
            index.siblingAtColumn(FlowNormsModel::name_column).data().toString() + " flow norm");
        auto* self = const_cast<NormDelegate*>(this);
        connect(editor, &QLineEdit::textEdited, self,
                [self, editor] { Q_EMIT self->commitData(editor); });
        return editor;
    }
};

// A table as high as all its rows (the window is made no higher than the screen, and the
// table then scrolls), never lower than a few rows.
class NormsView : public QTableView {
  public:
    using QTableView::QTableView;

    QSize sizeHint() const override { return {minimumWidth(), height_for(model()->rowCount())}; }
    QSize minimumSizeHint() const override {
        return {minimumWidth(), height_for(std::min(model()->rowCount(), kFewestRows))};
    }

  private:
    int height_for(int rows) const {
        return rows * verticalHeader()->defaultSectionSize() + 2 * frameWidth();
    }
};

// The window's body above "Close": as wide as its content needs with the room of a vertical
// scroll bar, and scrolling down wherever the window is lower than the content (large text
// sizes, a small screen), so that the window never needs more height than the screen has.
class DownScrollArea : public QScrollArea {
  public:
    explicit DownScrollArea(QWidget* content) {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        setWidget(content);
    }

    QSize sizeHint() const override { return with_bar(widget()->sizeHint()); }
    QSize minimumSizeHint() const override {
        return with_bar(
            {widget()->minimumSizeHint().width(), 2 * verticalScrollBar()->sizeHint().width()});
    }

  private:
    QSize with_bar(QSize content) const {
        return content + QSize(verticalScrollBar()->sizeHint().width(), 0);
    }
};

}  // namespace

FlowNormsWindow::FlowNormsWindow(Morvane& state, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state) {
    setObjectName("flow_norms_window");
    setWindowTitle("Flow norms");
    criteria_ = new FlowNormsModel(state_.criteria_flow_norm_texts, this);
    subjects_ = new FlowNormsModel(state_.subjects_flow_norm_texts, this);

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    auto* uniform = new QHBoxLayout;
    uniform->addWidget(new QLabel("Uniform override:"));
    uniform_ = bound_field(state_.flow_norm_text, "flow_norm_text", "Uniform override",
                           "overrides all", 30);
    connect(uniform_, &QLineEdit::textEdited, this, &FlowNormsWindow::uniform_edited);
    uniform->addWidget(uniform_);
    uniform->addStretch();
    body->addLayout(uniform);
    body->addSpacing(6);
    body->addWidget(window_kit::separator(Qt::Horizontal));
    criteria_view_ = add_norms(*body, "Criteria flow norms:", *criteria_, "criteria_flow_norms",
                               "Criteria flow norms");
    body->addSpacing(6);
    body->addWidget(window_kit::separator(Qt::Horizontal));
    subjects_view_ = add_norms(*body, "Subjects flow norms:", *subjects_, "subjects_flow_norms",
                               "Subjects flow norms");
    auto* window = new QVBoxLayout(this);
    window->addWidget(new DownScrollArea(content));
    window->addSpacing(6);
    window->addWidget(window_kit::separator(Qt::Horizontal));
    auto* close = new QPushButton("Close");
    close->setObjectName("close_flow_norms");
    connect(close, &QPushButton::clicked, this, [this] {
        state_.flow_norms_open = false;
        hide();
        Q_EMIT closed();
    });
    window->addWidget(close, 0, Qt::AlignLeft);
}

QTableView* FlowNormsWindow::add_norms(QVBoxLayout& body, const char* title, FlowNormsModel& model,
                                       const char* name, const char* accessible) {
    body.addWidget(strong_label(title));
    auto* view = new NormsView;
    view->setObjectName(name);
    view->setAccessibleName(accessible);
    view->setModel(&model);
    view->setItemDelegateForColumn(FlowNormsModel::norm_column, new NormDelegate(view));
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // One click on a norm, or typing on it, edits it.
    view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(QLineEdit().sizeHint().height() + kSpacingDown);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // No stretch: each table gets the height of its rows where the window has it, and the
    // longer one gives up most where it has not.
    body.addWidget(view);
    return view;
}

void FlowNormsWindow::fit_columns() {
    // Every name is measured, not a sample: a name cut short could not be told from another.
    const QFontMetrics metrics = criteria_view_->fontMetrics();
    int widest = 0;
    for (const auto* model : {criteria_, subjects_}) {
        for (const auto& name : model->names()) {
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(name)));
        }
    }
    // The item view keeps a margin on either side of a cell's text.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const int name_width = widest + margin + kSpacingAcross;
    const int norm_width = field_width(*uniform_, kNormWidth);
    // The scroll bar's room is kept when it is not shown, so that it never covers a norm.
    const int scroll_bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    // The body's own scroll bar stands beside the tables.
    const int most = screen()->availableGeometry().width() - margins - scroll_bar;
    for (auto* view : {criteria_view_, subjects_view_}) {
        view->setColumnWidth(FlowNormsModel::name_column, name_width);
        view->setColumnWidth(FlowNormsModel::norm_column, norm_width);
        view->setMinimumWidth(
            std::min(name_width + norm_width + scroll_bar + 2 * view->frameWidth(), most));
    }
}

void FlowNormsWindow::rebuild() {
    uniform_->setText(QString::fromStdString(state_.flow_norm_text));
    criteria_->bind(names_of(state_.criteria));
    subjects_->bind(names_of(state_.subjects));
    fit_columns();
}

void FlowNormsWindow::open() {
    rebuild();
    show();
    // Shown, the window knows its frame; with it, it stays within the screen.
    const QRect screen_area = screen()->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    // Narrower than its content it cannot be: the width is the default or the content's.
    resize(kDefaultWidth, std::min(sizeHint().height(), screen_area.height() - frame.height()));
    const QRect placed = frameGeometry();
    const auto within = [](int start, int length, int area_start, int area_length) {
        return std::max(area_start, std::min(start, area_start + area_length - length));
    };
    move(within(placed.left(), placed.width(), screen_area.left(), screen_area.width()),
         within(placed.top(), placed.height(), screen_area.top(), screen_area.height()));
    raise();
}

}  // namespace morvane

/*
 * Puts the triangle view above a row of three buttons that drive the App. Each click runs one App
 * action, redraws the view and emits stateChanged. The panel's refresh sets the first button's
 * text and accessible name from App::next_label, and disables Run now while the solver is running.
 * It runs once on construction and again whenever the view reports a changed pick.
 */
#include "pellora/gui/triangle_panel.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "pellora/app.hpp"
#include "pellora/gui/separator.hpp"
#include "pellora/gui/style.hpp"
#include "pellora/gui/triangle_view.hpp"

namespace pellora {

TrianglePanel::TrianglePanel(App& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      view_(new TriangleView(app, this)),
      next_(new QPushButton(this)),
      run_now_(new QPushButton("▶  Run now", this)),
      skip_all_(new QPushButton("Skip all remaining", this)) {
    next_->setObjectName("next");
    run_now_->setObjectName("run_now");
    skip_all_->setObjectName("skip_all");
    for (auto* button : {next_, run_now_, skip_all_}) {
        button->setFont(text_style(TextStyle::button));
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(next_);
    buttons->addSpacing(16);
    buttons->addWidget(run_now_);
    buttons->addSpacing(16);
    buttons->addWidget(skip_all_);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_, 1);
    layout->addWidget(separator(this));
    layout->addLayout(buttons);

    connect(view_, &TriangleView::pickChanged, this, &TrianglePanel::refresh);
    // act wraps an App action into a click handler, so all three buttons share the same follow-up:
    // call the action, redraw the view, emit stateChanged.
    const auto act = [this](auto action) {
        return [this, action] {
            action(app_);
            view_->refresh();
            Q_EMIT stateChanged();
        };
    };
    connect(next_, &QPushButton::clicked, this, act([](App& a) { a.next(); }));
    connect(run_now_, &QPushButton::clicked, this, act([](App& a) { a.run_now(); }));
    connect(skip_all_, &QPushButton::clicked, this, act([](App& a) { a.skip_all(); }));
    refresh();
}

void TrianglePanel::refresh() {
    const QString label = QString::fromStdString(app_.next_label());
    next_->setText(label);
    next_->setAccessibleName(label);
    run_now_->setEnabled(!app_.solver_running());
}

}  // namespace pellora

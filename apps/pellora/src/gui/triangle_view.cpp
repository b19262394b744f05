/*
 * Draws the App's triangle, the corner halos and the current pick, and passes pointer moves,
 * clicks and size changes back to the App. Each input handler updates the App first, then
 * changed() refreshes the view and emits pickChanged. refresh also starts a 16 ms frame timer that
 * steps the halo animation. The timer stops itself once judging ends, or once there is no pick and
 * the halos have settled. Nothing is painted unless the App is judging.
 */
#include "pellora/gui/triangle_view.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "pellora/app.hpp"
#include "pellora/gui/style.hpp"

namespace pellora {
namespace {

QPointF qt_point(Point p) { return {p.x, p.y}; }
Point our_point(const QPointF& p) { return {static_cast<float>(p.x()), static_cast<float>(p.y())}; }

void draw_text(QPainter& painter, QPointF anchor, Qt::Alignment alignment, const QString& text) {
    // A box wide and high enough for any line, placed so that `anchor` sits where
    // `alignment` puts the text.
    const qreal w = 4000;
    const qreal h = 200;
    // Example: anchor (100, 50) gives a box spanning x −1900 to 2100 and y −50 to 150. AlignBottom
    // then moves it to y −150 to 50, so the text ends on y 50.
    QRectF box(anchor.x() - w / 2, anchor.y() - h / 2, w, h);
    if (alignment & Qt::AlignBottom) box.moveBottom(anchor.y());
    painter.drawText(box, static_cast<int>(alignment | Qt::AlignHCenter), text);
}

}  // namespace

TriangleView::TriangleView(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setMouseTracking(true);
    setMinimumHeight(220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName("Triangle");
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, &TriangleView::frame);
}

void TriangleView::refresh() {
    // The accessible description follows the pick text, and is cleared whenever the App is not
    // judging.
    const auto text = app_.judging() ? app_.pick_text() : std::nullopt;
    setAccessibleDescription(text ? QString::fromStdString(text->text) : QString());
    // A running timer is not started again, because restarting it would push its next tick back.
    if (!frames_.isActive()) frames_.start();
    update();
}

void TriangleView::changed() {
    refresh();
    Q_EMIT pickChanged();
}

void TriangleView::frame() {
    app_.step_halos();
    update();
    if (!app_.judging() || (!app_.pick_point() && app_.halos_settled())) frames_.stop();
}

void TriangleView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The App gets the widget's full size as its area before refresh redraws and restarts the
    // animation.
    app_.area = {0, 0, static_cast<float>(width()), static_cast<float>(height())};
    refresh();
}

void TriangleView::mouseMoveEvent(QMouseEvent* event) {
    app_.pointer_at(our_point(event->position()));
    changed();
}

void TriangleView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    app_.click(our_point(event->position()));
    changed();
}

void TriangleView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Qt gives the second press of a double click as this event alone: it locks, then the
    // double click unlocks.
    app_.click(our_point(event->position()));
    app_.double_click();
    changed();
}

void TriangleView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    app_.pointer_at(std::nullopt);
    changed();
}

void TriangleView::paintEvent(QPaintEvent*) {
    if (!app_.judging()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Triangle t = app_.triangle();
    const QColor green(29, 158, 117);
    const QColor teal(15, 110, 86);
    const QColor amber(186, 117, 23);

    QPainterPath outline;
    outline.addPolygon(QPolygonF({qt_point(t.a), qt_point(t.b), qt_point(t.c)}));
    outline.closeSubpath();
    painter.fillPath(outline, QColor(green.red(), green.green(), green.blue(), 18));
    painter.strokePath(outline, QPen(green, 1.5));

    const auto names = app_.corner_names();
    const std::array<Point, 3> corners{t.a, t.b, t.c};
    // Names sit 18 px above corner a, and 18 px to the left or right and 10 px below corners b and
    // c.
    const std::array<QPointF, 3> name_offsets{QPointF(0, -18), QPointF(-18, 10), QPointF(18, 10)};
    painter.setFont(pixel_font(16, false));
    for (std::size_t corner = 0; corner < 3; ++corner) {
        const QPointF at = qt_point(corners[corner]);
        // Each halo's radius comes from the App's animated vertex_radii. It is drawn translucent
        // under a solid 6 px dot.
        const qreal halo = app_.vertex_radii[corner];
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(teal.red(), teal.green(), teal.blue(), 70));
        painter.drawEllipse(at, halo, halo);
        painter.setBrush(teal);
        painter.drawEllipse(at, 6.0, 6.0);
        painter.setPen(QColor(205, 205, 205));
        draw_text(painter, at + name_offsets[corner], Qt::AlignVCenter,
                  QString::fromStdString(names[corner]));
    }

    const auto pick = app_.pick_point();
    if (!pick) return;
    const QPointF p = qt_point(*pick);
    painter.setPen(Qt::NoPen);
    // A locked pick is drawn opaque at radius 7, an unlocked one translucent at radius 5.
    painter.setBrush(app_.locked ? amber : QColor(amber.red(), amber.green(), amber.blue(), 160));
    const qreal radius = app_.locked ? 7 : 5;
    painter.drawEllipse(p, radius, radius);

    const auto text = app_.pick_text();
    // An inside pick gets faint lines to each corner, and its readout is gold. Outside, the
    // readout uses the error colour.
    if (text->inside) {
        painter.setPen(QPen(QColor(amber.red(), amber.green(), amber.blue(), 80), 1));
        for (const Point corner : corners) painter.drawLine(p, qt_point(corner));
    }
    painter.setPen(text->inside ? QColor(212, 175, 55) : error_colour);
    painter.setFont(pixel_font(13, true));
    draw_text(painter, QPointF(t.centre.x, t.area.max_y - 8), Qt::AlignBottom,
              QString::fromStdString(text->text));
}

}  // namespace pellora

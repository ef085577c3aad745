/*
 * Lays a square chart out in its container, paints titles, grid and the caller's lines, and
 * reports pointer positions. Three coordinate systems meet here: chart values, the canvas, and the
 * item, whose origin lies above and to the left of the canvas. Create sets the axes and the size,
 * which leads to Redraw; that empties the line list and calls onSizeChanged, where the caller adds
 * its lines again. Lines are stored in canvas coordinates, so they hold only for the size and axes
 * at which they were added.
 */
#include "extras/chart/XYChart.h"

#include <cmath>

#include <QLocale>
#include <QPainter>

namespace {

constexpr double kTitleShare = 0.08;  // of the chart, on each side of the canvas
constexpr double kMargin = 0.1;       // of the canvas, on each side of the plot

/// Draws `sText` so that the side or corner of it that `alignment` names lies at `anchor`.
void DrawText(QPainter& painter, QPointF anchor, Qt::Alignment alignment, double dSize, const QString& sText) {
    auto font = painter.font();
    font.setPixelSize(std::max(1, qRound(dSize)));
    painter.setFont(font);
    // The rectangle is empty, so the alignment alone places the text around the anchor, and
    // TextDontClip lets it extend beyond.
    painter.drawText(QRectF(anchor, QSizeF(0, 0)), static_cast<int>(alignment) | Qt::TextDontClip, sText);
}

QString TickText(double dValue) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(dValue, 'G', 15);
}

}  // namespace

XYChart::XYChart() {
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptTouchEvents(true);
}

bool XYChart::Create(QQuickItem& gridContainer, Setup setup) {
    const auto make = [](const Axis& axis) { return ChartAxis::Make(axis.dMinimum, axis.dMaximum, axis.dTickUnit); };
    auto abscissa = make(setup.abscissa);
    auto ordinate = make(setup.ordinate);
    // Both axes are worked out before any member changes, so a refused setup leaves the present
    // chart as it was.
    if (gridContainer.size().isEmpty() || !abscissa || !ordinate) return false;

    _setup = std::move(setup);
    _abscissa = std::move(*abscissa);
    _ordinate = std::move(*ordinate);
    // The former items are only detached here, not deleted. childItems returns a list of its own,
    // so detaching does not disturb the loop.
    for (auto* child : gridContainer.childItems()) child->setParentItem(nullptr);
    setParentItem(&gridContainer);

    const double dSide = std::min(gridContainer.width(), gridContainer.height());
    setPosition({(gridContainer.width() - dSide) / 2, (gridContainer.height() - dSide) / 2});
    // Setting an unchanged size would not reach geometryChange, so Redraw is called directly then.
    // Either way onSizeChanged runs before Create returns, with the axes already in place.
    if (size() == QSizeF(dSide, dSide)) {
        Redraw();
    } else {
        setSize({dSide, dSide});
    }
    return true;
}

bool XYChart::Line(double dx1, double dy1, double dx2, double dy2, QColor clr) {
    _lines.emplace_back(QLineF(ToCanvas(dx1, dy1), ToCanvas(dx2, dy2)), clr);
    update();
    return true;
}

QPointF XYChart::GetDevicePoint(double dx1, double dy1) const {
    const auto point = ToCanvas(dx1, dy1);
    return {std::trunc(point.x()), std::trunc(point.y())};
}

double XYChart::GetX(int ix) const {
    // On an item 1000 wide the plot starts at 84 and is 672 wide, so with an axis from 0 to 10,
    // 420 gives 5.
    return (ix - Plot().left()) / Plot().width() * _abscissa.Range() + _abscissa.dStart;
}

double XYChart::GetY(int iy) const {
    // Canvas y grows downwards while chart values grow upwards, hence the distance from the bottom
    // edge.
    return (Plot().bottom() - iy) / Plot().height() * _ordinate.Range() + _ordinate.dStart;
}

void XYChart::paint(QPainter* painter) {
    PaintTitles(*painter);
    // Titles are placed in item coordinates, grid and lines in canvas coordinates, so the shift
    // has to come between them.
    painter->translate(Canvas().topLeft());
    PaintGrid(*painter);
    painter->setRenderHint(QPainter::Antialiasing);
    for (const auto& [line, colour] : _lines) {
        painter->setPen(colour);
        painter->drawLine(line);
    }
}

void XYChart::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) Redraw();
}

void XYChart::hoverMoveEvent(QHoverEvent* event) {
    PointerMoved(event->position());
}

void XYChart::mousePressEvent(QMouseEvent* event) {
    event->accept();  // so that the moves while the button is down come here
    PointerMoved(event->position());
}

void XYChart::mouseMoveEvent(QMouseEvent* event) {
    PointerMoved(event->position());
}

void XYChart::touchEvent(QTouchEvent* event) {
    for (const QEventPoint& point : event->points()) {
        if (point.state() == QEventPoint::Pressed || point.state() == QEventPoint::Updated)
            PointerMoved(point.position());
    }
    event->accept();
}

void XYChart::PointerMoved(QPointF position) {
    // The handlers pass item coordinates; positions among the titles are dropped, and the rest are
    // made relative to the canvas corner.
    if (_setup.onPointerMoved && Canvas().contains(position)) _setup.onPointerMoved(position - Canvas().topLeft());
}

void XYChart::Redraw() {
    // The list is emptied before the callback, because the callback adds the new lines to it.
    _lines.clear();
    update();
    if (_setup.onSizeChanged) _setup.onSizeChanged(Canvas().size());
}

void XYChart::PaintTitles(QPainter& painter) const {
    const auto canvas = Canvas();
    const auto centre = canvas.center();
    painter.setPen(_setup.brushForeground);
    DrawText(painter, {centre.x(), canvas.top() / 2}, Qt::AlignCenter, width() / 30, _setup.sChartTitle);
    DrawText(painter, {centre.x(), height() - canvas.top() / 2}, Qt::AlignCenter, width() / 25, _setup.abscissa.sTitle);
    DrawText(painter, {width(), height()}, Qt::AlignRight | Qt::AlignBottom, width() / 50, _setup.sTradeMark);

    // The title is turned about its own centre to read upwards; restoring undoes this before paint
    // shifts the origin to the canvas.
    painter.save();
    painter.translate(canvas.left() / 2, centre.y());
    painter.rotate(-90);
    DrawText(painter, {}, Qt::AlignCenter, width() / 25, _setup.ordinate.sTitle);
    painter.restore();
}

void XYChart::PaintGrid(QPainter& painter) const {
    const auto plot = Plot();
    const QColor grey(QColorConstants::Svg::gray);
    for (const double dx : _abscissa.ticks) {
        painter.setPen(grey);
        painter.drawLine(ToCanvas(dx, _ordinate.dStart), ToCanvas(dx, _ordinate.dMaximum));
        painter.setPen(Qt::white);
        // The anchor lies a thirtieth of the range below the axis, which is outside the plot but
        // within the canvas margin.
        DrawText(painter, GetDevicePoint(dx, _ordinate.dStart - _ordinate.Range() / 30),
                 Qt::AlignHCenter | Qt::AlignTop, Canvas().width() / 30, TickText(dx));
    }
    for (const double dy : _ordinate.ticks) {
        painter.setPen(grey);
        painter.drawLine(ToCanvas(_abscissa.dStart, dy), ToCanvas(_abscissa.dMaximum, dy));
        painter.setPen(Qt::white);
        DrawText(painter, GetDevicePoint(_abscissa.dStart - _abscissa.Range() / 30, dy),
                 Qt::AlignRight | Qt::AlignVCenter, Canvas().height() / 30, TickText(dy));
    }
    painter.setPen(Qt::white);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
}

QRectF XYChart::Canvas() const {
    // A side of 1000 gives a canvas from 80 to 920 in both directions.
    return {QPointF(width(), height()) * kTitleShare, size() * (1 - 2 * kTitleShare)};
}

QRectF XYChart::Plot() const {
    const auto canvas = Canvas().size();
    return {QPointF(canvas.width(), canvas.height()) * kMargin, canvas * (1 - 2 * kMargin)};
}

QPointF XYChart::ToCanvas(double dx, double dy) const {
    const auto plot = Plot();
    return {plot.left() + (dx - _abscissa.dStart) * (plot.width() / _abscissa.Range()),
            plot.bottom() - (dy - _ordinate.dStart) * (plot.height() / _ordinate.Range())};
}

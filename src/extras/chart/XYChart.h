#pragma once

#include <functional>

#include <QQuickPaintedItem>

#include "extras/chart/ChartAxis.h"

/// A square chart with two axes, a grid and titles, into which the caller draws lines in chart values.
///
/// The canvas is the area between the titles. Whenever it changes size the caller's lines are dropped and
/// `onSizeChanged` asks for them again.
class XYChart : public QQuickPaintedItem {
public:
    struct Axis {
        QString sTitle;
        double dMinimum = 0;
        double dMaximum = 0;
        double dTickUnit = 0;  ///< 0 chooses one.
    };
    struct Setup {
        QString sChartTitle;
        Axis abscissa;
        Axis ordinate;
        QString sTradeMark;
        QColor brushForeground = Qt::white;
        std::function<void(QSizeF canvasSize)> onSizeChanged;
        /// Called where the pointer or a finger is pressed on the canvas and as it moves over it.
        std::function<void(QPointF canvasPosition)> onPointerMoved;
    };

    XYChart();

    /// Lays the chart out as the only item in `gridContainer`, which does not own it. False when that has no size yet
    /// or an axis is unusable (see `ChartAxis::Make`).
    bool Create(QQuickItem& gridContainer, Setup setup);
    bool Line(double dx1, double dy1, double dx2, double dy2, QColor clr);

    /// From chart values to the canvas, truncated to whole numbers, and back.
    QPointF GetDevicePoint(double dx1, double dy1) const;
    double GetX(int ix) const;
    double GetY(int iy) const;
    double getXmin() const { return _abscissa.dStart; }
    double getYmin() const { return _ordinate.dStart; }

private:
    void paint(QPainter* painter) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    // The pointer moves over the canvas with or without a button down, and a button or a finger goes down on it.
    void hoverMoveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    void PointerMoved(QPointF position);

    void Redraw();
    void PaintTitles(QPainter& painter) const;
    void PaintGrid(QPainter& painter) const;
    QRectF Canvas() const;
    /// The rectangle that the axes span, on the canvas.
    QRectF Plot() const;
    QPointF ToCanvas(double dx, double dy) const;

    Setup _setup;
    ChartAxis _abscissa;
    ChartAxis _ordinate;
    std::vector<std::pair<QLineF, QColor>> _lines;
};

#pragma once

#include <QPointF>
#include <QSizeF>

/// Digital pan and zoom: how the picture is scaled about its centre and then shifted. A positive pan looks left, a
/// positive tilt up, and a ratio above 1 zooms in.
struct DigitalTransform {
    double dScale = 1;
    QPointF translation;

    /// A step by shares of the view's `size`. It stops at the picture's edges and between the scales 1 and 100.
    void Step(double dPan, double dTilt, double dZoom, QSizeF size);
    /// By the wheel or a key: no further out than the whole picture.
    void Zoom(double dRatio, QSizeF size);
    /// By two fingers, which may shrink the picture a little.
    void Pinch(double dRatio, QSizeF size);
    /// By `delta` pixels, unless that would take the picture's edge further into the view.
    void Drag(QPointF delta, QSizeF size);

    bool operator==(const DigitalTransform&) const = default;

private:
    void Scale(double dRatio, double dLeast, double dMost);
    /// Zooming out brings the picture's edges in, and a shift must follow them.
    void KeepWithin(QSizeF size);
    bool LeavesPicture(double dDirection, double dNew, double dSide) const;
    /// How far the scaled picture reaches past each side of the view.
    double Overhang(double dSide) const;
};

#include "cameraview/ptz/DigitalTransform.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double ZOOM_SCALE_MIN = 1;
constexpr double ZOOM_SCALE_MAX = 100;
constexpr double kPinchScaleMin = 0.6;
constexpr double kDrawableScaleMax = 10'000;  // keeps the picture's size in pixels within an int

}  // namespace

void DigitalTransform::Step(double dPan, double dTilt, double dZoom, QSizeF size) {
    const auto step = [&](double dNow, double dShare, double dSide) {
        const double dNew = dNow + dSide * dShare * dScale;
        return LeavesPicture(dShare, dNew, dSide) ? std::copysign(Overhang(dSide), dNew) : dNew;
    };
    translation = {step(translation.x(), dPan, size.width()), step(translation.y(), dTilt, size.height())};
    Scale(dZoom, ZOOM_SCALE_MIN, ZOOM_SCALE_MAX);
    KeepWithin(size);
}

void DigitalTransform::Zoom(double dRatio, QSizeF size) {
    Scale(dRatio, ZOOM_SCALE_MIN, kDrawableScaleMax);
    KeepWithin(size);
}

void DigitalTransform::Pinch(double dRatio, QSizeF size) {
    Scale(dRatio, kPinchScaleMin, kDrawableScaleMax);
    KeepWithin(size);
}

void DigitalTransform::Drag(QPointF delta, QSizeF size) {
    const auto drag = [&](double dNow, double dDelta, double dSide) {
        const double dNew = dNow + dDelta * dScale;
        return LeavesPicture(dDelta, dNew, dSide) ? dNow : dNew;
    };
    translation = {drag(translation.x(), delta.x(), size.width()), drag(translation.y(), delta.y(), size.height())};
}

void DigitalTransform::Scale(double dRatio, double dLeast, double dMost) {
    // At the largest scale the picture must not drift outwards.
    translation *= std::clamp(dRatio, 0.0, std::max(1.0, dMost / dScale));
    dScale = std::clamp(dScale * dRatio, dLeast, dMost);
}

void DigitalTransform::KeepWithin(QSizeF size) {
    const auto keep = [&](double dNow, double dSide) { return std::clamp(dNow, -Overhang(dSide), Overhang(dSide)); };
    translation = {keep(translation.x(), size.width()), keep(translation.y(), size.height())};
}

bool DigitalTransform::LeavesPicture(double dDirection, double dNew, double dSide) const {
    // A move back towards the centre is free, but only as far as the opposite edge.
    return dDirection * dNew >= 0 && std::abs(dNew) > Overhang(dSide);
}

double DigitalTransform::Overhang(double dSide) const {
    return std::abs(1 - dScale) * dSide / 2;
}

#include "cameras/ptz/PTZVectors.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace PTZVectors {
namespace {

/// How much further a head without continuous moves goes for a held control than for a step.
constexpr double kHeldPanTiltFactor = 12;
constexpr double kHeldZoomFactor = 6;
constexpr double kZoomStep = 0.5;

/// The velocities that a head offers on one axis.
struct Range {
    double dMin;
    double dMax;

    static Range Of(const onvif::FloatRange& range) { return {range.Min, range.Max}; }
    double Width() const { return dMax - dMin; }
    double Centre() const { return (dMin + dMax) / 2; }
    /// Not std::clamp: a camera may announce its bounds the wrong way round.
    double Limit(double dValue) const { return std::max(std::min(dMin, dMax), std::min(dValue, std::max(dMin, dMax))); }
};

constexpr Range kUnit{-1, 1};
constexpr Range kDefaultZoom{-0.5, 0.5};

const onvif::Space2DDescription* PanTiltSpace(const Options& options) {
    if (!options || !options->Spaces || options->Spaces->ContinuousPanTiltVelocitySpace.empty()) return nullptr;
    return &options->Spaces->ContinuousPanTiltVelocitySpace.front();
}

const onvif::Space1DDescription* ZoomSpace(const Options& options) {
    if (!options || !options->Spaces || options->Spaces->ContinuousZoomVelocitySpace.empty()) return nullptr;
    return &options->Spaces->ContinuousZoomVelocitySpace.front();
}

double ZoomChange(double dRatio) {
    return kUnit.Limit(dRatio - 1);
}

onvif::Vector2D PanTilt(double x, double y, const QString& sSpace = {}) {
    return {.x = static_cast<float>(x), .y = static_cast<float>(y), .space = sSpace};
}

onvif::Vector1D Zoom(double x) {
    return {.x = static_cast<float>(x), .space = {}};
}

onvif::Vector1D ZoomVelocity(double dRatio, const onvif::Space1DDescription* space) {
    const auto range = space ? Range::Of(*space->XRange) : kDefaultZoom;
    return Zoom(ZoomChange(dRatio) * range.Width() / 2 + range.Centre());
}

/// Maps -1..1 onto the range, in thousandths.
double HeldAxisVelocity(double dChange, Range range) {
    return std::nearbyint(range.Width() * kUnit.Limit(dChange) * 1000 / 2) / 1000 + range.Centre();
}

}  // namespace

onvif::PTZVector PanTiltStepTranslation(double dHorizontalChange, double dVerticalChange, const QString& sSpace) {
    return {.PanTilt = PanTilt(dHorizontalChange, dVerticalChange, sSpace), .Zoom = {}};
}

onvif::PTZSpeed PanTiltStepVelocity(double dHorizontalChange, double dVerticalChange, const Options& options) {
    const auto* space = PanTiltSpace(options);
    if (!space) return {.PanTilt = PanTilt(kUnit.Limit(dHorizontalChange), kUnit.Limit(dVerticalChange)), .Zoom = {}};
    const auto pan = Range::Of(*space->XRange);
    const auto tilt = Range::Of(*space->YRange);
    return {.PanTilt = PanTilt(pan.Limit(dHorizontalChange * pan.Width()), tilt.Limit(dVerticalChange * tilt.Width())),
            .Zoom = {}};
}

onvif::PTZVector ZoomStepTranslation(double dRatio) {
    return {.PanTilt = {}, .Zoom = Zoom(ZoomChange(dRatio) * kZoomStep)};
}

onvif::PTZSpeed ZoomStepVelocity(double dRatio, const Options& options) {
    return {.PanTilt = {}, .Zoom = ZoomVelocity(dRatio, ZoomSpace(options))};
}

onvif::PTZVector HeldTranslation(double dHorizontalChange, double dVerticalChange, double dZoomRatio,
                                 const QString& sSpace) {
    onvif::PTZVector translation;
    if (dHorizontalChange != 0 || dVerticalChange != 0) {
        translation.PanTilt =
            PanTilt(kHeldPanTiltFactor * dHorizontalChange, kHeldPanTiltFactor * dVerticalChange, sSpace);
    }
    if (dZoomRatio != 1) translation.Zoom = Zoom(kHeldZoomFactor * kZoomStep * ZoomChange(dZoomRatio));
    return translation;
}

onvif::PTZSpeed HeldVelocity(double dHorizontalChange, double dVerticalChange, double dZoomRatio,
                             const Options& options) {
    const auto* panTiltSpace = PanTiltSpace(options);
    const auto* zoomSpace = panTiltSpace ? ZoomSpace(options) : nullptr;
    // The length of a list that the options lack, or nothing when they lack the spaces.
    const auto* spaces = options ? options->Spaces.get() : nullptr;
    const auto lengthOf = [&](const auto onvif::PTZSpaces::* list) {
        return spaces ? QString::number((spaces->*list).size()) : QString();
    };
    if (!panTiltSpace) {
        PCLUtility::AddLog("ptzConfigurationOptions?.Spaces?.ContinuousPanTiltVelocitySpace?.Length:" +
                           lengthOf(&onvif::PTZSpaces::ContinuousPanTiltVelocitySpace));
    } else if (!zoomSpace) {
        PCLUtility::AddLog("ptzConfigurationOptions?.Spaces?.ContinuousZoomVelocitySpace?.Length:" +
                           lengthOf(&onvif::PTZSpaces::ContinuousZoomVelocitySpace));
    }

    onvif::PTZSpeed velocity;
    if (dHorizontalChange != 0 || dVerticalChange != 0) {
        const auto pan = panTiltSpace ? Range::Of(*panTiltSpace->XRange) : kUnit;
        const auto tilt = panTiltSpace ? Range::Of(*panTiltSpace->YRange) : kUnit;
        velocity.PanTilt = PanTilt(HeldAxisVelocity(dHorizontalChange, pan), HeldAxisVelocity(dVerticalChange, tilt));
    }
    if (dZoomRatio != 1) velocity.Zoom = ZoomVelocity(dZoomRatio, zoomSpace);
    return velocity;
}

}  // namespace PTZVectors

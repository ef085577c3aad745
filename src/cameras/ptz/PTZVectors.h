#pragma once

// From what the user asked for to the numbers that a PTZ head is sent. A change of 1 is a whole view; positive is to
// the right and up. A ratio above 1 zooms in. A velocity throws when a space that it needs lacks its range.

#include "onvif/schema/PTZ.h"

namespace PTZVectors {

using Options = onvif::Nullable<onvif::PTZConfigurationOptions>;

onvif::PTZVector PanTiltStepTranslation(double dHorizontalChange, double dVerticalChange, const QString& sSpace);
onvif::PTZSpeed PanTiltStepVelocity(double dHorizontalChange, double dVerticalChange, const Options& options);

onvif::PTZVector ZoomStepTranslation(double dRatio);
onvif::PTZSpeed ZoomStepVelocity(double dRatio, const Options& options);

/// For a held control. Axes that do not move are left out.
onvif::PTZVector HeldTranslation(double dHorizontalChange, double dVerticalChange, double dZoomRatio,
                                 const QString& sSpace);
onvif::PTZSpeed HeldVelocity(double dHorizontalChange, double dVerticalChange, double dZoomRatio,
                             const Options& options);

}  // namespace PTZVectors

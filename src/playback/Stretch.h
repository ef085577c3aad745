#pragma once

#include <QObject>
#include <QRect>

namespace Playback {
Q_NAMESPACE

/// How a picture is fitted into its area. The numbers are stored in camera records and layouts.
enum class Stretch {
    None = 0,           ///< its own size, centred
    Fill = 1,           ///< the whole area, distorted if need be
    Uniform = 2,        ///< as large as fits
    UniformToFill = 3,  ///< as small as covers the area
};
Q_ENUM_NS(Stretch)
}  // namespace Playback

using Playback::Stretch;

/// Where a picture lies in an area whose corner is the origin, on whole pixels. It may reach beyond the area.
QRect PlacePicture(QSize picture, QSize area, Stretch stretch);

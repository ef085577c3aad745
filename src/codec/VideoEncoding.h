#pragma once

#include <QString>

/// The codec of a video stream. The numbers are stored in camera records.
enum class VideoEncoding { JPEG = 0, MPEG4 = 1, H264 = 2, H265 = 3 };

/// The enumerator's name, as it is shown and logged.
QString ToString(VideoEncoding encoding);

/// The size of a picture in pixels.
struct PictureSize {
    int iWidth = 0;
    int iHeight = 0;

    bool operator==(const PictureSize&) const = default;
};

#pragma once

// Which of a camera's configurations and profiles suit the app. A picture's size is its width plus its height here.

#include <vector>

#include <QSize>

#include "onvif/schema/Media.h"

namespace IPSecurity {

/// The size of the app's window in layout units; 1920 by 1080 when there is none.
QSize GetWindowSize();

/// The token of the first source closest to the wanted size; empty without sources. Throws for one without bounds.
QString FindOptimalVideoSourceConfiguration(
    const std::vector<onvif::VideoSourceConfiguration>& aVideoSourceConfiguration, int iWidth, int iHeight);

/// The token of the first encoder of that encoding closest to the window's size; null when there is none. Throws for
/// one without a resolution.
QString FindOptimalVideoEncoderConfigurationAsync(
    onvif::VideoEncoding ve, const std::vector<onvif::VideoEncoderConfiguration>& aVideoEncoderConfiguration);

/// The token of the first AAC encoder, else of the first G.711 one, else of the last; null without encoders.
QString FindOptimalAudioEncoderConfiguration(
    const std::vector<onvif::AudioEncoderConfiguration>& aAudioEncoderConfiguration);

/// The profiles to view a camera with. They point into the list that they were chosen from, or are null.
struct ViewingProfiles {
    const onvif::Profile* singleView = nullptr;
    const onvif::Profile* jpeg = nullptr;
};

/// Whether the encoder gives H.264 or H.265.
bool IsH26X(const onvif::Nullable<onvif::VideoEncoderConfiguration>& encoder);

/// For the single view, the smallest picture that is larger than the window, else the largest, and a JPEG one only
/// when no profile has H.264 or H.265; for JPEG, the closest. With `bPreferPTZ`, or after a later profile has shown a
/// PTZ configuration, profiles without one are passed over.
ViewingProfiles ChooseViewingProfiles(const std::vector<onvif::Profile>& aProfile, QSize window, bool bPreferPTZ);

}  // namespace IPSecurity

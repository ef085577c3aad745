#include "cameras/setup/ConfigurationChoice.h"

#include <algorithm>
#include <limits>

#include <QGuiApplication>
#include <QWindow>

#include "cameras/device/Closest.h"

namespace IPSecurity {
namespace {

/// By how much a picture is larger than wanted; negative when it is smaller.
qint64 Excess(qint64 iWidth, qint64 iHeight, QSize wanted) {
    return iWidth + iHeight - wanted.width() - wanted.height();
}

qint64 Excess(const onvif::VideoResolution& resolution, QSize wanted) {
    return Excess(resolution.Width, resolution.Height, wanted);
}

/// The last of equally close ones.
const onvif::Profile* ClosestJPEGProfile(const std::vector<onvif::Profile>& aProfile, QSize window) {
    const onvif::Profile* closest = nullptr;
    auto iLeast = std::numeric_limits<qint64>::max();
    for (const auto& profile : aProfile) {
        const auto& encoder = profile.VideoEncoderConfiguration;
        if (!encoder || encoder->Encoding != onvif::VideoEncoding::JPEG || !encoder->Resolution) continue;
        if (const auto iDistance = std::abs(Excess(*encoder->Resolution, window)); iDistance <= iLeast) {
            closest = &profile;
            iLeast = iDistance;
        }
    }
    return closest;
}

}  // namespace

QSize GetWindowSize() {
    for (const auto* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && !window->transientParent()) return window->size();
    }
    return {1920, 1080};
}

QString FindOptimalVideoSourceConfiguration(
    const std::vector<onvif::VideoSourceConfiguration>& aVideoSourceConfiguration, int iWidth, int iHeight) {
    const auto* closest = FindClosest(aVideoSourceConfiguration, [&](const auto& source) {
        return std::abs(Excess(source.Bounds->width, source.Bounds->height, {iWidth, iHeight}));
    });
    return closest ? closest->token : QString("");
}

QString FindOptimalVideoEncoderConfigurationAsync(
    onvif::VideoEncoding ve, const std::vector<onvif::VideoEncoderConfiguration>& aVideoEncoderConfiguration) {
    const auto window = GetWindowSize();
    const auto* closest = FindClosest(aVideoEncoderConfiguration, [&](const auto& encoder) -> std::optional<qint64> {
        if (encoder.Encoding != ve) return std::nullopt;
        return std::abs(Excess(*encoder.Resolution, window));
    });
    return closest ? closest->token : QString();
}

QString FindOptimalAudioEncoderConfiguration(
    const std::vector<onvif::AudioEncoderConfiguration>& aAudioEncoderConfiguration) {
    for (const auto encoding : {onvif::AudioEncoding::AAC, onvif::AudioEncoding::G711}) {
        const auto found =
            std::ranges::find(aAudioEncoderConfiguration, encoding, &onvif::AudioEncoderConfiguration::Encoding);
        if (found != aAudioEncoderConfiguration.end()) return found->token;
    }
    return aAudioEncoderConfiguration.empty() ? QString() : aAudioEncoderConfiguration.back().token;
}

bool IsH26X(const onvif::Nullable<onvif::VideoEncoderConfiguration>& encoder) {
    return encoder && (encoder->Encoding == onvif::VideoEncoding::H264 || encoder->bDeviceSaidH265);
}

ViewingProfiles ChooseViewingProfiles(const std::vector<onvif::Profile>& aProfile, QSize window, bool bPreferPTZ) {
    // A JPEG stream cannot be recorded, so it is viewed only on a camera that offers nothing else.
    const bool bH26XAvailable = std::ranges::any_of(
        aProfile, [](const onvif::Profile& profile) { return IsH26X(profile.VideoEncoderConfiguration); });
    const onvif::Profile* chosen = nullptr;
    qint64 iChosenExcess = 0;
    bool bMJPEGAvailable = false;
    for (const auto& profile : aProfile) {
        const auto& encoder = profile.VideoEncoderConfiguration;
        if (!encoder) continue;
        const bool bJPEG = encoder->Encoding == onvif::VideoEncoding::JPEG;
        const bool bCandidate = !(bJPEG && bH26XAvailable);
        if (chosen) {
            if (bPreferPTZ && !profile.PTZConfiguration) continue;
            if (bCandidate) bPreferPTZ = profile.PTZConfiguration.has_value();
        }
        const auto iExcess = encoder->Resolution ? Excess(*encoder->Resolution, window) : 0;
        const bool bBetter = iChosenExcess < 0 ? iExcess > iChosenExcess : (iExcess > 0 && iExcess < iChosenExcess);
        if (bCandidate && (!chosen || bBetter)) {
            chosen = &profile;
            iChosenExcess = iExcess;
        }
        if (bJPEG) bMJPEGAvailable = true;
    }
    return {.singleView = chosen, .jpeg = bMJPEGAvailable ? ClosestJPEGProfile(aProfile, window) : nullptr};
}

}  // namespace IPSecurity

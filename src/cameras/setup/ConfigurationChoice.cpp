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

ViewingProfiles ChooseViewingProfiles(const std::vector<onvif::Profile>& aProfile, QSize window, bool bPreferPTZ) {
    const onvif::Profile* chosen = nullptr;
    qint64 iChosenExcess = 0;
    bool bMJPEGAvailable = false;
    for (const auto& profile : aProfile) {
        const auto& encoder = profile.VideoEncoderConfiguration;
        if (!encoder) continue;
        if (chosen) {
            if (bPreferPTZ && !profile.PTZConfiguration) continue;
            bPreferPTZ = profile.PTZConfiguration.has_value();
        }
        const auto iExcess = encoder->Resolution ? Excess(*encoder->Resolution, window) : 0;
        const bool bBetter = iChosenExcess < 0 ? iExcess > iChosenExcess : (iExcess > 0 && iExcess < iChosenExcess);
        if (!chosen || bBetter) {
            chosen = &profile;
            iChosenExcess = iExcess;
        }
        if (encoder->Encoding == onvif::VideoEncoding::JPEG) bMJPEGAvailable = true;
    }
    return {.singleView = chosen, .jpeg = bMJPEGAvailable ? ClosestJPEGProfile(aProfile, window) : nullptr};
}

}  // namespace IPSecurity

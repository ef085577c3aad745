/*
 * Chooses the address of the stream to play, by the camera's kind. For an ONVIF camera it picks a
 * profile, by encoding and nearest pixel count or as chosen at set-up, and then requests the
 * streaming address with that profile's token; the other kinds answer from their record or have no
 * such stream. Errors along the way are caught, logged and turned into an empty address. The JPEG
 * choice is stored in the shared device object, so the first call settles it for later ones.
 */
#include "cameras/streams/StreamChoice.h"

#include "cameras/device/Clients.h"
#include "cameras/device/Closest.h"
#include "cameras/streams/StreamingAddress.h"
#include "core/Log.h"
#include "core/Reports.h"

namespace IPCameraUtility {
namespace {

// Compares areas and not shapes: 1280x720 against a wanted 640x480 is 921600 - 307200 = 614400
// away. The product is formed in 64 bits so that a large resolution cannot overflow. No value
// means that the profile is no candidate.
template <typename Resolution>
std::optional<qint64> PixelDistance(const onvif::Nullable<Resolution>& resolution, int iPixelCount) {
    if (!resolution) return std::nullopt;
    return std::abs(qint64{resolution->Width} * resolution->Height - iPixelCount);
}

// Profiles without a video encoder or with another encoding give no distance. Callers copy the
// token or the profile out of the result at once and keep no pointer.
const onvif::Profile* ClosestProfile(const ONVIFDevice& od, onvif::VideoEncoding encoding, int iPixelCount) {
    return FindClosest(od.aPofile, [&](const onvif::Profile& profile) {
        const auto& encoder = profile.VideoEncoderConfiguration;
        return encoder && encoder->Encoding == encoding ? PixelDistance(encoder->Resolution, iPixelCount)
                                                        : std::nullopt;
    });
}

const onvif::MediaProfile* ClosestH26XMedia2Profile(const ONVIFDevice& od, int iPixelCount) {
    return FindClosest(od.aMediaProfiles, [&](const onvif::MediaProfile& profile) {
        const auto* encoder = profile.Configurations ? profile.Configurations->VideoEncoder.get() : nullptr;
        // Media 2 names the encoding as text; "26" is found in both "H264" and "H265" but not in
        // "JPEG".
        return encoder && encoder->Encoding.contains("26") ? PixelDistance(encoder->Resolution, iPixelCount)
                                                           : std::nullopt;
    });
}

// The exception is meant for `ProfileURLAsync`, which calls this inside its try and turns it into
// an empty address.
QString H264ProfileToken(ONVIFDevice& od) {
    const auto& profile = od.profileH264();
    if (!profile) throw Error(ErrorKind::NotFound, "The camera has no H.264 profile.");
    return profile->token;
}

// Falls back to the H.264 profile when no profile is set for the single view, and so can throw in
// the same way.
QString SingleViewProfileToken(ONVIFDevice& od) {
    return od.profileSingleView ? od.profileSingleView->token : H264ProfileToken(od);
}

/// The address of an ONVIF camera's profile that `choose` names; empty for any other kind of camera.
Task<QString> ProfileURLAsync(std::shared_ptr<NVTInfo> nvtInfo, QString (*choose)(ONVIFDevice&), QString sCallerName) {
    try {
        if (nvtInfo->mvtTye == NVTType::ONVIF) {
            // `choose` runs only for an ONVIF camera. A legacy camera gets its empty address
            // without a log entry, the remaining kinds with one.
            co_return co_await GetStreamingURL(nvtInfo, choose(*RequireDevice(nvtInfo)), sCallerName);
        }
        if (nvtInfo->mvtTye != NVTType::LEGACY) {
            Utility::LogMessageJsonAsync("Retrieving H.264 URL for a NVT Type not supporting H.264: " +
                                         ToString(nvtInfo->mvtTye));
        }
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
    co_return "";
}

Task<QString> JPEGProfileURLAsync(std::shared_ptr<NVTInfo> nvtInfo, int iPixelCount) {
    const auto od = nvtInfo->onvifDevice;
    if (!od) co_return "";
    // The wanted size counts only while no profile is kept: after a first call for 307200 pixels,
    // a later one for 2073600 gets the same profile. When none is found nothing is kept, and the
    // next call searches again.
    if (!od->profileJPEG) od->profileJPEG = GetOptimalJPEGProfile(od, iPixelCount);
    if (!od->profileJPEG) co_return "";
    co_return co_await GetStreamingURL(nvtInfo, od->profileJPEG->token, "GetJPEGURL");
}

}  // namespace

QString GetOptimalH26XProfileToken(const std::shared_ptr<ONVIFDevice>& od, int iPixelCount) {
    if (!od) {
        PCLUtility::AddLog("od is null in GetOptimalH26XProfile()");
        return {};
    }
    // Generic because the two services have different profile types. No match gives a null token.
    const auto tokenOf = [](const auto* profile) { return profile ? profile->token : QString(); };
    // A device that supports Media 2 is judged by that list alone; the Media profiles are not
    // searched when it has no match.
    return od->bSupportMedia2() ? tokenOf(ClosestH26XMedia2Profile(*od, iPixelCount))
                                : tokenOf(ClosestProfile(*od, onvif::VideoEncoding::H264, iPixelCount));
}

onvif::Nullable<onvif::Profile> GetOptimalJPEGProfile(const std::shared_ptr<ONVIFDevice>& od, int iPixelCount) {
    const auto* profile = od ? ClosestProfile(*od, onvif::VideoEncoding::JPEG, iPixelCount) : nullptr;
    if (!profile) return std::nullopt;
    // Returned as a copy, which the device can keep independently of its profile list.
    return *profile;
}

Task<QString> GetH26XURL(std::shared_ptr<NVTInfo> nvtInfo, int iPixelCount) {
    try {
        switch (nvtInfo->mvtTye) {
            case NVTType::LEGACY:
            // An RTSP camera has a single address, so the wanted size plays no part. A legacy
            // camera ends up with an empty address by this path.
            case NVTType::RTSP: co_return co_await GetH264URL(nvtInfo);
            case NVTType::ONVIF:
                if (!nvtInfo->onvifDevice) co_return "";
                co_return co_await GetStreamingURL(
                    nvtInfo, GetOptimalH26XProfileToken(nvtInfo->onvifDevice, iPixelCount), "GetH26XURL");
            case NVTType::MJPEG: co_return "";
            // Caught just below, so that the kind is logged and the caller gets an empty address.
            default: throw Error(ErrorKind::Unsupported, "This kind of camera has no H.264 or H.265 stream.");
        }
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Error in GetH26XURL().  NVTType: " + ToString(nvtInfo->mvtTye), ex);
        co_return "";
    }
}

Task<QString> GetH264URL(std::shared_ptr<NVTInfo> nvtInfo) {
    // The record's own address is the stream, provided that its encoding is exactly "H264"; no
    // device is asked.
    if (nvtInfo->mvtTye == NVTType::RTSP) co_return nvtInfo->sVideoEncoding() == "H264" ? nvtInfo->sAddress : "";
    co_return co_await ProfileURLAsync(nvtInfo, H264ProfileToken, "GetH264URL");
}

Task<QString> GetSingleViewURL(std::shared_ptr<NVTInfo> nvtInfo) {
    if (nvtInfo->mvtTye == NVTType::RTSP) co_return std::as_const(nvtInfo->sAddress);
    co_return co_await ProfileURLAsync(nvtInfo, SingleViewProfileToken, "GetSingleViewURL");
}

Task<QString> GetJPEGURL(std::shared_ptr<NVTInfo> nvtInfo, int iPixelCount) {
    try {
        switch (nvtInfo->mvtTye) {
            case NVTType::LEGACY: co_return "";
            case NVTType::ONVIF: co_return co_await JPEGProfileURLAsync(nvtInfo, iPixelCount);
            case NVTType::MJPEG: co_return std::as_const(nvtInfo->sAddress);
            case NVTType::RTSP: co_return nvtInfo->sVideoEncoding() == "JPEG" ? nvtInfo->sAddress : "";
            // The same address from which this kind's still pictures are taken.
            case NVTType::QUARNEL: co_return "http://" + nvtInfo->sAddress + "/mjpeg";
        }
        // Reached only by a value outside the kinds listed above, since each case returns. The
        // catch below logs it and gives an empty address.
        throw Error(ErrorKind::Unsupported, "Unknown NVTType in GetOptimalMJPEGURL()");
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Error in GetJPEGURL().  NVTType: " + ToString(nvtInfo->mvtTye) + " ", ex);
        co_return "";
    }
}

}  // namespace IPCameraUtility

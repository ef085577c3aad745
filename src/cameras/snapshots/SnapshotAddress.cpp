/*
 * Works out where a camera's still picture is fetched, by the camera's kind. An ONVIF camera is
 * asked through its device object, which answers from its remembered address or else queries the
 * Media 2 service and then the Media service; the other supported kinds take the address from
 * their own record. Whatever leaves as a QUrl has passed the parser, so it is either empty or
 * absolute. A second part reduces a camera to a text naming its picture source, so that a finished
 * fetch can be checked against the camera as it is listed by then.
 */
#include "cameras/snapshots/SnapshotAddress.h"

#include "cameras/CameraList.h"
#include "cameras/NVTInfo.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/device/Clients.h"
#include "cameras/device/DeviceTime.h"
#include "core/Reports.h"
#include "onvif/clients/Media2Client.h"
#include "onvif/clients/MediaClient.h"

// Text without a scheme, such as "/snap.jpg", counts as relative and throws. Empty text throws
// too, because an empty QUrl is not valid, so callers for whom a missing address is normal test
// for that first.
QUrl ParseSnapshotAddress(const QString& sAddress) {
    QUrl uri(sAddress.trimmed());
    if (!uri.isValid() || uri.isRelative()) throw Error(ErrorKind::InvalidArgument, "Invalid URI: " + sAddress);
    return uri;
}

Task<QUrl> IPCameraUtility::GetCameraSnapshotURL(std::shared_ptr<const NVTInfo> nvtInfo) {
    if (!nvtInfo) co_return {};
    const NVTType type = nvtInfo->mvtTye;
    try {
        switch (type) {
            case NVTType::ONVIF:
                if (const auto device = nvtInfo->onvifDevice) {
                    // Awaited inside the try, so that a malformed address from the device ends in
                    // the catch below and becomes an empty result.
                    co_return co_await device->GetSnapshotUri(nvtInfo->sUserName, nvtInfo->sPassword);
                }
                PCLUtility::AddLog("nvtInfo?.onvifDevice is null in GetCameraSnapshotURL()");
                break;
            case NVTType::MJPEG: co_return ParseSnapshotAddress(nvtInfo->sAddress);
            case NVTType::RTSP:
                if (!nvtInfo->sUriSnapshot.isEmpty()) co_return ParseSnapshotAddress(nvtInfo->sUriSnapshot);
                PCLUtility::AddLog("sUriSnapshot is null for " + nvtInfo->sAddress);
                break;
            case NVTType::QUARNEL: co_return ParseSnapshotAddress("http://" + nvtInfo->sAddress + "/mjpeg");
            default:
                PCLUtility::AddLog(
                    "Unsupported NVTType in GetCameraSnapshotURL() probably due to nvtInfo.mvtTye not initialized." +
                    ToString(type));
        }
    } catch (const std::exception& ex) {
        Utility::LogExceptionExclusive(ex, "Exception in GetCameraSnapshotURL(). NVTType: " + ToString(type),
                                       {ErrorKind::InvalidArgument});
    }
    co_return {};
}

// The kind comes first, so the same address under another kind counts as another source. Trimming
// keeps an edit of outer blanks from counting as a move. The separate snapshot address is added
// for RTSP alone, the one kind whose snapshots are read from it.
QString IPCameraUtility::PictureSourceOf(const NVTInfo& camera) {
    // An ONVIF camera's snapshot and stream addresses are asked of the device, whichever it reports.
    const bool bDevice = camera.mvtTye == NVTType::ONVIF && camera.onvifDevice;
    QStringList source{ToString(camera.mvtTye), (bDevice ? camera.onvifDevice->sAddress : camera.sAddress).trimmed()};
    if (camera.mvtTye == NVTType::RTSP) source << camera.sUriSnapshot.trimmed();
    return source.join('\n');
}

IPCameraUtility::PictureOrigin IPCameraUtility::PictureOriginOf(const NVTInfo& camera) {
    return {camera.gID, PictureSourceOf(camera)};
}

// Looks the camera up at the time of the call, so it belongs after the fetch, with an origin taken
// before it. A camera that is not in the list gives true.
Task<bool> IPCameraUtility::IsStillWhereAsync(PictureOrigin origin) {
    const auto listed = (co_await GetDeviceDictionary())->Find(origin.gID);
    co_return !listed || PictureSourceOf(*listed) == origin.sSource;
}

Task<QUrl> ONVIFDevice::GetSnapshotUri(QString sUserName, QString sPassword) const {
    if (!_sSnapshotUri.isEmpty()) co_return ParseSnapshotAddress(_sSnapshotUri);

    // The coroutine holds only a plain `this`; this reference keeps the device alive while the
    // request is under way, since members are used again afterwards. The device must therefore be
    // owned by a shared_ptr.
    const auto self = shared_from_this();
    const QString sURL =
        co_await IPSecurity::GetSnapshotURLAsync(self, sSingleViewProfileToken(), sUserName, sPassword);
    if (sURL.isEmpty()) {
        PCLUtility::AddLog("Null snapshot URL for " + sModel);
        co_return {};
    }
    co_return ParseSnapshotAddress(getCorrectedHTTPAddr(sURL, "GetSnapshotUri"));
}

// The token decides who is asked. One found among the Media 2 profiles goes to that service first,
// one known only as a Media profile goes straight to the Media service, and one known to neither
// ends here before any request.
Task<QString> IPSecurity::GetSnapshotURLAsync(std::shared_ptr<const ONVIFDevice> onvifD, QString sProfileToken,
                                              QString sUserName, QString sPassword, CancelToken cancel) {
    if (!onvifD) co_return {};
    const bool bMedia2 = onvifD->GetMediaProfile(sProfileToken).has_value();
    if (!bMedia2 && !onvifD->GetProfile(sProfileToken)) co_return {};

    const DeviceClock clock(co_await GetSystemUTCDateTimeOrCurrentDateTimeAsync(onvifD->sAddress));
    if (bMedia2 && !cancel.IsCancelled()) {
        // An exception or an empty answer does not end the search: control falls through to the
        // Media service.
        try {
            const auto client = MakeClient<onvif::Media2Client>(*onvifD, &ONVIFDevice::sMedia2ServiceXAddr, sUserName,
                                                                sPassword, clock.Now());
            const auto answer = co_await client.GetSnapshotUriAsync(sProfileToken);
            if (answer && !answer->Uri.isEmpty()) co_return QString(answer->Uri);
        } catch (const std::exception& ex) {
            Utility::LogMessageJsonExAsynch("Exception from GetSnapshotURLAsync():", ex);
        }
    }
    // Tested again because the cancellation may have come while the device time or the Media 2
    // answer was awaited.
    if (cancel.IsCancelled()) co_return {};
    co_return co_await GetSnapshotURIfromMediaService(onvifD, sProfileToken, sUserName, sPassword, clock.Now());
}

Task<QString> IPSecurity::GetSnapshotURIfromMediaService(std::shared_ptr<const ONVIFDevice> onvifD,
                                                         QString sProfileToken, QString sUserName, QString sPassword,
                                                         QDateTime dtONVIFDevicetime) {
    // Also stops the fallback for a token that exists only among the Media 2 profiles, which ends
    // as an empty text.
    if (!onvifD || !onvifD->GetProfile(sProfileToken)) co_return {};
    try {
        const auto client = MakeClient<onvif::MediaClient>(*onvifD, &ONVIFDevice::sMediaServiceXAddr, sUserName,
                                                           sPassword, dtONVIFDevicetime);
        if (const auto answer = co_await client.GetSnapshotUriAsync(sProfileToken)) co_return QString(answer->Uri);
    } catch (const std::exception& ex) {
        Utility::LogExceptionExclusive(
            ex,
            "Exception from GetSnapshotURLAsync(). onvifD?.aPofile?.Count: " + QString::number(onvifD->aPofile.size()),
            {ErrorKind::InvalidArgument});
    }
    co_return {};
}

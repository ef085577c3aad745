#include "pages/setup/edit/CameraForm.h"

#include <QRegularExpression>

#include "cameras/ONVIFDevice.h"
#include "cameras/streams/StreamingAddress.h"
#include "core/Masking.h"
#include "core/Strings.h"
#include "platform/Http.h"

namespace {

struct AddressHints {
    QString sPlaceHolder;
    QStringList examples;
};

AddressHints HintsFor(NVTType type) {
    switch (type) {
        case NVTType::ONVIF:
            return {"camera.example.com:8080",
                    {"camera.example.com", "camera.example.com:8080", "192.168.0.101", "192.168.0.101:8081"}};
        case NVTType::RTSP:
            return {"rtsp://home.example.org:8080/media.amp?videocodec=h264&resolution=640x480",
                    {"rtsp://home.example.org/media.amp", "rtsp://192.168.0.123/media.amp"}};
        case NVTType::MJPEG:
            return {
                "http://home.example.org:8080/axis-cgi/mjpg/video.cgi",
                {"http://home.example.org/axis-cgi/mjpg/video.cgi", "http://192.168.0.123/axis-cgi/mjpg/video.cgi"}};
        case NVTType::QUARNEL:
            return {"192.168.1.100:1080",
                    {"phone.example.com", "phone.example.com:1080", "192.168.0.101:1080", "192.168.1.101:8080"}};
        default: return {};
    }
}

/// Port 0 cannot be connected to; the address would only fail later, as the app's fault. A port out of range, or one
/// that is no number, makes the address invalid.
bool NamesHostAndPort(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() && url.port() != 0;
}

/// Whether the address names a host in the form that this kind of camera is reached by.
bool IsAbsoluteFor(NVTType type, const QString& sAddress) {
    const auto namesHost = NamesHostAndPort;
    switch (type) {
        case NVTType::ONVIF: {
            // Saving takes an address with a scheme or a path down to its host and port, as set-up does.
            const QUrl url("http://" + CameraForm::NormalizeAddress(sAddress), QUrl::StrictMode);
            return namesHost(url);
        }
        case NVTType::QUARNEL: {
            const QUrl url("http://" + sAddress.trimmed(), QUrl::StrictMode);
            return namesHost(url) && url.path().isEmpty();
        }
        case NVTType::RTSP: {
            const QUrl url(sAddress.trimmed());
            return namesHost(url) && url.scheme() == "rtsp";
        }
        case NVTType::MJPEG: {
            const QUrl url(sAddress.trimmed());
            return namesHost(url) && (url.scheme() == "http" || url.scheme() == "https");
        }
        default: return true;
    }
}

constexpr int kPortMax = 65535;
constexpr auto kSnapshotExample = "http://home.example.org/snapshot.jpg";

}  // namespace

void CameraForm::SetTransport(TransportProtocol transport) {
    if (Set(_transport, transport)) emit transportChanged();
}

QString CameraForm::AddressPlaceHolder() const {
    return HintsFor(nvtType).sPlaceHolder;
}

void CameraForm::PopulateDeviceData(const NVTInfo& camera) {
    sName = camera.sName;
    sAddress = camera.sAddress;
    sUserName = camera.sUserName;
    sPassword = camera.sPassword;
    SetTransport(IPCameraUtility::ConvertONVIFTTransportProtocolToDorvant(camera.transportProtocol));
    sSnapshotURL = camera.sUriSnapshot;
    sUriAudioOutput = camera.sUriAudioOutput;
    bONVIF_RTSP_OverwritePort = camera.iONVIF_RTSP_OverwritePort >= 0;
    if (bONVIF_RTSP_OverwritePort) iONVIF_RTSP_OverwritePort = camera.iONVIF_RTSP_OverwritePort;
    // Kept with the device, of whatever kind it is, so that Save writes back what was shown.
    if (camera.onvifDevice) bSlowONVIFRequests = camera.onvifDevice->bSlowONVIFRequests;
    emit changed();
}

void CameraForm::WriteTo(NVTInfo& camera) const {
    camera.bONVIFInfoPending = false;
    camera.sName = sName;
    camera.sAddress = sAddress;
    camera.sUserName = sUserName;
    camera.sPassword = sPassword;
    camera.transportProtocol = IPCameraUtility::ConvertDorvantTransportProtocolToONVIF(_transport);
    if (IsONVIF()) camera.iONVIF_RTSP_OverwritePort = bONVIF_RTSP_OverwritePort ? iONVIF_RTSP_OverwritePort : -1;
    // Talk-back goes to the record's address whatever the kind, so every kind that offers the entry keeps it.
    if (IsONVIF() || IsRTSP() || nvtType == NVTType::MJPEG) camera.sUriAudioOutput = sUriAudioOutput;
    if (IsQuarnel()) camera.sUriAudioOutput = "http://" + sAddress + "/talk";
    if (IsRTSP()) camera.sUriSnapshot = sSnapshotURL;
}

QString CameraForm::SaveRefusal() const {
    if (sName.trimmed().isEmpty()) return XRUtils::GetString("please_enter_a_name_for_the_camera_");
    return AddressRefusal();
}

QString CameraForm::AddressRefusal() const {
    if (sAddress.trimmed().isEmpty()) return XRUtils::GetString("please_enter_the_address_of_the_camera_");
    if (!IsAbsoluteFor(nvtType, sAddress)) {
        return XRUtils::GetString("the_address_is_not_valid_it_should_look_like_this_") + '\n' +
               HintsFor(nvtType).examples.value(0);
    }
    // A port out of range would be stored as having none.
    if (IsONVIF() && bONVIF_RTSP_OverwritePort &&
        (iONVIF_RTSP_OverwritePort < 1 || iONVIF_RTSP_OverwritePort > kPortMax))
        return XRUtils::GetString("the_rtsp_port_must_be_a_number_from_1_to_65535_");
    // The tile would ask it at every refresh. Snapshots are fetched over HTTP, so another scheme never gives one.
    const QUrl snapshot(sSnapshotURL.trimmed());
    if (IsRTSP() && !sSnapshotURL.trimmed().isEmpty() &&
        !(NamesHostAndPort(snapshot) && Http::IsWebAddress(snapshot))) {
        return XRUtils::GetString("the_snapshot_address_is_not_valid_it_should_look_like_this_") + '\n' +
               kSnapshotExample;
    }
    return {};
}

void CameraForm::ShortenPhoneAddress() {
    if (!IsQuarnel()) return;
    const QUrl uri(sAddress.trimmed());
    if (!uri.isValid() || uri.host().isEmpty()) return;
    sAddress = uri.adjusted(QUrl::RemoveUserInfo).authority();
    emit changed();
}

CancelToken CameraForm::BeginRun(const QString& sStatus) {
    std::exchange(_bCancel, {}).Cancel();
    SetStatus(sStatus);
    Set(_bValidating, true);
    return _bCancel;
}

void CameraForm::EndRun(const CancelToken& run) {
    if (!run.IsCancelled()) Set(_bValidating, false);
}

void CameraForm::CancelRun() {
    _bCancel.Cancel();
    Set(_bValidating, false);
}

void CameraForm::SetStatus(const QString& sStatus) {
    Set(_sStatus, PCLUtility::MaskSecrets(sStatus));
}

QString CameraForm::NormalizeAddress(const QString& sAddress) {
    static const QRegularExpression scheme("^[^/]*//");
    return sAddress.trimmed().remove(scheme).section('/', 0, 0).trimmed();
}

QStringList CameraForm::TransportProtocols() const {
    return {ToString(TransportProtocol::HTTP), ToString(TransportProtocol::TCP), ToString(TransportProtocol::UDP)};
}

void CameraForm::SetOverwritePortText(const QString& sText) {
    bool bNumber = false;
    const int iPort = sText.toInt(&bNumber);
    // Text that is no number names no port, which saving refuses, rather than leaving the one typed before it.
    Set(iONVIF_RTSP_OverwritePort, bNumber ? iPort : 0);
}

QString CameraForm::AddressExample() const {
    return (QStringList{"Example:"} + HintsFor(nvtType).examples).join('\n');
}

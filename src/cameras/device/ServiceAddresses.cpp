// The members of `ONVIFDevice` that turn the addresses a device reports into addresses that can be used.

#include "cameras/NVTUtility.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/device/ReportedUrl.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "onvif/schema/Namespaces.h"
#include "platform/Error.h"

namespace {

/// A capability entry counts even when it has no address; only without one is the service list asked.
template <typename Entry>
QString ReportedAddress(const ONVIFDevice& d, onvif::Nullable<Entry> onvif::Capabilities::* entry,
                        const QString& sServiceNamespace) {
    if (d.capabilities && *d.capabilities.*entry) return (*d.capabilities.*entry)->XAddr;
    return d.GetServiceAddress(sServiceNamespace);
}

}  // namespace

QString ONVIFDevice::sMediaServiceXAddrOriginal() const {
    return ReportedAddress(*this, &onvif::Capabilities::Media, onvif::ns::trt);
}

QString ONVIFDevice::sDeviceXAddr() const {
    return CorrecPortAndWAN(ReportedAddress(*this, &onvif::Capabilities::Device, onvif::ns::tds));
}

QString ONVIFDevice::sMediaServiceXAddr() const {
    return CorrecPortAndWAN(sMediaServiceXAddrOriginal());
}

QString ONVIFDevice::sMedia2ServiceXAddr() const {
    return CorrecPortAndWAN(GetServiceAddress(onvif::ns::tr2));
}

QString ONVIFDevice::sPTZServiceXAddr() const {
    return CorrecPortAndWAN(ReportedAddress(*this, &onvif::Capabilities::PTZ, onvif::ns::tptz));
}

QString ONVIFDevice::sImagingServiceXAddr() const {
    return CorrecPortAndWAN(ReportedAddress(*this, &onvif::Capabilities::Imaging, onvif::ns::timg));
}

QString ONVIFDevice::sAccessControlServiceXAddr() const {
    return CorrecPortAndWAN(GetServiceAddress(onvif::ns::tac));
}

QString ONVIFDevice::sDoorControlServiceXAddr() const {
    return CorrecPortAndWAN(GetServiceAddress(onvif::ns::tdc));
}

QString ONVIFDevice::sRecordingServiceXAddr() const {
    return CorrecPortAndWAN(GetServiceAddress(onvif::ns::trc));
}

QString ONVIFDevice::sSearchServiceXAddr() const {
    return CorrecPortAndWAN(GetServiceAddress(onvif::ns::tse));
}

QString ONVIFDevice::GetServiceAddress(const QString& sServiceNamespace) const {
    for (const auto& service : services) {
        if (!service.Namespace.isNull() && service.Namespace.trimmed().toLower() == sServiceNamespace) {
            return service.XAddr;
        }
    }
    return {};
}

QString ONVIFDevice::CorrecPortAndWAN(const QString& sServiceURL) const {
    constexpr QLatin1String kSecure("https://");
    const bool bSecure = sServiceURL.startsWith(kSecure, Qt::CaseInsensitive);
    const auto sPlain = bSecure ? QString("http://" + sServiceURL.mid(kSecure.size())) : sServiceURL;
    return NVTUtility::GetCorrectedONVIFHTTPUrl(sAddress, CheckPortOverwriting(sPlain));
}

QString ONVIFDevice::CheckPortOverwriting(const QString& sXAdress) const {
    return bONVIFPortOverride ? NVTUtility::OverridePort(sAddress, sXAdress) : sXAdress;
}

QString ONVIFDevice::getCorrectedHTTPAddr(const QString& sSourceURL, const QString& sCallerName) const {
    if (sSourceURL.isEmpty()) {
        Utility::LogMessageJsonAsync("sSourceURL is null or empty in calling getCorrectedHTTPAddr() from: " +
                                     sCallerName);
        return sSourceURL;
    }
    try {
        const auto sMedia = sMediaServiceXAddrOriginal();
        if (sMedia.isNull()) {
            Utility::LogMessageJsonAsync(
                "Exception: both capabilities and media services have null for the media service Xaddr");
            // Without the web server's port, a port that the camera forwards cannot be told from one that it does not.
            throw Error(ErrorKind::NotFound, "The device has told no address of its media service.");
        }
        // Only the port of the device's web server is known to be forwarded.
        const ReportedUrl url(sSourceURL, sAddress);
        const int iWebPort = ReportedUrl::PortOf(sMedia.trimmed());
        const bool bOnWebPort = iWebPort != ReportedUrl::kNoPort && url.Port() == iWebPort;
        return bOnWebPort ? url.WithCameraHostAndPort() : url.WithCameraHost();
    } catch (const std::exception& ex) {
        PCLUtility::AddLog(MessageOf(ex) + " sSourceURL:" + sSourceURL);
        // A malformed address is the device's doing and only logged.
        if (KindOf(ex) != ErrorKind::InvalidData) {
            Utility::LogMessageJsonExAsynch("Exception in getCorrectedHTTPAddr():", ex);
        }
        return sSourceURL;
    }
}

QString ONVIFDevice::GetCorrectedStreamingUrl(const QString& sStreamingURL, const QString& sTransportProtocol) const {
    const auto sStream = QString(sStreamingURL).remove('\n');
    if (sStream.isEmpty()) {
        Utility::LogMessageJsonAsync("sAddress in GetCorrectedStreamingUrl() is null or empty.");
        return {};
    }
    try {
        const ReportedUrl url(sStream.contains("://") ? sStream : QString("http://" + sStream), sAddress);
        int iWebPort = ReportedUrl::PortOf(sMediaServiceXAddrOriginal().trimmed());
        if (iWebPort == ReportedUrl::kNoPort) iWebPort = ReportedUrl::kHTTPPort;
        // A tunnel through the device's web server goes where that server is reached.
        const bool bOnWebPort = sTransportProtocol == "HTTP" && url.Port() == iWebPort;
        return bOnWebPort ? url.WithCameraHostAndPort() : url.WithCameraHost();
    } catch (const std::exception& ex) {
        PCLUtility::AddLog("Possibly wrong sStreamingURL: " + sStream);
        PCLUtility::AddLogEx(ex);
        return {};
    }
}

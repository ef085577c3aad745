/*
 * Builds, rewrites and checks device addresses around the camera's "host[:port]" text. The check
 * runs on the very address that `GetDeviceServiceUrl` builds, so both agree on what will be
 * contacted. An address that cannot be corrected is logged and handed back, and a bad camera
 * address comes back as a text.
 */
#include "cameras/NVTUtility.h"

#include <QRegularExpression>
#include <QUrl>

#include "cameras/device/ReportedUrl.h"
#include "core/Log.h"
#include "platform/Error.h"

namespace NVTUtility {

QString GetCorrectedONVIFHTTPUrl(const QString& sONVIFAddressBase, const QString& sURLSource) {
    if (sONVIFAddressBase.isEmpty() || sURLSource.isEmpty()) return sURLSource;

    // Some cameras append their port to a host that already has one.
    static const QRegularExpression kDoubledPort(R"(^([^/]*//[^/]*:\d+):\d+(?=/))");
    // Turns `//host:8080:80/x` into `//host:8080/x`; the slash after the second port is required
    // for a match.
    const auto sSource = QString(sURLSource).remove('\n').replace(kDoubledPort, R"(\1)");
    try {
        return ReportedUrl(sSource, sONVIFAddressBase).WithCameraAuthority();
    } catch (const std::exception& ex) {
        PCLUtility::AddLog("UriFormatException in GetCorrectedONVIFUrl(). sAddressBase:" + sONVIFAddressBase +
                           " sURLSource: " + sSource + NL + MessageOf(ex));
        // Gives the text as it was received, without the clean-up above.
        return sURLSource;
    }
}

QString OverridePort(const QString& sONVIFAddressBase, QString sURL) {
    static const QRegularExpression kPort(R"(^[^/]*//[^/?#]*:(\d+)(?=[/?#]|\s*$))");
    if (const auto match = kPort.match(sURL); match.hasMatch()) {
        // The scheme is added so that `QUrl` parses the text as host and port and not as a scheme
        // or path.
        const int iPort = QUrl("http://" + sONVIFAddressBase).port(ReportedUrl::kHTTPPort);
        sURL.replace(match.capturedStart(1), match.capturedLength(1), QString::number(iPort));
    }
    return sURL;
}

QString GetDeviceServiceUrl(const QString& sONVIFAddressBase) {
    return "http://" + sONVIFAddressBase + "/onvif/device_service";
}

QString DeviceServiceAddressError(const QString& sONVIFAddressBase) {
    const QUrl service(GetDeviceServiceUrl(sONVIFAddressBase), QUrl::StrictMode);
    // Keeps the reason and drops the details that `QUrl` appends after a semicolon.
    if (!service.isValid()) return service.errorString().section(';', 0, 0);
    if (service.host().isEmpty()) return "The host is missing.";
    // A valid address to QUrl, at which nothing can be reached: refused as a port beyond the range is.
    if (service.port() == 0) return "Invalid port or port number out of range";
    return {};
}

}  // namespace NVTUtility

#include "cameras/device/ReportedUrl.h"

#include "platform/Error.h"

namespace {

int DefaultPort(const QUrl& url) {
    constexpr int kHTTPSPort = 443;
    if (url.scheme() == "http") return ReportedUrl::kHTTPPort;
    return url.scheme() == "https" ? kHTTPSPort : ReportedUrl::kNoPort;
}

}  // namespace

ReportedUrl::ReportedUrl(const QString& sUrl, const QString& sCameraAddress)
    : _url(sUrl.trimmed()), _camera("http://" + sCameraAddress.trimmed()) {
    if (!_url.isValid() || _url.isRelative() || !sUrl.contains("://")) {
        throw Error(ErrorKind::InvalidData, "Invalid URI: the reported address cannot be read.");
    }
    if (!_camera.isValid() || _camera.host().isEmpty()) {
        throw Error(ErrorKind::InvalidData, "Invalid URI: the camera's address cannot be read.");
    }
}

int ReportedUrl::PortOf(const QUrl& url) {
    return url.isValid() ? url.port(DefaultPort(url)) : kNoPort;
}

QString ReportedUrl::WithCameraHost() const {
    return Rebuild(Port());
}

QString ReportedUrl::WithCameraHostAndPort() const {
    return Rebuild(PortOf(_camera));
}

QString ReportedUrl::WithCameraAuthority() const {
    return Rebuild(PortOf(_camera) == kHTTPPort ? kNoPort : PortOf(_camera));
}

QString ReportedUrl::Rebuild(int iPort) const {
    QUrl url = _url;
    url.setHost(_camera.host());
    url.setPort(iPort == DefaultPort(url) ? kNoPort : iPort);
    return url.toString(QUrl::FullyEncoded);
}

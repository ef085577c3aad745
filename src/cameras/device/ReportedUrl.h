#pragma once

#include <QUrl>

/// An address as a device reported it. Its host may be empty, or valid only inside the device's own network.
class ReportedUrl {
public:
    static constexpr int kHTTPPort = 80;
    static constexpr int kNoPort = -1;

    /// `sCameraAddress` is the host, and perhaps port, under which the user reaches the device. Throws when either
    /// cannot be read.
    ReportedUrl(const QString& sUrl, const QString& sCameraAddress);

    /// The port that an address names, else that of its scheme if it is HTTP or HTTPS, else `kNoPort`.
    static int PortOf(const QUrl& url);
    int Port() const { return PortOf(_url); }

    QString WithCameraHost() const;
    QString WithCameraHostAndPort() const;
    /// The same, except that a camera address on port 80 leaves the port to the address's scheme.
    QString WithCameraAuthority() const;

private:
    QString Rebuild(int iPort) const;

    QUrl _url;
    QUrl _camera;
};

#include "cameras/discovery/DiscoveredDevice.h"

#include <QUrl>

#include "core/Log.h"
#include "core/Network.h"

bool DiscoveredDevice::bIsQuarnel() const {
    if (sHardware.isEmpty() || sName.isEmpty()) return false;
    return sHardware.contains("Quarnel") || sName.contains("Quarnel");
}

QString DiscoveredDevice::sPrivateAuthority() const {
    QUrl uri;
    for (const QString& sAddress : asAddresses) {
        uri = QUrl(bIsQuarnel() ? "http://" + sAddress + "/mjpeg" : sAddress);
        if (!uri.isValid() || uri.isRelative() || uri.host().isEmpty()) {
            PCLUtility::AddLog("A discovered device has an invalid address: " + sAddress);
            return {};
        }
        if (PCLUtility::IsIPPrivate(uri.host())) break;
    }
    if (uri.isEmpty()) return {};

    if (uri.port() == (uri.scheme() == "https" ? 443 : 80)) uri.setPort(-1);
    uri.setUserInfo({});
    return uri.authority();
}

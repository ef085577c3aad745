#pragma once

#include <memory>

#include "cameras/NVTInfo.h"
#include "cameras/ONVIFDevice.h"
#include "platform/Error.h"

/// The device model, for an operation that cannot do without. Throws when there is none.
inline std::shared_ptr<ONVIFDevice> RequireDevice(std::shared_ptr<ONVIFDevice> od) {
    if (!od) throw Error(ErrorKind::InvalidArgument, "The camera has not been set up as an ONVIF device.");
    return od;
}

inline std::shared_ptr<ONVIFDevice> RequireDevice(const std::shared_ptr<NVTInfo>& ni) {
    return RequireDevice(ni ? ni->onvifDevice : nullptr);
}

/// One of the device model's service addresses, such as `&ONVIFDevice::sMediaServiceXAddr`.
using ServiceAddress = QString (ONVIFDevice::*)() const;

/// A client of one of the device's services, which settles a refusal at the device's own device or Media service.
template <typename Client>
Client MakeClient(const ONVIFDevice& od, ServiceAddress address, const QString& sUserName, const QString& sPassword,
                  const QDateTime& dtONVIFDevicetime) {
    Client client((od.*address)(), sUserName, sPassword, dtONVIFDevicetime);
    client.SetDeviceServiceAddress(od.sDeviceXAddr());
    client.SetMediaServiceAddress(od.sMediaServiceXAddr());
    return client;
}

/// A client of one of the camera's services, with the camera's credentials. Throws without a device model.
template <typename Client>
Client MakeClient(const std::shared_ptr<NVTInfo>& ni, ServiceAddress address, const QDateTime& dtONVIFDevicetime) {
    return MakeClient<Client>(*RequireDevice(ni), address, ni->sUserName, ni->sPassword, dtONVIFDevicetime);
}

/*
 * Derives what a camera record reports about itself from its stored fields. The pan, tilt and zoom
 * answers rest on the first PTZ configuration of the device model alone, so they are false while
 * there is no model or it lists none.
 */
#include "cameras/NVTInfo.h"

#include "cameras/ONVIFDevice.h"

namespace {

// The pointer leads into the device's own vector, so use it at once and do not keep it across a
// change of that list.
const onvif::PTZConfiguration* FirstPTZConfiguration(const std::shared_ptr<ONVIFDevice>& device) {
    return device && !device->aPTZConfiguration.empty() ? &device->aPTZConfiguration.front() : nullptr;
}

}  // namespace

// The other members keep their defaults, among them a newly created `gID`; code that restores a
// known camera has to set the key afterwards.
NVTInfo::NVTInfo(QString Name, QString Make, QString Model, QString Address, QString UserName, QString Password)
    : sName(std::move(Name)),
      sMake(std::move(Make)),
      sModel(std::move(Model)),
      sAddress(std::move(Address)),
      sUserName(std::move(UserName)),
      sPassword(std::move(Password)) {}

QString NVTInfo::sTransportProtocolM2() const {
    switch (transportProtocol) {
        case onvif::TransportProtocol::UDP: return "RtspUnicast";
        case onvif::TransportProtocol::TCP:
        case onvif::TransportProtocol::RTSP: return "RTSP";
        case onvif::TransportProtocol::HTTP: return "RtspOverHttp";
    }
    return "impossible";
}

QString NVTInfo::sVideoEncoding() const {
    // The `::` is needed because the member `ToString` hides the free functions of that name.
    return _sVideoEncoding.isEmpty() ? ::ToString(videoEncoding) : _sVideoEncoding;
}

bool NVTInfo::IsPTCapable() const {
    const auto* configuration = FirstPTZConfiguration(onvifDevice);
    return configuration && configuration->PanTiltLimits;
}

bool NVTInfo::IsZoomCapable() const {
    const auto* configuration = FirstPTZConfiguration(onvifDevice);
    return configuration && configuration->ZoomLimits;
}

#include "pages/home/tiles/DeviceItem.h"

#include "cameras/NVTInfo.h"
#include "cameras/ONVIFDevice.h"
#include "core/Reports.h"

namespace {

QString ONVIFAbilities(const NVTInfo& camera) {
    if (camera.bONVIFInfoPending) return {};
    const auto& device = camera.onvifDevice;
    const bool bAudio = device && device->profileSingleView && device->profileSingleView->AudioEncoderConfiguration;
    return QString(camera.IsPTCapable() ? " PT" : "") + (camera.IsZoomCapable() ? "Z" : "") + (bAudio ? " A" : "");
}

QString TypeText(const NVTInfo& camera) {
    switch (camera.mvtTye) {
        case NVTType::LEGACY:
        case NVTType::RTSP: return "Generic RTSP";
        case NVTType::ONVIF: return "ONVIF" + ONVIFAbilities(camera);
        case NVTType::MJPEG: return "Generic MJPEG";
        case NVTType::QUARNEL: return "Quarnel";
    }
    Utility::LogMessageJsonAsync("Unhandled NVTType: " + ToString(camera.mvtTye));
    return {};
}

}  // namespace

DeviceItem::DeviceItem(std::shared_ptr<NVTInfo> camera, bool bShowCaption)
    : ni(std::move(camera)), _bShowCaption(bShowCaption) {
    if (ni) _sType = TypeText(*ni);
    if (IsPending()) _sStatus = "Pending ONVIF setup";
}

bool DeviceItem::IsPending() const {
    return ni && ni->mvtTye == NVTType::ONVIF && ni->bONVIFInfoPending;
}

bool DeviceItem::bAccessControl() const {
    return ni && ni->onvifDevice && ni->onvifDevice->bSupportAccessControl();
}

QString DeviceItem::sName() const {
    return ni ? ni->sName : "Add Device";
}

QString DeviceItem::sGID() const {
    return ni ? ni->sID() : "Unknown";
}

DeviceItem::Dot DeviceItem::brushStatus() const {
    if (ni && !ni->bActive) return Dot::Gray;
    return _bReachable ? Dot::Green : Dot::Red;
}

void DeviceItem::SetActive(bool bActive) {
    ni->bActive = bActive;
    _bReachable = true;
    emit changed();
}

void DeviceItem::SetPicture(const QImage& bmp) {
    _bmp = bmp;
    emit bmpChanged();
}

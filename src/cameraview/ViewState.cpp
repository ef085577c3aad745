#include "cameraview/ViewState.h"

#include "cameras/CameraList.h"
#include "cameraview/IUserConrolDeviceView.h"
#include "core/Reports.h"
#include "playback/VideoSurface.h"
#include "streaming/rtsp/RTSPDecoder.h"

namespace {

Task<> SaveCameraAsync(std::shared_ptr<NVTInfo> camera) {
    const PendingWork pending;
    const auto dictDevice = co_await IPCameraUtility::GetDeviceDictionary();
    if (!dictDevice->Contains(camera->gID)) co_return;  // deleted meanwhile
    dictDevice->Set(camera);
    co_await IPCameraUtility::SaveDictDeviceAsync(dictDevice);
}

}  // namespace

ViewState::ViewState()
    : controlLayer(std::make_shared<ControlLayer>()),
      ucMediaFileToastNotification(std::make_shared<UserControlMediaFileToastNotification>()) {}

void ViewState::SetStreamInfo(std::shared_ptr<StreamInfo> si) {
    _si = std::move(si);
    const auto camera = ni();
    _sDeviceName = camera ? camera->sName : QString();
    _bHasCamera = camera != nullptr;
    _bInactive = camera && !camera->bActive;
    _bONVIF = camera && camera->mvtTye == NVTType::ONVIF;
    _bIsQuarnel = camera && camera->mvtTye == NVTType::QUARNEL;
    _bShowStatus = true;
    img = std::make_shared<VideoCanvas>();
    ClearVerdict();
    SetTip({});
    emit cameraChanged();
    emit changed();
}

void ViewState::ShowOn(VideoSurface* surface) const {
    if (surface) surface->SetCanvas(img);
}

std::shared_ptr<RTSPDecoder> ViewState::rtspDecoder() const {
    return std::dynamic_pointer_cast<RTSPDecoder>(decoder);
}

void ViewState::SaveStreamInfo() const {
    if (const auto host = iucdvParent.lock()) host->SaveStreamInfo(_si, iRow, iColumn);
}

void ViewState::Save_niCurrent() const {
    if (ni()) Detach(SaveCameraAsync(ni()), "Exception from Save_niCurrent():");
}

void ViewState::SetTip(const QString& sTip) {
    _bLastingTip = false;
    if (std::exchange(_sTip, sTip) != sTip) emit tipChanged();
}

void ViewState::SetLastingTip(const QString& sTip) {
    SetTip(sTip);
    _bLastingTip = !sTip.isEmpty();
}

void ViewState::ShowDecoderStatus(const QString& sStatus) {
    _sDecoderStatus = sStatus;
    if (_bHoldingStatus || (sStatus.isEmpty() && _bLastingTip)) return;
    SetTip(sStatus);
}

void ViewState::ShowVerdict() {
    _bVerdict = true;
    if (!std::exchange(_bHoldingStatus, false) || _sDecoderStatus.isEmpty()) return;
    SetTip(_sDecoderStatus);
}

void ViewState::SetIsDecoding(bool bDecoding) {
    Set(_bIsDecoding, bDecoding);
    // The buttons would hide the status of a small cell.
    controlLayer->SetWaiting(bDecoding && !_bMultiView);
}

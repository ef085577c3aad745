/*
 * Keeps one camera view, the record of the camera it shows and the page's commands in step. A
 * derived page calls `Begin` on arrival and `InitializeUserControlView` for a camera, which
 * replaces the current record, starts the view and refreshes the digital PTZ flags. Changes to a
 * record, from the view or from a command, go into the device dictionary and are saved.
 */
#include "pages/single/SingleCameraPage.h"

#include "cameras/CameraList.h"
#include "cameras/ONVIFDevice.h"
#include "controls/Commands.h"
#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Shell.h"
#include "core/Text.h"
#include "streaming/VideoDecoder.h"

namespace {

constexpr auto kFullScreenDelay = 1500ms;

// Takes the record by value and uses nothing of the page, so a save can finish after the page has
// moved on to another camera.
Task<> Save_niCurrent(std::shared_ptr<NVTInfo> ni) {
    const auto dictDevice = co_await IPCameraUtility::GetDeviceDictionary();
    dictDevice->Set(ni);
    co_await IPCameraUtility::SaveDictDeviceAsync(dictDevice);
}

}  // namespace

SingleCameraPage::SingleCameraPage() : ViewingPage(Settings::sInitialFullScreenSingleViewKey, Cursor::Stays) {}

void SingleCameraPage::Begin() {
    PCLUtility::StartLogging();
    BeginViewing();
    Detach(WatchDog(), "Exception from WatchDog():");
}

Task<> SingleCameraPage::WatchDog() {
    const auto self = shared_from_this();
    // `Delay` gives false when the page is left first, and full screen is then not restored.
    if (co_await Delay(kFullScreenDelay, Left())) RestoreFullScreen();
}

void SingleCameraPage::ShowArrivalFailure(const std::exception& ex) {
    // Running out of memory is only logged, since building a message would need memory again.
    if (dynamic_cast<const std::bad_alloc*>(&ex)) return PCLUtility::AddLogEx(ex);
    Utility::ShowMessageAsync("Sorry, an error occurred. Please report this if it keeps happening. error:" +
                              MessageOf(ex));
    Utility::LogMessageJsonExAsynch("Exception in OnNavigatedTo(). ", ex);
}

void SingleCameraPage::InitializeUserControlView(std::shared_ptr<NVTInfo> ni) {
    if (!IsCurrent()) return;  // nobody would unload the view again
    _niCurrent = ni;
    const auto device = ni->onvifDevice;
    // Without an ONVIF device the token stays empty, and the override below is not offered.
    const QString sProfileToken = device ? device->sSingleViewProfileToken() : QString();
    _ucdv->Initialize(std::static_pointer_cast<SingleCameraPage>(shared_from_this()),
                      std::make_shared<StreamInfo>(StreamInfo{ni, sProfileToken, ni->bIsMuted, ni->stretch}), false);

    _bDigitalPTZOverrideAvailable = ni->mvtTye == NVTType::ONVIF && device && device->bIsPTZ(sProfileToken);
    _bDigitalPTZ = ni->bForcedDigitalPTZ;
    emit changed();
}

// The position is ignored, because this page has a single view.
void SingleCameraPage::SaveStreamInfo(std::shared_ptr<StreamInfo> si, int, int) {
    if (!si || !si->ni) return;
    // Until the view has changed over, it still reports the camera before.
    if (_niCurrent && _niCurrent->gID == si->ni->gID) _niCurrent = si->ni;
    // Saved even when the report is about the camera before, so that a late change to it is not
    // lost.
    RunCommand(Save_niCurrent(si->ni), "Exception from SaveStreamInfo():");
}

void SingleCameraPage::abbVideoInformation_Click() {
    _ucdv->SetShowVideoInfo(!bShowVideoInfo());
    emit changed();
}

void SingleCameraPage::abtbDigitalPTZ_Click() {
    if (!_niCurrent) return;
    Set(_bDigitalPTZ, !_bDigitalPTZ);
    // The record must change before the save starts, because the save writes this same object.
    _niCurrent->bForcedDigitalPTZ = _bDigitalPTZ;
    RunCommand(Save_niCurrent(_niCurrent), "Exception from abtbDigitalPTZ_Click():");
    _ucdv->SetPTZModeDisplay();
}

void SingleCameraPage::abbEmailLog_Click() {
    const auto showLog = [this] {
        const auto decoder = _ucdv->decoder();
        // Comes before the logs are read, so that whatever it adds is part of the text.
        if (decoder) decoder->LogSummary();
        const QString sText = "Device type: " + (_niCurrent ? ToString(_niCurrent->mvtTye) : QString()) + ' ' + NL +
                              JoinLogs(PCLUtility::GetLog(), decoder ? decoder->debugLogger->GetLog() : QString());
        Detach(Utility::CopyToClipboard(sText));
        ucTextForEmail()->Show(sText);
    };
    RunCommand(showLog, "Exception from abbEmailLog_Click():");
}

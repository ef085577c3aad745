#include "cameraview/ptz/Lens.h"

#include "cameras/device/Clients.h"
#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/Network.h"
#include "onvif/clients/ImagingPortClient.h"

namespace {

const QString kTechwinFocus = "/stw-cgi/image.cgi?msubmenu=focus&action=control&";
const QString kTechwinContinuousFocus = "/stw-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Focus=";
constexpr int kMostSteps = 100;  // the speed range comes from the camera

}  // namespace

Lens::Lens(std::shared_ptr<NVTInfo> ni, const QString& sProfileToken, ONVIFDeviceTime time)
    : _ni(std::move(ni)), _time(std::move(time)) {
    const auto& device = *_ni->onvifDevice;
    if (const auto vsc = device.GetVideoSourceConfiguration(sProfileToken)) _sVideoSourceToken = vsc->SourceToken;

    const auto sManufacturer = device.sModel.isNull() ? "unknown" : device.sMake.toLower();
    _bTechwin =
        sManufacturer.contains("samsung") || sManufacturer.contains("techwin") || sManufacturer.contains("hanwha");
    _bTechwinVarFocus =
        _bTechwin && (device.sModel.contains("06") || device.sModel.contains("08") || device.sModel.contains("09"));
    _bVisionhitech = !_bTechwin && sManufacturer.contains("visionhitech");
}

Task<bool> Lens::InitializeAsync() {
    const auto self = shared_from_this();
    if (_sVideoSourceToken && !_ni->onvifDevice->sImagingServiceXAddr().isEmpty()) {
        auto client = co_await ClientAsync();
        _mo2 = co_await client.GetMoveOptionsAsync(*_sVideoSourceToken);
    }
    // These cameras ignore focus commands until they are switched on.
    if (_bTechwin)
        co_await GetAsync(DeviceAddress("http") +
                          "/stw-cgi/system.cgi?msubmenu=onviffeature&action=set&FocusControl=true");
    co_return _mo2 && (_mo2->Continuous || _mo2->Relative);
}

Task<> Lens::MoveAsync(bool bFar) {
    if (!_mo2) co_return;
    const auto self = shared_from_this();
    const PendingWork pending;
    const auto turn = co_await _order.LockAsync();
    PCLUtility::AddLog("focusMove.");

    if (const auto& continuous = _mo2->Continuous; continuous && continuous->Speed) {
        co_await FocusMove(0.5f * (bFar ? continuous->Speed->Max : continuous->Speed->Min));
    } else if (const auto& relative = _mo2->Relative; relative && relative->Distance) {
        onvif::FocusMove move;
        auto& step = move.Relative.emplace();
        step.Distance = (relative->Distance->Max - relative->Distance->Min) / (bFar ? 10.0f : -10.0f);
        if (const auto& speed = relative->Speed; speed && speed->Max != speed->Min)
            step.Speed = 0.5f * (speed->Max - speed->Min);
        co_await SendMoveAsync(move);
    }
}

Task<> Lens::FocusMove(float fSpeed) {
    const bool bFar = fSpeed > 0;
    if (_bTechwinVarFocus || _bVisionhitech) {
        // These move a little for each request.
        const auto sStep = _bTechwinVarFocus ? DeviceAddress("http") + kTechwinFocus + (bFar ? "Focus=10" : "Focus=-10")
                                             : DeviceAddress("https") +
                                                   (bFar ? "/ptz?cmd=focusfar&speed=2" : "/ptz?cmd=focusnear&speed=2");
        for (int i = 0; i < kMostSteps && static_cast<float>(i) < 10 * std::abs(fSpeed); ++i) co_await GetAsync(sStep);
    } else if (_bTechwin) {
        co_await GetAsync(DeviceAddress("http") + kTechwinContinuousFocus + (bFar ? "Far" : "Near"));
    } else {
        onvif::FocusMove move;
        move.Continuous.emplace().Speed = fSpeed;
        co_await SendMoveAsync(move);
    }
}

Task<> Lens::SendMoveAsync(onvif::FocusMove move) {
    if (!_sVideoSourceToken) co_return;
    auto client = co_await ClientAsync();
    co_await client.MoveAsync(*_sVideoSourceToken, move);
}

Task<> Lens::StopMove() {
    const auto self = shared_from_this();
    const PendingWork pending;
    const auto turn = co_await _order.LockAsync();
    PCLUtility::AddLog("stopMove.");

    if (_bTechwin && !_bTechwinVarFocus) co_await GetAsync(DeviceAddress("http") + kTechwinContinuousFocus + "Stop");
    if (_bVisionhitech) co_await GetAsync(DeviceAddress("https") + "/ptz?cmd=stop");
    if (!_sVideoSourceToken)
        co_return Utility::ShowMessageAsync("Unable to find the video source configuration for this focus task.");
    if (_ni->onvifDevice->sImagingServiceXAddr().isEmpty()) co_return;
    auto client = co_await ClientAsync();
    co_await client.StopAsync(*_sVideoSourceToken);
}

Task<> Lens::SimpleFocusAsync() {
    const auto self = shared_from_this();
    PCLUtility::AddLog("Simple focus response:" +
                       co_await GetAsync("http://" + _ni->sAddress + kTechwinFocus + "Mode=Reset"));
}

Task<> Lens::ResetFocusAsync() {
    const auto self = shared_from_this();
    if (_bTechwin) {
        PCLUtility::AddLog("Simple focus response:" +
                           co_await GetAsync("http://" + _ni->sAddress + kTechwinFocus + "Mode=SimpleFocus"));
    }
    if (!_sVideoSourceToken || _ni->onvifDevice->sImagingServiceXAddr().isEmpty()) co_return;

    onvif::ImagingSettings20 settings;
    settings.Focus.emplace().AutoFocusMode = onvif::AutoFocusMode::AUTO;
    auto client = co_await ClientAsync();
    co_await client.SetImagingSettingsAsync(*_sVideoSourceToken, settings, true);
}

Task<onvif::ImagingPortClient> Lens::ClientAsync() const {
    co_return MakeClient<onvif::ImagingPortClient>(_ni, &ONVIFDevice::sImagingServiceXAddr,
                                                   co_await _time.GetONVIFDeviceTime());
}

Task<QString> Lens::GetAsync(QString sAddress) const {
    co_return (co_await Utility::RetrieveWebPageAsync(sAddress, _ni->sUserName, _ni->sPassword)).sText;
}

QString Lens::DeviceAddress(const char* scheme) const {
    return scheme + ("://" + _ni->onvifDevice->sAddress);
}

/*
 * Cycles one camera view through a list of cameras that is read once per arrival. Arrival starts a
 * detached loop, which hands a camera to the base page, waits out the interval and moves on to the
 * next, wrapping at the end of the list. The loop and the settings box share the interval, which
 * is read afresh for each camera, so a change needs no restart.
 */
#include "pages/single/SequenceView.h"

#include "cameras/CameraList.h"
#include "cameras/ONVIFDevice.h"
#include "controls/Commands.h"
#include "core/Dialogs.h"
#include "core/Settings.h"

namespace {

constexpr auto kLeastTurn = 1s;

// An ONVIF device that supports access control is left out even when it is active. One whose
// `onvifDevice` is still null counts as a video device.
bool IsActiveVideoDevice(const std::shared_ptr<NVTInfo>& ni) {
    const bool bAccessControl =
        ni->mvtTye == NVTType::ONVIF && ni->onvifDevice && ni->onvifDevice->bSupportAccessControl();
    return ni->bActive && !bAccessControl;
}

}  // namespace

Task<> SequenceView::OnNavigatedTo(NavigationEvent) {
    try {
        Begin();
        Detach(DisplayDeviceAsysnc());
    } catch (const std::exception& ex) {
        ShowArrivalFailure(ex);
    }
    co_return;
}

Task<> SequenceView::DisplayDeviceAsysnc() {
    // Keeps the page alive across the awaits below.
    const auto self = shared_from_this();
    try {
        Set(_iIntervalS, Utility::GetOrSetDefaultSettingValue(Settings::SEQUENCE_VIEW_INTERVAL));
        const auto dictDevice = co_await IPCameraUtility::GetDeviceDictionary();
        DeviceDictionary::Records cameras;
        std::ranges::copy_if(*dictDevice, std::back_inserter(cameras), IsActiveVideoDevice);
        // An empty list must not reach the loop, which indexes it and takes a remainder by its
        // size.
        if (cameras.empty()) {
            Set(_bNoCamera, true);
            co_return Utility::ShowMessageAsync("No active video device.");
        }

        // Initializing the view again, like unloading it, ends its work for the camera before.
        for (std::size_t i = 0; IsCurrent(); i = (i + 1) % cameras.size()) {
            InitializeUserControlView(cameras[i]);
            const auto interval = Interval();
            if (interval == 0ms) {
                // No interval: the next camera as soon as this one has shown a picture or failed, which gives each
                // camera one attempt a turn. Cameras that fail at once must not make that a busy loop.
                co_await Delay(Scaled(kLeastTurn), Left());
                co_await ucdv()->Started().WaitAsync(std::chrono::milliseconds::max(), Left());
            } else {
                co_await Delay(interval, Left());
            }
        }
    } catch (const std::exception& ex) {
        ShowUnexpectedFailure("Exception from DisplayDeviceAsysnc():", ex);
    }
}

// Zero is a valid result and means no fixed interval. A negative setting gives 10 s for this turn
// and stays as it is.
std::chrono::milliseconds SequenceView::Interval() const {
    if (_iIntervalS < 0) {
        Utility::LogMessageJsonAsync("Exception. iIntervalS: " + QString::number(_iIntervalS));
        return 10s;
    }
    const std::chrono::milliseconds interval = std::chrono::seconds(_iIntervalS);
    // 2147483 s gives 2147483000 ms and passes; 2147484 s gives 2147484000 ms and throws, which
    // ends the loop.
    if (interval.count() > std::numeric_limits<int>::max()) {
        throw Error(ErrorKind::InvalidArgument, "The interval is too long.");
    }
    return interval;
}

void SequenceView::tbInterval_Committed(const QString& sText) {
    bool bIsNumber = false;
    const int iIntervalS = sText.toInt(&bIsNumber);
    // The flag is tested first because `toInt` gives 0 for text that it cannot read, and 0 is a
    // valid interval.
    if (bIsNumber && Set(_iIntervalS, iIntervalS))
        Utility::SetSettingValue(Settings::SEQUENCE_VIEW_INTERVAL, iIntervalS);
}

QString SequenceView::JoinLogs(const QString& sDebuggingLog, const QString& sDecoderLog) const {
    return ' ' + sDebuggingLog + ' ' + sDecoderLog;
}

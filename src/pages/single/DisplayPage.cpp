/*
 * Shows one camera and lets the user step through the camera list or switch the decoder. Arrival,
 * stepping and switching all lead to InitializeUserControlView. The decoder choice is read from
 * the settings on construction and handed to ucdv() before a camera is shown.
 */
#include "pages/single/DisplayPage.h"

#include "cameras/CameraList.h"
#include "controls/Commands.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UserReports.h"

DisplayPage::DisplayPage()
    : _bOpenSourceDecoder(Utility::GetOrSetDefaultSettingValue(Settings::USE_OPEN_SOURCE_DECODER_KEY)) {
    ucdv()->SetUseOpenSouce(_bOpenSourceDecoder);
}

Task<> DisplayPage::OnNavigatedTo(NavigationEvent event) {
    try {
        if (const auto ni = event.Parameter<std::shared_ptr<NVTInfo>>()) {
            Begin();
            InitializeUserControlView(ni);
        } else {
            Utility::ReportErrorAsync("Sorry, unable to obtain the configuration of this device.", nullptr,
                                      "OnNavigatedTo");
            BeginViewing();  // for the way back
        }
    } catch (const std::exception& ex) {
        ShowArrivalFailure(ex);
    }
    co_return;
}

void DisplayPage::SetOpenSourceDecoder(bool bOpenSourceDecoder) {
    if (!Set(_bOpenSourceDecoder, bOpenSourceDecoder) || !niCurrent()) return;
    // The view is initialised again below, so the new choice has to be in place first.
    ucdv()->SetUseOpenSouce(bOpenSourceDecoder);
    Guarded([this] { InitializeUserControlView(niCurrent()); });
    Utility::SetSettingValue(Settings::USE_OPEN_SOURCE_DECODER_KEY, bOpenSourceDecoder);
}

void DisplayPage::btPreviousCamera_Click() {
    RunCommand(StepAsync(-1), "Exception from btPreviousCamera_Click():");
}

void DisplayPage::btNextCamera_Click() {
    RunCommand(StepAsync(1), "Exception from btNextCamera_Click():");
}

Task<> DisplayPage::StepAsync(int iStep) {
    // Keeps the page alive while the camera list is awaited.
    const auto self = shared_from_this();
    const auto dictDevice = co_await IPCameraUtility::GetDeviceDictionary();
    const auto& cameras = dictDevice->Values();
    // niCurrent() is checked after the wait, as it may have changed meanwhile.
    if (cameras.empty() || !niCurrent()) co_return;

    const auto found = std::ranges::find(cameras, niCurrent()->gID, &NVTInfo::gID);
    const auto i = found == cameras.end() ? -1 : found - cameras.begin();
    const auto n = std::ssize(cameras);
    // Wraps at both ends: of four cameras, index 3 plus 1 gives 12 % 4 = 0, and index 0 minus 1
    // gives 7 % 4 = 3. Adding 2 * n rather than n keeps the sum from going negative when i is -1,
    // the step is -1 and there is one camera.
    InitializeUserControlView(cameras[(i + iStep + 2 * n) % n]);
}

QString DisplayPage::JoinLogs(const QString& sDebuggingLog, const QString& sDecoderLog) const {
    return sDebuggingLog + NL + NL + "------Decoder log------" + NL + sDecoderLog + NL;
}

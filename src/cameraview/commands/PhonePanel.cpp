#include "cameraview/commands/PhonePanel.h"

#include <QRegularExpression>

#include "cameras/NVTInfo.h"
#include "core/Dialogs.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Network.h"

namespace {

/// One of the phone's pages; of an HTML page, only the body.
Task<WebPage> GetQuarnelWebContent(std::shared_ptr<NVTInfo> camera, QString sPage) {
    static const QRegularExpression body("<body>(?<body>.*?)</body>", QRegularExpression::DotMatchesEverythingOption);
    WebPage page = co_await Utility::RetrieveWebPageAsync("http://" + camera->sAddress + "/" + sPage, camera->sUserName,
                                                          camera->sPassword);
    if (const auto match = body.match(page.sText); match.hasMatch()) page.sText = match.captured("body");
    co_return page;
}

/// A failure's origin, which follows its message, is of no use on screen.
QString TextToShow(const WebPage& page) {
    return page.bFailed ? page.sText.section(NL, 0, 0) : page.sText;
}

}  // namespace

QuarnelStatus QuarnelStatus::Parse(const QString& sText) {
    const Json json = ParseJson(sText);
    if (!json.is_object()) throw Error(ErrorKind::InvalidData, "The status is not a JSON object.");
    return {.sAppName = JsonValue<QString>(json, "sAppName"),
            .sVersion = JsonValue<QString>(json, "sVersion"),
            .sDeviceSelected = JsonValue<QString>(json, "sDeviceSelected"),
            .sResolutionSelected = JsonValue<QString>(json, "sResolutionSelected"),
            .bStreaming = JsonValue<bool>(json, "bStreaming"),
            .sOrientation = JsonValue<QString>(json, "sOrientation"),
            .sBatteryStatus = JsonValue<QString>(json, "sBatteryStatus"),
            .iConnectionCount = JsonValue<int>(json, "iConnectionCount"),
            .sFrameRate = JsonValue<QString>(json, "sFrameRate"),
            .iDurationMS = JsonValue<int>(json, "iDurationMS"),
            .bMJPGWorkiing = JsonValue<bool>(json, "bMJPGWorkiing"),
            .bFlashlight = JsonValue<bool>(json, "bFlashlight")};
}

void PhonePanel::OnCameraChanged() {
    _bShowQuarnelControlPanel = false;
    SetStatus(std::nullopt);
}

void PhonePanel::SetStatus(std::optional<QuarnelStatus> status) {
    _quarnelStatus = std::move(status);
    _bQuarnelStreaming = Status().bStreaming;
    _bQuarnelFlashlight = Status().bFlashlight;
    emit changed();
}

void PhonePanel::btQuarnel_Click() {
    if (!_state->ni()) return Utility::ShowMessageAsync("The device information has not been retrieved.");
    Set(_bShowQuarnelControlPanel, true);
    Detach(UpdateQuarnelStatusAsync());
}

Task<> PhonePanel::UpdateQuarnelStatusAsync() {
    const auto self = shared_from_this();
    const CancelToken bDisposed = _state->bDisposed;
    const WebPage page = co_await GetQuarnelWebContent(_state->ni(), "status.json");
    if (bDisposed.IsCancelled()) co_return;
    if (page.bFailed && !page.bRefused) {
        PCLUtility::AddLog("UpdateQuarnelStatusAsync error: " + NL + page.sText);
        co_return;
    }
    try {
        SetStatus(QuarnelStatus::Parse(page.sText));
    } catch (const std::exception&) {
        Utility::ShowMessageAsync(TextToShow(page));
    }
}

Task<> PhonePanel::ExecuteQuarnelCommmand(QString sPage) {
    const auto self = shared_from_this();
    const CancelToken bDisposed = _state->bDisposed;
    if (!_state->ni()) co_return;
    const WebPage page = co_await GetQuarnelWebContent(_state->ni(), sPage);
    if (bDisposed.IsCancelled()) co_return;
    _state->ucMediaFileToastNotification->Show("Quarnel", TextToShow(page));
    co_await UpdateQuarnelStatusAsync();
}

Task<> PhonePanel::CloseAllConnectionsAsync() {
    const auto self = shared_from_this();
    const CancelToken bDisposed = _state->bDisposed;
    const bool bConfirmed = co_await Utility::ShowConfirmationDialogAsync(
        "Close All Connections", "Are sure you want to terminate all connections?", "Yes", "No");
    if (bConfirmed && !bDisposed.IsCancelled()) co_await ExecuteQuarnelCommmand("terminateconnections");
}

void PhonePanel::toggleSwitchStreaming_Toggled(bool bOn) {
    Set(_bQuarnelStreaming, bOn);
    Switch(bOn, &QuarnelStatus::bStreaming, "streaming");
}

void PhonePanel::toggleSwitchFlashlight_Toggled(bool bOn) {
    Set(_bQuarnelFlashlight, bOn);
    Switch(bOn, &QuarnelStatus::bFlashlight, "flashlight");
}

void PhonePanel::Switch(bool bOn, bool QuarnelStatus::* state, const QString& sWhat) {
    if (!_quarnelStatus) {
        Utility::ShowMessageAsync("Strange. The Quarnel information has not been retrieved.  Please report this error");
    } else if (bOn != (*_quarnelStatus).*state) {
        Detach(ExecuteQuarnelCommmand((bOn ? "switchon" : "switchoff") + sWhat));
    }
}

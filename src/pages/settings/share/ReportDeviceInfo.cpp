/*
 * Lists the cameras with their brand and model, lets the user take rows out, and stores one of
 * three answers. The page fills the rows on arrival; agreeing sends what is left of them, shows
 * thanks for a moment, then leaves and opens the web page of reported devices. Both agreeing and
 * opening that page first need a server address.
 */
#include "pages/settings/share/ReportDeviceInfo.h"

#include "cameras/CameraList.h"
#include "cameras/ONVIFDevice.h"
#include "controls/Commands.h"
#include "controls/LifeCycle.h"
#include "core/Settings.h"
#include "core/Shell.h"

namespace {

/// False when there is no server to report to, which the user is then told.
bool RequireServer() {
    const bool bSet = !Utility::GetServerURL().isEmpty();
    if (!bSet) Utility::ShowAddressNotSet(Settings::ServerAddress);
    return bSet;
}

}  // namespace

Task<> ReportDeviceInfo::OnNavigatedTo(NavigationEvent) {
    const auto dictDevice = co_await IPCameraUtility::GetDeviceDictionary();
    for (const auto& ni : *dictDevice) {
        auto* row = new ReportDeviceViewModel(this);
        row->sName = ni->sName;
        // A camera without ONVIF data still gets a row, with brand and model left empty.
        if (ni->onvifDevice) {
            row->sBrand = ni->onvifDevice->sMake;
            row->sModel = ni->onvifDevice->sModel;
        }
        _listDevices << row;
    }
    emit listDevicesChanged();
}

QVariantList ReportDeviceInfo::Rows() const {
    QVariantList rows;
    for (auto* row : _listDevices) rows << QVariant::fromValue(row);
    return rows;
}

void ReportDeviceInfo::btYesUni_Click() {
    if (RequireServer()) RunCommand(ReportAsync(), "Exception from btYesUni_Click().");
}

Task<> ReportDeviceInfo::ReportAsync() {
    // Keeps the page alive across the delay below, since the user may leave it while the coroutine
    // is suspended.
    const auto self = shared_from_this();
    Utility::SetSettingValue(Settings::sReportDeviceInfoStatusKey, ActionState::Completed);
    // Sends what the rows hold at this moment, so removed rows are left out; the camera's name is
    // not passed on.
    for (const auto* row : std::as_const(_listDevices)) Utility::ReportDeviceInfoAsync(row->sBrand, row->sModel, "Vaz");
    Set(_bThanking, true);

    // A false result ends the coroutine here, without navigating or opening the browser.
    if (!co_await Delay(1500ms, LifeCycle::Quitting())) co_return;
    GoBack();  // ignored when the user has left meanwhile
    btReportedDevices_Click();
}

void ReportDeviceInfo::btLaterUni_Click() {
    Utility::SetSettingValue(Settings::sReportDeviceInfoStatusKey, ActionState::Later);
    // Of the three answers, this one alone also records when it was given.
    Utility::SetSettingValue(Settings::sReportDeviceInfoLastCheckTimeKey, QDateTime::currentDateTime());
    GoBack();
}

void ReportDeviceInfo::btNoUni_Click() {
    Utility::SetSettingValue(Settings::sReportDeviceInfoStatusKey, ActionState::Declined);
    GoBack();
}

void ReportDeviceInfo::btDelete_Click(ReportDeviceViewModel* row) {
    if (_listDevices.removeOne(row)) emit listDevicesChanged();
}

void ReportDeviceInfo::btReportedDevices_Click() {
    if (RequireServer()) Utility::LaunchWebAddress(QUrl(Utility::GetServerURL("/mobile/appuserdevices")));
}

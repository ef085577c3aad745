#include "pages/explore/explorer/Explore.h"

#include "core/Dialogs.h"
#include "core/Reports.h"
#include "pages/explore/ListedCamera.h"
#include "pages/explore/explorer/DeviceSurvey.h"

Explore::Explore() {
    _sections.setItemRoleNames({{Qt::UserRole, "section"}});
}

Task<> Explore::OnNavigatedTo(NavigationEvent event) {
    Set(_bRetrieving, true);
    try {
        co_await RetrieveNVTInformation(event.Parameter<QString>());
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::Cancelled) co_return;
        Utility::ShowMessageAsync("Error in retrieving the information of the device:" + MessageOf(ex));
        Utility::LogOrReport("Exception in RetrieveNVTInformation():", ex);
        Set(_bStatusVisible, false);
    }
    Set(_bRetrieving, false);
}

Task<> Explore::RetrieveNVTInformation(QString sGID) {
    Set(_bStatusVisible, true);
    Set(_sStatus, "Retrieving NTV ONVIF information...");
    const auto ni = co_await GetListedCameraAsync(sGID);
    Set(_sCameraName, ni->sName);

    if (ni->onvifDevice) {
        DeviceSurvey survey(ni, Left(), [this](const QString& sStatus) { Set(_sStatus, sStatus); });
        const auto device = co_await survey.ReadDeviceAsync();
        if (!device) {
            Utility::ShowMessageAsync(
                "Unable to retrieve the basic ONVIF information. Please make sure that the ONVIF device is accessible "
                "from this mobile device.");
            co_return;  // the status stays, and tells which step failed
        }
        AddSection(device);
        AddSection(co_await survey.ReadMediaAsync());
        AddSection(co_await survey.ReadPTZAsync());
        AddSection(co_await survey.ReadImagingAsync());
    }
    Set(_bStatusVisible, false);
}

void Explore::AddSection(const std::optional<ExploreItem>& section) {
    if (!section) return;
    auto row = std::make_unique<QStandardItem>();
    row->setData(section->ToVariant(), Qt::UserRole);
    _sections.appendRow(row.release());
}

#include "pages/explore/recordings/DeviceRecordings.h"

#include "cameras/ViewModels.h"
#include "cameras/device/DeviceTime.h"
#include "cameras/device/Recordings.h"
#include "core/Reports.h"
#include "core/Strings.h"
#include "pages/explore/ListedCamera.h"

Task<> DeviceRecordings::OnNavigatedTo(NavigationEvent event) {
    Set(_bRetrieving, true);
    try {
        co_await RetrieveAsync(event.Parameter<QString>());
    } catch (const std::exception& ex) {
        Utility::LogOrReport("Exception from OnNavigatedTo():", ex);
    }
    Set(_bRetrieving, false);
}

Task<> DeviceRecordings::RetrieveAsync(QString sGID) {
    const auto ni = co_await GetListedCameraAsync(sGID);
    const ONVIFDeviceTime odt(ni->sAddress);
    Set(_sTitle, XRUtils::GetString("recordings_from_") + ni->sName);

    QDateTime dtDevice = co_await odt.GetONVIFDeviceTime();
    Left().ThrowIfCancelled();
    co_await ONVIFSearchClientUtility::FindRecordings(ni->onvifDevice, ni->sUserName, ni->sPassword, dtDevice);

    dtDevice = co_await odt.GetONVIFDeviceTime();
    Left().ThrowIfCancelled();
    const auto recordings = co_await ONVIFRecordingClientUtility::GetRecordingsAsync(ni->onvifDevice, ni->sUserName,
                                                                                     ni->sPassword, dtDevice);
    if (!recordings) co_return;
    for (const auto& recording : *recordings)
        _collectionDeviceRecordings << DeviceRecordingViewModel{recording}.ToString();
    emit recordingsChanged();
}

/*
 * Lists devices as discovery reports them and opens the edit page for the one clicked. Arrival
 * loads the camera list first and then starts the search, whose callback stores each device and
 * emits its row with a title, details and whether it is already configured. The position in
 * _listDiscoveredDevices is the row number, so entries are replaced or appended but not removed or
 * reordered.
 */
#include "pages/setup/hub/DiscoveredDevices.h"

#include "cameras/CameraList.h"
#include "core/Dialogs.h"
#include "core/Strings.h"
#include "core/UserReports.h"
#include "pages/common/AddEditParameters.h"

namespace {

QUrl ParseAddress(const QString& sAddress) {
    // Without a scheme, QUrl would take the host in "camera:8080" for the scheme, so http is put
    // in front.
    return QUrl(sAddress.contains("://") ? sAddress.trimmed() : "http://" + sAddress.trimmed());
}

/// What follows the prefix in the last scope of that kind.
QString Scope(const DiscoveredDevice& dd, const QString& sKind) {
    const auto sPrefix = "onvif://www.onvif.org/" + sKind + '/';
    const auto scopes = dd.asScopes.filter(sPrefix);
    return scopes.isEmpty() ? QString() : QString(scopes.last()).remove(sPrefix);
}

QString Title(const DiscoveredDevice& dd) {
    // Scope values are URL-encoded, so a scope that ends in name/Front%20Door is shown as "Front
    // Door".
    return XRUtils::GetString("name") + ": " + (dd.bIsQuarnel() ? dd.sName : Scope(dd, "name").replace("%20", " "));
}

QString Details(const DiscoveredDevice& dd) {
    QStringList authorities;
    for (const auto& sAddress : dd.asAddresses) {
        const auto url = ParseAddress(sAddress);
        // User names and passwords in an address are dropped before it is shown.
        if (url.isValid() && !url.host().isEmpty()) authorities << url.adjusted(QUrl::RemoveUserInfo).authority();
    }
    QStringList lines{XRUtils::GetString("hardware") + ": " +
                          (dd.bIsQuarnel() ? dd.sHardware : Scope(dd, "hardware").replace("%20", " ")),
                      XRUtils::GetString("location") + ": " +
                          (dd.bIsQuarnel() ? "Windows Phone" : Scope(dd, "location").replace("%20", " "))};
    if (!authorities.isEmpty()) lines << authorities.join(", ");
    return lines.join('\n');
}

}  // namespace

Task<> DiscoveredDevices::OnNavigatedTo(NavigationEvent event) {
    CustomizeTitleBar();
    // Coming back from the edit page passes straight through to the page before, without a new
    // search.
    if (event.mode == NavigationMode::Back) co_return GoBack();
    try {
        // Has to be loaded before the search starts, because the callback dereferences _cameras
        // for every device.
        _cameras = co_await IPCameraUtility::GetDeviceDictionary();
        _discover.StartDiscover(std::bind_front(&DiscoveredDevices::DiscoverCallback, this));
    } catch (const std::exception& ex) {
        Utility::ReportErrorAsync("An error occurred in navigating to this device discovery page. ", &ex,
                                  "OnNavigatedTo");
    }
}

void DiscoveredDevices::btDevice_Click(int iDevice) {
    if (iDevice < 0 || iDevice >= std::ssize(_listDiscoveredDevices)) return;
    const auto& dd = _listDiscoveredDevices[iDevice];
    Navigate(PageId::AddEditDevice, AddEditParameters{AddEditParameters::Mode::Discover,
                                                      dd.bIsQuarnel() ? NVTType::QUARNEL : NVTType::ONVIF, dd});
}

bool DiscoveredDevices::IsDeviceConfigured(const DiscoveredDevice& dd, const DeviceDictionary& cameras) {
    for (const auto& camera : cameras) {
        const auto known = ParseAddress(camera->sAddress);
        for (const auto& sAddress : dd.asAddresses) {
            const auto found = ParseAddress(sAddress);
            // QUrl gives -1 for a port that is not written out, and that agrees with any port. A
            // known camera without a port matches the same host at 8080, but one at 80 does not.
            const bool bPortsAgree = known.port() < 0 || found.port() < 0 || known.port() == found.port();
            if (!known.host().isEmpty() && known.host() == found.host() && bPortsAgree) return true;
        }
    }
    return false;
}

void DiscoveredDevices::DiscoverCallback(const std::optional<DiscoveredDevice>& dd, const QString& sMessage) {
    Set(_bDiscoverying, false);
    if (dd) {
        // A device that answers again replaces its row.
        const auto known = std::ranges::find(_listDiscoveredDevices, dd->Key(), &DiscoveredDevice::Key);
        // Taken before push_back, which may invalidate the iterator. With three rows, a new device
        // gets 3 and a repeated one its old index.
        const auto iRow = static_cast<int>(known - _listDiscoveredDevices.begin());
        if (known == _listDiscoveredDevices.end()) {
            _listDiscoveredDevices.push_back(*dd);
        } else {
            *known = *dd;
        }
        emit deviceFound(iRow, Title(*dd), Details(*dd), IsDeviceConfigured(*dd, *_cameras));
    }
    // Each local address says so when it has found nothing; the user needs to hear it once.
    if (!sMessage.isNull() && std::exchange(_sLastMessage, sMessage) != sMessage) {
        Utility::ShowMessageAsync("Error in discovering ONVIF devices:" + sMessage);
    }
}

/*
 * Starts a search for cameras on arrival if there is a LAN connection, and otherwise shows why
 * there is none. Discovery reports through DiscoverCallback, which updates the text until leaving
 * the page stops the search. The buttons pass the chosen camera type on to the edit page.
 */
#include "pages/setup/hub/AddHome.h"

#include <QNetworkInterface>

#include "core/Network.h"
#include "pages/common/AddEditParameters.h"

namespace {

bool IsNetworkAvailable() {
    return std::ranges::any_of(QNetworkInterface::allInterfaces(), [](const QNetworkInterface& adapter) {
        return adapter.flags().testFlag(QNetworkInterface::IsRunning) && adapter.type() != QNetworkInterface::Loopback;
    });
}

}  // namespace

Task<> AddHome::OnNavigatedTo(NavigationEvent) {
    CustomizeTitleBar();
    if (!IsNetworkAvailable()) {
        Set(_sDiscovery, "No network connection.  Please connect to a network.");
    } else if (Utility::HasLANConnection()) {
        Set(_sDiscovery, "Discovering...");
        _discover.StartDiscover(std::bind_front(&AddHome::DiscoverCallback, this));
    } else {
        Set(_sDiscovery, "Discovery is not available for cellular connections.");
    }
    co_return;
}

void AddHome::Add(NVTType type) {
    Navigate(PageId::AddEditDevice, AddEditParameters{.mode = AddEditParameters::Mode::Add, .nvttype = type});
}

void AddHome::DiscoverCallback(const std::optional<DiscoveredDevice>& dd, const QString& sMessage) {
    if (dd) {
        _devicesFound.insert(dd->Key());
        Set(_sDiscovery, "Number of discovered devices: " + QString::number(_devicesFound.size()));
    }
    // A message replaces the count just set, and it can come without a device; bDiscovered turns
    // true in either case.
    if (!sMessage.isNull()) Set(_sDiscovery, "Device discovery: " + sMessage);
    Set(_bDiscovered, true);
}

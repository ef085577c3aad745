#pragma once

#include "cameras/discovery/Discover.h"
#include "controls/Page.h"

class DeviceDictionary;

/// The cameras that answer on the local network, in the order in which they do.
class DiscoveredDevices : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(bool bDiscoverying MEMBER _bDiscoverying NOTIFY changed)

public:
    Task<> OnNavigatedTo(NavigationEvent event) override;
    void OnNavigatedFrom() override { Detach(_discover.StopAsync()); }

    Q_INVOKABLE void btDevice_Click(int iDevice);

    /// Whether a camera of the list has the host of one of the device's addresses, and its port where both name one.
    static bool IsDeviceConfigured(const DiscoveredDevice& dd, const DeviceDictionary& cameras);

signals:
    /// A signal and not a list, so that an arrival does not rebuild the rows under the user's finger. `iRow` is that
    /// of a device that has answered before, else the count of rows. `bAdded`: the camera list has it already.
    void deviceFound(int iRow, const QString& sTitle, const QString& sDetails, bool bAdded);

private:
    void DiscoverCallback(const std::optional<DiscoveredDevice>& dd, const QString& sMessage);

    Discover _discover;
    std::shared_ptr<DeviceDictionary> _cameras;
    std::vector<DiscoveredDevice> _listDiscoveredDevices;
    bool _bDiscoverying = true;
    QString _sLastMessage;
};

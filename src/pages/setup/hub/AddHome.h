#pragma once

#include <QSet>

#include "cameras/NVTType.h"
#include "cameras/discovery/Discover.h"
#include "controls/Page.h"
#include "core/Settings.h"
#include "core/Shell.h"

/// Where every way of adding a camera starts. It counts the cameras that answer on the local network meanwhile.
class AddHome : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(QString sDiscovery MEMBER _sDiscovery NOTIFY changed)
    Q_PROPERTY(bool bDiscovered MEMBER _bDiscovered NOTIFY changed)
    /// The demo cameras come from the maker's server.
    Q_PROPERTY(bool bDemoOffered MEMBER _bDemoOffered CONSTANT)

public:
    Task<> OnNavigatedTo(NavigationEvent event) override;
    void OnNavigatedFrom() override { Detach(_discover.StopAsync()); }

    Q_INVOKABLE void btONVIF_Click() { Add(NVTType::ONVIF); }
    Q_INVOKABLE void btRTSP_Click() { Add(NVTType::RTSP); }
    Q_INVOKABLE void mjpeg_Click() { Add(NVTType::MJPEG); }
    Q_INVOKABLE void btQuarnel_Click() { Add(NVTType::QUARNEL); }
    Q_INVOKABLE void demo_Click() { Navigate(PageId::DemoDevices); }
    Q_INVOKABLE void btAddDiscovered_Click() { Navigate(PageId::DiscoveredDevices); }

private:
    void Add(NVTType type);
    void DiscoverCallback(const std::optional<DiscoveredDevice>& dd, const QString& sMessage);

    Discover _discover;
    QSet<QString> _devicesFound;  ///< A device that answers again is counted once.
    QString _sDiscovery;
    bool _bDiscovered = false;
    const bool _bDemoOffered = Utility::IsAddressSet(Settings::ServerAddress);
};

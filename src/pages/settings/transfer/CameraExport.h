#pragma once

#include <vector>

#include <QtQml/qqml.h>
#include <QUuid>

#include "controls/ObservableObject.h"
#include "platform/Task.h"

/// Writes the cameras that the user leaves in the selection panel to a ".config5" file.
class CameraExport : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the settings page")
    Q_PROPERTY(bool bShowDeviceSelection MEMBER _bShowDeviceSelection NOTIFY changed)
    /// A map with "sName" and "sType" for each camera.
    Q_PROPERTY(QVariantList listDevices READ Rows NOTIFY listDevicesChanged)

public:
    /// Shows the panel with every camera.
    Q_INVOKABLE void btExport_Click();
    /// Takes a camera out of the panel, not out of the camera list.
    Q_INVOKABLE void btDelete_Click(int index);
    Q_INVOKABLE void buttonDeviceSelectionOK_Click();
    Q_INVOKABLE void buttonDeviceSelectionCancel_Click() { Set(_bShowDeviceSelection, false); }

signals:
    void listDevicesChanged();

private:
    struct DeviceViewModel {
        QString sName;
        QString sType;
        QUuid guid;
    };

    QVariantList Rows() const;
    Task<> FillAsync();
    Task<> ExportAsync();

    bool _bShowDeviceSelection = false;
    std::vector<DeviceViewModel> _listDevices;
};

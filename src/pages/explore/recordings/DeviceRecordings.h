#pragma once

#include <QStringList>

#include "controls/Page.h"

/// `PageId::DeviceRecordings`: lists the recordings that a camera keeps on its own storage.
class DeviceRecordings : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(QString sTitle MEMBER _sTitle NOTIFY changed)
    Q_PROPERTY(bool bRetrieving MEMBER _bRetrieving NOTIFY changed)
    Q_PROPERTY(QStringList collectionDeviceRecordings MEMBER _collectionDeviceRecordings NOTIFY recordingsChanged)

public:
    Task<> OnNavigatedTo(NavigationEvent event) override;

signals:
    void recordingsChanged();

private:
    Task<> RetrieveAsync(QString sGID);

    QString _sTitle = "Recordings on camera storage (under development)";
    bool _bRetrieving = false;
    QStringList _collectionDeviceRecordings;
};

#pragma once

#include "controls/Page.h"

/// A camera as it will be reported. Its name is only shown.
class ReportDeviceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the device-report page")
    Q_PROPERTY(QString sName MEMBER sName NOTIFY changed)
    Q_PROPERTY(QString sBrand MEMBER sBrand NOTIFY changed)
    Q_PROPERTY(QString sModel MEMBER sModel NOTIFY changed)

public:
    using QObject::QObject;

    QString sName;
    QString sBrand;
    QString sModel;

signals:
    void changed();
};

/// Asks the user to tell the maker the brands and models of their cameras, and remembers the answer.
class ReportDeviceInfo : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(QVariantList listDevices READ Rows NOTIFY listDevicesChanged)
    Q_PROPERTY(bool bThanking MEMBER _bThanking NOTIFY changed)

public:
    Task<> OnNavigatedTo(NavigationEvent event) override;

    Q_INVOKABLE void btYesUni_Click();
    Q_INVOKABLE void btLaterUni_Click();
    Q_INVOKABLE void btNoUni_Click();
    Q_INVOKABLE void btDelete_Click(ReportDeviceViewModel* row);
    Q_INVOKABLE void btReportedDevices_Click();

signals:
    void listDevicesChanged();

private:
    QVariantList Rows() const;
    Task<> ReportAsync();

    /// The rows are children of the page, and stay so when they are removed from here.
    QList<ReportDeviceViewModel*> _listDevices;
    bool _bThanking = false;
};

#pragma once

#include <QtQml/qqml.h>
#include <QImage>

#include "controls/ObservableObject.h"

class NVTInfo;

/// One tile of the main page: a camera, or the invitation to add one.
class DeviceItem : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the main page")
    Q_PROPERTY(bool IsAddTile READ IsAddTile CONSTANT)
    Q_PROPERTY(bool bAccessControl READ bAccessControl NOTIFY changed)
    Q_PROPERTY(bool bShowCaption MEMBER _bShowCaption CONSTANT)
    Q_PROPERTY(QString sName READ sName CONSTANT)
    Q_PROPERTY(QString sType MEMBER _sType CONSTANT)
    Q_PROPERTY(QString sStatus READ sStatus NOTIFY changed)
    Q_PROPERTY(bool bNotice READ bNotice NOTIFY changed)
    Q_PROPERTY(Dot brushStatus READ brushStatus NOTIFY changed)
    Q_PROPERTY(int iImageMargin MEMBER _iImageMargin NOTIFY changed)
    /// Null until a snapshot has been shown.
    Q_PROPERTY(QImage bmp MEMBER _bmp NOTIFY bmpChanged)

public:
    enum class Dot { Green, Red, Gray };
    Q_ENUM(Dot)

    /// Without a camera, the add tile.
    explicit DeviceItem(std::shared_ptr<NVTInfo> camera = nullptr, bool bShowCaption = true);

    const std::shared_ptr<NVTInfo> ni;

    bool IsAddTile() const { return !ni; }
    /// An ONVIF camera whose set-up has still to run.
    bool IsPending() const;
    bool bAccessControl() const;
    QString sName() const;
    /// The camera's identifier, or "Unknown".
    QString sGID() const;

    QString sStatus() const { return _sStatus; }
    void SetStatus(const QString& sStatus) {
        Set(_sStatus, sStatus);
        Set(_bNotice, false);
    }
    /// The status is something that the user should read whole, such as why there is no picture: the tile shows it
    /// over the picture.
    bool bNotice() const { return _bNotice; }
    void SetNotice(const QString& sNotice) {
        Set(_sStatus, sNotice);
        Set(_bNotice, true);
    }

    /// Gray for an inactive camera, whatever it answers.
    Dot brushStatus() const;
    void SetReachable(bool bReachable) { Set(_bReachable, bReachable); }
    /// Changes the camera's record. Like a new tile, this one is then green until the camera fails to answer.
    void SetActive(bool bActive);

    void SetPicture(const QImage& bmp);
    void SetImageMargin(int iMargin) { Set(_iImageMargin, iMargin); }

signals:
    void bmpChanged();

private:
    bool _bShowCaption;
    bool _bReachable = true;
    int _iImageMargin = 0;
    QString _sType;
    QString _sStatus;
    bool _bNotice = false;
    QImage _bmp;
};

#pragma once

#include <QtQml/qqml.h>

#include "cameras/NVTInfo.h"
#include "controls/ObservableObject.h"
#include "platform/Async.h"
#include "streaming/TransportProtocol.h"

/// What the user has entered on the add/edit page, and whether a set-up or test is running. Whoever changes a member
/// emits `changed`.
class CameraForm : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the page")
    Q_PROPERTY(QString sName MEMBER sName NOTIFY changed)
    Q_PROPERTY(QString sAddress MEMBER sAddress NOTIFY changed)
    Q_PROPERTY(QString sUserName MEMBER sUserName NOTIFY changed)
    Q_PROPERTY(QString sPassword MEMBER sPassword NOTIFY changed)
    Q_PROPERTY(QString sSnapshotURL MEMBER sSnapshotURL NOTIFY changed)
    Q_PROPERTY(QString sUriAudioOutput MEMBER sUriAudioOutput NOTIFY changed)
    Q_PROPERTY(QStringList transportProtocols READ TransportProtocols CONSTANT)
    Q_PROPERTY(int iTransport READ TransportIndex WRITE SetTransportIndex NOTIFY changed)
    Q_PROPERTY(bool bONVIF_RTSP_OverwritePort MEMBER bONVIF_RTSP_OverwritePort NOTIFY changed)
    Q_PROPERTY(QString sOverwritePort READ OverwritePortText WRITE SetOverwritePortText NOTIFY changed)
    Q_PROPERTY(bool bSlowONVIFRequests MEMBER bSlowONVIFRequests NOTIFY changed)

    Q_PROPERTY(bool bIsONVIF READ IsONVIF NOTIFY changed)
    Q_PROPERTY(bool bIsRTSP READ IsRTSP NOTIFY changed)
    Q_PROPERTY(bool bIsQuarnel READ IsQuarnel NOTIFY changed)
    Q_PROPERTY(bool bURLLookupVisible READ IsURLLookupVisible NOTIFY changed)
    Q_PROPERTY(bool bEditMode MEMBER bEditMode NOTIFY changed)
    Q_PROPERTY(QString sAddressExample READ AddressExample NOTIFY changed)
    Q_PROPERTY(QString sAddressPlaceHolder READ AddressPlaceHolder NOTIFY changed)

    Q_PROPERTY(bool bSetupCompleted MEMBER bSetupCompleted NOTIFY changed)
    Q_PROPERTY(bool bValidating READ IsValidating NOTIFY changed)
    Q_PROPERTY(QString sStatus MEMBER _sStatus NOTIFY changed)

public:
    NVTType nvtType = NVTType::ONVIF;
    bool bEditMode = false;

    QString sName = "";
    QString sAddress = "";
    QString sUserName = "";
    QString sPassword = "";
    QString sSnapshotURL;
    QString sUriAudioOutput = "";
    bool bONVIF_RTSP_OverwritePort = false;
    int iONVIF_RTSP_OverwritePort = 554;
    bool bSlowONVIFRequests = true;

    /// The camera can be tested and saved.
    bool bSetupCompleted = false;

    TransportProtocol transportProtocolSelected() const { return _transport; }
    void SetTransport(TransportProtocol transport);

    bool IsONVIF() const { return nvtType == NVTType::ONVIF; }
    bool IsRTSP() const { return nvtType == NVTType::RTSP; }
    bool IsQuarnel() const { return nvtType == NVTType::QUARNEL; }
    /// Only stream addresses are listed by model in the camera database.
    bool IsURLLookupVisible() const { return IsRTSP() || nvtType == NVTType::MJPEG; }
    /// Empty for a kind that cannot be added.
    QString AddressPlaceHolder() const;

    void PopulateDeviceData(const NVTInfo& camera);
    /// Writes the entries that count for this kind of camera.
    void WriteTo(NVTInfo& camera) const;
    /// Why the entries cannot make a camera that works, naming the entry; null when they can.
    QString SaveRefusal() const;
    /// The same for the entries that say where the camera is reached, and where its snapshots are, which a test would
    /// try.
    QString AddressRefusal() const;
    /// A phone camera is reached by host and port: an address pasted from its page is cut down to them.
    void ShortenPhoneAddress();

    /// Cancels the set-up or test that is running, and shows progress until the token of the new one is cancelled.
    CancelToken BeginRun(const QString& sStatus = {});
    /// Ends the progress display, unless `run` has been cancelled or replaced.
    void EndRun(const CancelToken& run);
    void CancelRun();
    void SetStatus(const QString& sStatus);

    /// "host[:port]" of an address that may have been pasted with a scheme and a path.
    static QString NormalizeAddress(const QString& sAddress);

signals:
    void transportChanged();

private:
    QStringList TransportProtocols() const;
    int TransportIndex() const { return static_cast<int>(_transport); }
    void SetTransportIndex(int iIndex) { SetTransport(static_cast<TransportProtocol>(iIndex)); }
    QString OverwritePortText() const { return QString::number(iONVIF_RTSP_OverwritePort); }
    void SetOverwritePortText(const QString& sText);
    QString AddressExample() const;
    bool IsValidating() const { return _bValidating; }

    TransportProtocol _transport = TransportProtocol::HTTP;
    CancelToken _bCancel;
    bool _bValidating = false;
    QString _sStatus;
};
